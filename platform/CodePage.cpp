/*
 * Converts bytes between two code pages, to lower case and to or from Unicode, using tables built
 * through iconv on first use. The byte-to-byte tables go by way of Unicode: a byte is decoded with
 * one page, then looked up in the other. An entry of 0 in a Unicode table means that the byte has
 * no character.
 */
#include "CodePage.h"

#include <array>
#include <iconv.h>

namespace {

// Unicode code point of a byte in a code page, or 0 when the byte has none.
char32_t Decode(const char* codePage, uint8_t b)
{
    iconv_t cd = iconv_open("UTF-32LE", codePage);
    if (cd == (iconv_t)-1) return 0;
    char in[1] = {(char)b};
    char out[4] = {};
    char* pin = in;
    char* pout = out;
    size_t inLeft = 1, outLeft = 4;
    size_t r = iconv(cd, &pin, &inLeft, &pout, &outLeft);
    iconv_close(cd);
    if (r == (size_t)-1 || outLeft != 0) return 0;
    return (char32_t)(uint8_t)out[0] | (char32_t)(uint8_t)out[1] << 8 | (char32_t)(uint8_t)out[2] << 16;
}

struct Tables {
    std::array<char32_t, 256> ansiToUni{}, oemToUni{};
    std::array<uint8_t, 256> oemToAnsi{}, ansiToOem{}, lower{};

    static uint8_t Encode(const std::array<char32_t, 256>& table, char32_t u)
    {
        for (int i = 0; i < 256; ++i)
            if (table[i] == u) return (uint8_t)i;
        return '?';
    }

    Tables()
    {
        for (int i = 0; i < 256; ++i) {
            ansiToUni[i] = Decode("WINDOWS-1252", (uint8_t)i);
            oemToUni[i] = Decode("CP850", (uint8_t)i);
        }
        for (int i = 0; i < 256; ++i) {
            // Byte 0 is handled apart because its code point equals the mark for no character. OEM
            // 0x84 decodes to U+00E4, which is found at 0xE4 in the ANSI table.
            oemToAnsi[i] = i == 0 ? 0 : (oemToUni[i] ? Encode(ansiToUni, oemToUni[i]) : '?');
            ansiToOem[i] = i == 0 ? 0 : (ansiToUni[i] ? Encode(oemToUni, ansiToUni[i]) : '?');
        }
        for (int i = 0; i < 256; ++i) {
            char32_t u = ansiToUni[i];
            char32_t l = u ? (char32_t)QChar::toLower(u) : 0;
            // Only a character with a different lower-case form is looked up, so 'A' (65) becomes
            // 97 and a digit keeps its byte.
            lower[i] = (l && l != u) ? Encode(ansiToUni, l) : (uint8_t)i;
        }
    }
};

const Tables& T()
{
    static const Tables tables;
    return tables;
}

} // namespace

uint8_t OemToAnsiByte(uint8_t oem) { return T().oemToAnsi[oem]; }
uint8_t AnsiToOemByte(uint8_t ansi) { return T().ansiToOem[ansi]; }

void CharToOemBuff(const uint8_t* source, uint8_t* dest, int count)
{
    for (int i = 0; i < count; ++i) dest[i] = T().ansiToOem[source[i]];
}

uint8_t AnsiLower(uint8_t c) { return T().lower[c]; }

void CharLowerBuff(uint8_t* buf, int count)
{
    for (int i = 0; i < count; ++i) buf[i] = T().lower[buf[i]];
}

QChar AnsiToUnicode(uint8_t ansi)
{
    char32_t u = T().ansiToUni[ansi];
    return QChar(u ? (char16_t)u : (char16_t)ansi);
}

uint8_t UnicodeToAnsi(QChar c)
{
    // Without this test, U+0000 would match the first byte whose entry is 0 for having no
    // character.
    if (c.unicode() == 0) return 0;
    for (int i = 1; i < 256; ++i)
        if (T().ansiToUni[i] == c.unicode()) return (uint8_t)i;
    return 0;
}
