// The five character sets: tables, display, typing and pattern conversion.
#include "TestSupport.h"
#include "Translation.h"

#include <gtest/gtest.h>

#include <set>

// Shows that the two tables undo each other: each Mac code from 0x80 up gives an ANSI code from
// 0x80 up, and the second table leads back to where it began.
TEST(Translation, MacTablesAreInversePermutationsOfTheUpperHalf)
{
    std::set<int> seen;
    for (int m = 0x80; m <= 0xFF; ++m) {
        const uint8_t a = MacToAnsiTable[m - 0x80];
        // Also guards the index below, which would be negative for a smaller value.
        ASSERT_GE(a, 0x80) << m;
        seen.insert(a);
        EXPECT_EQ(AnsiToMacTable[a - 0x80], m) << m;
    }
    // 128 codes with 128 different results mean that no value occurs twice and none of the upper
    // half is left out.
    EXPECT_EQ(seen.size(), 128u);
    // Spot checks against the published rows: Ä, the currency sign, the last entry.
    EXPECT_EQ(MacToAnsiTable[0x80 - 0x80], 0xC4);
    EXPECT_EQ(MacToAnsiTable[0xDB - 0x80], 0xA4);
    EXPECT_EQ(MacToAnsiTable[0xFF - 0x80], 0x9D);
    EXPECT_EQ(AnsiToMacTable[0xFF - 0x80], 0xD8);
}

TEST(Translation, EbcdicTables)
{
    int mapped = 0;
    for (int e = 0; e < 256; ++e) {
        const uint8_t a = EbcdicToAnsiTable[e];
        // Zero marks a code without a character, so it is not counted as mapped.
        if (a == 0) continue;
        ++mapped;
        // 0x50 and 0x51 both show 0x26, but the way back can name only one of them and gives 0x50.
        // This is why 92 codes are mapped and only 91 characters have a code.
        if (e != 0x51) {
            EXPECT_EQ(AnsiToEbcdicTable[a], e) << e;
        }
    }
    EXPECT_EQ(mapped, 92);
    int coded = 0;
    for (int a = 0; a < 256; ++a) {
        if (AnsiToEbcdicTable[a] == 0) continue;
        ++coded;
        EXPECT_EQ(EbcdicToAnsiTable[AnsiToEbcdicTable[a]], a) << a;
    }
    EXPECT_EQ(coded, 91); // 0x51 is shown but never produced
    struct Entry { int ebcdic, ansi; };
    for (Entry x : {Entry{0x40, 0x20}, Entry{0x4F, 0xFE}, Entry{0x50, 0x26}, Entry{0x51, 0x26}, Entry{0x6A, 0x7C},
                    Entry{0x79, 0x60}, Entry{0x89, 0x69}, Entry{0x91, 0x6A}, Entry{0xA1, 0x7E}, Entry{0xA9, 0x7A},
                    Entry{0xC1, 0x41}, Entry{0xD9, 0x52}, Entry{0xE0, 0x5C}, Entry{0xE2, 0x53}, Entry{0xF9, 0x39},
                    Entry{0x4A, 0}, Entry{0xA0, 0}, Entry{0xFF, 0}})
        EXPECT_EQ(EbcdicToAnsiTable[x.ebcdic], x.ansi) << x.ebcdic;
    EXPECT_EQ(AnsiToEbcdicTable[0x26], 0x50);
    // Characters without an EBCDIC code give 0, among them the square and curly brackets, the
    // caret and 0xC4.
    for (int a : {0x00, 0x1F, 0x5B, 0x5D, 0x5E, 0x7B, 0x7D, 0x7F, 0x80, 0xC4, 0xFD}) EXPECT_EQ(AnsiToEbcdicTable[a], 0) << a;
}

