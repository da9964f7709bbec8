// Showing, typing and searching the document's bytes in its character set.
// No conversion ever changes the document.
#include "Translation.h"

#include "CodePage.h"

#include <cstring>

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
    if (count <= 0) return;
    switch (type) {
    case ttAnsi: std::memmove(dest, source, (size_t)count); break;
    case ttDos8:
    case ttASCII: CharToOemBuff(source, dest, count); break;
    case ttMac:
        for (int i = 0; i < count; ++i) dest[i] = source[i] < 0x80 ? source[i] : AnsiToMacTable[source[i] - 0x80];
        break;
    case ttEBCDIC:
        for (int i = 0; i < count; ++i) dest[i] = AnsiToEbcdicTable[source[i]];
        break;
    }
}

uint8_t THexEditor::CharForDisplay(uint8_t b) const
{
    uint8_t c = b;
    switch (FTranslation) {
    case ttAnsi: break;
    case ttDos8: c = OemCharToAnsi(b); break;
    // Only codes below 128 count as characters: the test is on the document byte.
    case ttASCII: c = b >= 0x80 ? FMaskChar : OemCharToAnsi(b); break;
    case ttMac: c = b < 0x80 ? b : MacToAnsiTable[b - 0x80]; break;
    case ttEBCDIC:
        c = EbcdicToAnsiTable[b];
        if (c == 0) c = FMaskChar;
        break;
    }
    if (FMaskWhiteSpaces && c < 0x20) c = FMaskChar;
    return c;
}

uint8_t THexEditor::CharToDocument(uint8_t c) const
{
    switch (FTranslation) {
    case ttAnsi: return c < 0x20 ? 0 : c;
    case ttDos8: return c < 0x20 ? 0 : AnsiCharToOem(c);
    case ttASCII: return c < 0x20 || c >= 0x80 ? 0 : AnsiCharToOem(c);
    case ttMac: return c < 0x20 ? 0 : c < 0x80 ? c : AnsiToMacTable[c - 0x80];
    // Control codes have no entry, so they give 0 like every unmapped character.
    case ttEBCDIC: return AnsiToEbcdicTable[c];
    }
    return 0;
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
