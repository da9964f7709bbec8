// The five character sets. OEM and ANSI go through the platform's code pages;
// Macintosh and EBCDIC through the tables of Translation.h.
#include "CharCodec.h"
#include "Translation.h"

#include "CodePage.h"

namespace {
class TAnsiCodec : public TCharCodec {
public:
    int ToDisplay(uint8_t b) const override { return b; }
    uint8_t ToPattern(uint8_t c) const override { return c; }
};

class TDos8Codec : public TCharCodec {
public:
    int ToDisplay(uint8_t b) const override { return OemToAnsiByte(b); }
    uint8_t ToPattern(uint8_t c) const override { return AnsiToOemByte(c); }
};

// OEM codes below 128 only; patterns are not restricted to 7 bits.
class TAsciiCodec : public TDos8Codec {
public:
    int ToDisplay(uint8_t b) const override { return b >= 0x80 ? NoCharacter : TDos8Codec::ToDisplay(b); }
    uint8_t ToDocument(uint8_t c) const override { return c >= 0x80 ? 0 : TDos8Codec::ToDocument(c); }
};

class TMacCodec : public TCharCodec {
public:
    int ToDisplay(uint8_t b) const override { return b < 0x80 ? b : MacToAnsiTable[b - 0x80]; }
    uint8_t ToPattern(uint8_t c) const override { return c < 0x80 ? c : AnsiToMacTable[c - 0x80]; }
};

// Control codes have no entry, so they give 0 like every unmapped character.
class TEbcdicCodec : public TCharCodec {
public:
    int ToDisplay(uint8_t b) const override
    {
        return EbcdicToAnsiTable[b] == 0 ? NoCharacter : EbcdicToAnsiTable[b];
    }
    uint8_t ToPattern(uint8_t c) const override { return AnsiToEbcdicTable[c]; }
};
} // namespace

const TCharCodec& CodecFor(TTranslationType type)
{
    static const TAnsiCodec ansi;
    static const TDos8Codec dos8;
    static const TAsciiCodec ascii;
    static const TMacCodec mac;
    static const TEbcdicCodec ebcdic;
    switch (type) {
    case ttDos8: return dos8;
    case ttASCII: return ascii;
    case ttMac: return mac;
    case ttEBCDIC: return ebcdic;
    default: return ansi;
    }
}