TEST(Translation, CharForDisplayInEverySet)
{
    auto e = MakeEditor();
    struct Case { TTranslationType type; bool mask; uint8_t byte, shown; };
    // With the mask on, control characters show as the mask character; 0x7F does not count as one.
    // With it off they appear as they are, except where the set has no character at all: ASCII
    // above 0x7F and unmapped EBCDIC codes show the mask character either way.
    const Case cases[] = {
        {ttAnsi, true, 0x00, '.'},  {ttAnsi, true, 0x1F, '.'},   {ttAnsi, true, 0x20, ' '},
        {ttAnsi, true, 0x41, 'A'},  {ttAnsi, true, 0x7F, 0x7F},  {ttAnsi, true, 0x80, 0x80},
        {ttAnsi, true, 0xFF, 0xFF}, {ttAnsi, false, 0x09, 0x09},
        {ttDos8, true, 0x8E, 0xC4}, {ttDos8, true, 0x41, 'A'},   {ttDos8, true, 0x0D, '.'},
        {ttDos8, false, 0x01, 0x01}, {ttDos8, true, 0xE1, 0xDF},
        {ttASCII, true, 0x41, 'A'}, {ttASCII, false, 0xC4, '.'}, {ttASCII, true, 0x8E, '.'},
        {ttASCII, false, 0x0A, 0x0A},
        {ttMac, true, 0x80, 0xC4},  {ttMac, true, 0xA5, 0x80},   {ttMac, true, 0x0D, '.'},
        {ttMac, false, 0x0D, 0x0D}, {ttMac, true, 0x61, 'a'},
        {ttEBCDIC, true, 0x40, ' '}, {ttEBCDIC, true, 0xC1, 'A'}, {ttEBCDIC, true, 0xF0, '0'},
        {ttEBCDIC, true, 0x4A, '.'}, {ttEBCDIC, false, 0x4A, '.'}, {ttEBCDIC, false, 0x00, '.'},
        {ttEBCDIC, true, 0x50, 0x26}, {ttEBCDIC, true, 0x51, 0x26},
    };
    for (const Case& c : cases) {
        e->SetTranslation(c.type);
        e->SetMaskWhiteSpaces(c.mask);
        EXPECT_EQ(e->CharForDisplay(c.byte), c.shown) << int(c.type) << " " << c.mask << " " << int(c.byte);
    }
    // The mask character shows wherever masking applies.
    e->SetMaskChar('#');
    e->SetTranslation(ttEBCDIC);
    EXPECT_EQ(e->CharForDisplay(0x4A), '#');
    e->SetTranslation(ttAnsi);
    e->SetMaskWhiteSpaces(true);
    EXPECT_EQ(e->CharForDisplay(0x05), '#');
}

TEST(Translation, CharToDocumentInEverySet)
{
    auto e = MakeEditor();
    struct Case { TTranslationType type; uint8_t typed, stored; };
    // Typing goes the opposite way to display: 0xC4 is stored as 0x8E in the DOS set and as 0x80
    // in the Mac set. Control characters give 0 in every set, as do characters that ASCII or
    // EBCDIC lacks. The DOS set answers 0x80, for which it has no match, with a question mark.
    const Case cases[] = {
        {ttAnsi, 'A', 'A'},     {ttAnsi, 0x0D, 0},      {ttAnsi, 0x1F, 0},      {ttAnsi, 0xC4, 0xC4},
        {ttDos8, 0xC4, 0x8E},   {ttDos8, 'A', 'A'},     {ttDos8, 0x0D, 0},      {ttDos8, 0x80, '?'},
        {ttASCII, 'A', 0x41},   {ttASCII, 0xC4, 0},     {ttASCII, 0x1B, 0},     {ttASCII, 0x7F, 0x7F},
        {ttMac, 0xC4, 0x80},    {ttMac, 0x80, 0xA5},    {ttMac, 0x0D, 0},       {ttMac, 'z', 'z'},
        {ttEBCDIC, 0x26, 0x50}, {ttEBCDIC, 0x5B, 0},    {ttEBCDIC, ' ', 0x40},  {ttEBCDIC, 'A', 0xC1},
        {ttEBCDIC, 0x0D, 0},    {ttEBCDIC, 0xC4, 0},
    };
    for (const Case& c : cases) {
        e->SetTranslation(c.type);
        EXPECT_EQ(e->CharToDocument(c.typed), c.stored) << int(c.type) << " " << int(c.typed);
    }
}

