// Showing, typing and searching the document's bytes in its character set
// (the codecs are in CharCodecs.cpp).
#include "Translation.h"

#include "HexEditor.h"

#include "CodePage.h"

uint8_t OemCharToAnsi(uint8_t b)
{
    return OemToAnsiByte(b);
}

uint8_t AnsiCharToOem(uint8_t c)
{
    return AnsiToOemByte(c);
}

void TranslatePattern(TTranslationType type, const uint8_t* source, uint8_t* dest, int count)
{
    // The codec is looked up once for the whole run. Each dest[i] depends on source[i] alone, so
    // source and dest may be the same buffer.
    const TCharCodec& codec = CodecFor(type);
    for (int i = 0; i < count; ++i) dest[i] = codec.ToPattern(source[i]);
}

uint8_t THexEditor::CharForDisplay(uint8_t b) const
{
    const int c = CodecFor(FTranslation).ToDisplay(b);
    // NoCharacter is tested on the int, before the cast to a byte. With masking on, a character
    // 0x1F gives FMaskChar while a space, 0x20, is shown as it is.
    if (c == TCharCodec::NoCharacter || (FMaskWhiteSpaces && c < 0x20)) return FMaskChar;
    return (uint8_t)c;
}

uint8_t THexEditor::CharToDocument(uint8_t c) const
{
    return CodecFor(FTranslation).ToDocument(c);
}

void THexEditor::SetTranslation(TTranslationType value)
{
    SetDisplaySetting(FTranslation, value);
}

void THexEditor::SetMaskWhiteSpaces(bool value)
{
    SetDisplaySetting(FMaskWhiteSpaces, value);
}

void THexEditor::SetMaskChar(uint8_t value)
{
    SetDisplaySetting(FMaskChar, value);
}
