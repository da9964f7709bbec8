#pragma once
// A character set a document's bytes may be in, converted to and from the
// ANSI code page in which the control draws and keyboard characters arrive.
// One codec per set; none of them ever changes the document.
#include <cstdint>

enum TTranslationType : uint8_t { ttAnsi, ttDos8, ttASCII, ttMac, ttEBCDIC };

class TCharCodec {
public:
    static constexpr int NoCharacter = -1;

    virtual ~TCharCodec() = default;
    // The ANSI character a document byte shows as, or NoCharacter.
    virtual int ToDisplay(uint8_t b) const = 0;
    // The byte a typed ANSI character (code 32 or above) stores, 0 for none.
    virtual uint8_t ToDocument(uint8_t c) const { return c < 0x20 ? 0 : ToPattern(c); }
    // The byte an ANSI character of a search pattern stands for; control codes too.
    virtual uint8_t ToPattern(uint8_t c) const = 0;
};

// The codec of a character set; it lives as long as the program.
const TCharCodec& CodecFor(TTranslationType type);