TEST(Translation, TranslatePattern)
{
    struct Case { TTranslationType type; Bytes in, out; };
    // Unlike typing, patterns keep control characters, so 0x0D stays 0x0D outside EBCDIC. A
    // character without an EBCDIC code, such as the opening square bracket, becomes 0.
    const Case cases[] = {
        {ttAnsi, {0x41, 0x0D, 0xC4}, {0x41, 0x0D, 0xC4}},
        {ttDos8, {0x41, 0xC4, 0x0D}, {0x41, 0x8E, 0x0D}},
        {ttASCII, {0xC4, 0xDF}, {0x8E, 0xE1}}, // no restriction to 7 bits for patterns
        {ttMac, {0x41, 0xC4, 0x0D}, {0x41, 0x80, 0x0D}},
        {ttEBCDIC, {'A', 'B', '[', 0x26}, {0xC1, 0xC2, 0x00, 0x50}},
    };
    for (const Case& c : cases) {
        // The filler differs from every expected result, so a byte that was not written is
        // noticed.
        Bytes dest(c.in.size(), 0xEE);
        TranslatePattern(c.type, c.in.data(), dest.data(), (int)c.in.size());
        EXPECT_EQ(dest, c.out) << int(c.type);
        Bytes inPlace = c.in;
        // Source and destination may be the same buffer, since each result depends only on the
        // byte at its own position.
        TranslatePattern(c.type, inPlace.data(), inPlace.data(), (int)inPlace.size());
        EXPECT_EQ(inPlace, c.out) << int(c.type);
        // A count of zero or less must write nothing, so the filler has to survive.
        for (int count : {0, -1}) {
            Bytes untouched(c.in.size(), 0xEE);
            TranslatePattern(c.type, c.in.data(), untouched.data(), count);
            EXPECT_EQ(untouched, Bytes(c.in.size(), 0xEE));
        }
    }
    EXPECT_EQ(OemCharToAnsi(0), 0);
    EXPECT_EQ(AnsiCharToOem(0), 0);
    EXPECT_EQ(OemCharToAnsi(0x81), 0xFC); // ü
    EXPECT_EQ(AnsiCharToOem(0xFC), 0x81);
}

TEST(Translation, SettersRepaintOnlyOnChangeAndLeaveTheDocument)
{
    TempDir dir;
    const Bytes data = {0x41, 0xC1, 0x80, 0x0D};
    auto e = EditorWith(dir, data);
    // A hidden editor gets no paint events, so the recorder would stay empty whatever the setters
    // did.
    e->show();
    ProcessEvents();
    auto& rec = Recorder(*e);
    // Tells whether a change caused painting. Events still waiting are handled before the record
    // is cleared, so an earlier repaint is not put down to this change; the second round delivers
    // the one it asked for.
    auto repaintsAfter = [&](const std::function<void()>& change) {
        ProcessEvents();
        rec.Ops.clear();
        change();
        ProcessEvents();
        return !rec.Ops.empty();
    };
    // These three calls set the values the editor already has, so nothing may be repainted. The
    // three after them each change one.
    EXPECT_FALSE(repaintsAfter([&] { e->SetMaskChar('.'); }));
    EXPECT_FALSE(repaintsAfter([&] { e->SetTranslation(ttAnsi); }));
    EXPECT_FALSE(repaintsAfter([&] { e->SetMaskWhiteSpaces(true); }));
    EXPECT_TRUE(repaintsAfter([&] { e->SetMaskChar('*'); }));
    EXPECT_TRUE(repaintsAfter([&] { e->SetTranslation(ttEBCDIC); }));
    EXPECT_TRUE(repaintsAfter([&] { e->SetMaskWhiteSpaces(false); }));
    EXPECT_EQ(e->Translation(), ttEBCDIC);
    EXPECT_EQ(e->MaskChar(), '*');
    EXPECT_FALSE(e->MaskWhiteSpaces());
    // GetMemory gives the stored bytes, which must be the loaded ones even though the display now
    // reads them as EBCDIC.
    for (int p = 0; p < (int)data.size(); ++p) EXPECT_EQ(e->GetMemory(p), data[p]);
}
