// Find: the leftmost match inside the range, exactly as a plain left-to-right
// scan gives it, across window reloads and for patterns of any length.
#include "CodePage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {
// The plain scan: after a mismatch it resumes one past the start of the failed
// partial match. The pattern is expected already converted and folded.
int PlainFind(const Bytes& doc, const Bytes& pattern, int from, int to, bool ignoreCase)
{
    const int count = (int)pattern.size();
    if (to >= (int)doc.size()) to = (int)doc.size() - 1;
    if (count < 1 || from + count > to + 1) return -1;
    int i = 0, p = from, restart = from + 1;
    while (p <= to) {
        uint8_t c = ignoreCase ? AnsiLower(doc[p]) : doc[p];
        if (pattern[i] == c) {
            if (i == count - 1) return p - count + 1;
            if (i == 0) restart = p + 1;
            ++p;
            ++i;
        } else {
            p = restart;
            i = 0;
            restart = p + 1;
        }
    }
    return -1;
}

Bytes Text(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}
} // namespace

TEST(Find, RangesAndPatternConversion)
{
    TempDir dir;
    struct Case {
        const char* name;
        Bytes doc, pattern;
        int from, to;
        bool ignoreCase, isText;
        TTranslationType translation;
        int found;
        Bytes patternAfter;
    };
    const Bytes abcd = Text("abcdabcd");
    const Case cases[] = {
        {"empty document", {}, Text("a"), 0, 100, false, false, ttAnsi, -1, Text("a")},
        {"count 0", abcd, {}, 0, 7, false, false, ttAnsi, -1, {}},
        {"aab in aaab", Text("aaab"), Text("aab"), 0, 3, false, false, ttAnsi, 1, Text("aab")},
        {"ends at ToPos", abcd, Text("bcd"), 0, 3, false, false, ttAnsi, 1, Text("bcd")},
        {"would end at ToPos+1", abcd, Text("bcd"), 2, 6, false, false, ttAnsi, -1, Text("bcd")},
        {"no room, pattern untouched", abcd, Text("ABC"), 4, 5, true, false, ttAnsi, -1, Text("ABC")},
        {"ToPos clamped", abcd, Text("cd"), 3, 1000000, false, false, ttAnsi, 6, Text("cd")},
        {"from past the only match", abcd, Text("da"), 4, 7, false, false, ttAnsi, -1, Text("da")},
        {"negative FromPos is the beginning", abcd, Text("ab"), -5, 7, false, false, ttAnsi, 0, Text("ab")},
        {"ignore case", Text("xabc"), Text("ABC"), 0, 3, true, false, ttAnsi, 1, Text("abc")},
        {"case matters", Text("xabc"), Text("ABC"), 0, 3, false, false, ttAnsi, -1, Text("ABC")},
        {"text under EBCDIC", {0x41, 0xC1, 0xC2}, Text("AB"), 0, 2, false, true, ttEBCDIC, 1, {0xC1, 0xC2}},
        {"text under ANSI", {0x41, 0xC1, 0x41, 0x42}, Text("AB"), 0, 3, false, true, ttAnsi, 2, Text("AB")},
        {"bytes under EBCDIC", {0xC1, 0xC2, 0x41, 0x42}, Text("AB"), 0, 3, false, false, ttEBCDIC, 2, Text("AB")},
        // Folding uses the ANSI mapping on both sides, also after the OEM conversion.
        {"text under OEM, folded", {0x20, 0x8E, 0x41}, {0xC4, 0x61}, 0, 2, true, true, ttDos8, 1, {0x9E, 0x61}},
        {"text under Mac", {0x20, 0x80, 0x41}, {0xC4, 0x41}, 0, 2, false, true, ttMac, 1, {0x80, 0x41}},
    };
    for (const Case& c : cases) {
        auto e = EditorWith(dir, c.doc);
        e->SetTranslation(c.translation);
        Bytes pattern = c.pattern;
        pattern.reserve(1); // a valid buffer also for count 0
        EXPECT_EQ(e->Find(pattern.data(), (int)pattern.size(), c.from, c.to, c.ignoreCase, c.isText), c.found)
            << c.name;
        EXPECT_EQ(pattern, c.patternAfter) << c.name;
    }
}

TEST(Find, MouseCursorIsRestored)
{
    TempDir dir;
    auto e = EditorWith(dir, Text("hello world"));
    for (TCursor cursor : {crDefault, crIBeam}) {
        e->SetControlCursor(cursor);
        Bytes hit = Text("wor"), miss = Text("xyz");
        EXPECT_EQ(e->Find(hit.data(), 3, 0, 100, false, false), 6);
        EXPECT_EQ(e->ControlCursor(), cursor);
        EXPECT_EQ(e->Find(miss.data(), 3, 0, 100, false, false), -1);
        EXPECT_EQ(e->ControlCursor(), cursor);
    }
}

TEST(Find, MatchAcrossTheEndOfALoadedWindow)
{
    TempDir dir;
    Bytes doc(70000, 0x00);
    const Bytes sig = {0x42, 0x49, 0x4B, 0x69};
    std::copy(sig.begin(), sig.end(), doc.begin() + 65530);
    auto e = EditorWith(dir, doc);
    e->LoadCache(0);
    ASSERT_EQ(e->CacheStart(), 0);
    Bytes pattern = sig;
    EXPECT_EQ(e->Find(pattern.data(), 4, 0, 69999, false, false), 65530);
    // From just past it, nothing is left.
    EXPECT_EQ(e->Find(pattern.data(), 4, 65531, 69999, false, false), -1);
}

TEST(Find, MatchesAtEveryPlaceAroundTheReloadPoints)
{
    // One match, preceded by a partial one, in a sparse document; the search
    // begins at each position that puts the match on or near the end of the
    // first or the second window it reads.
    TempDir dir;
    constexpr int At = 150000;
    Bytes doc(200000, 0);
    const Bytes planted = {1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::copy(planted.begin(), planted.end(), doc.begin() + At - 2);
    auto e = EditorWith(dir, doc);
    for (int len : {1, 2, 4, 9}) {
        const Bytes pattern(planted.begin() + 2, planted.begin() + 2 + len);
        const int expected = len <= 2 ? At - 2 : At;
        for (int reach : {65536, 2 * 65536}) {
            for (int from = At - reach - 3 * len - 16; from <= At - reach + 16; ++from) {
                Bytes p = pattern;
                ASSERT_EQ(e->Find(p.data(), len, from, At + len - 1, false, false), expected)
                    << "length " << len << " from " << from;
            }
        }
    }
}

TEST(Find, AgreesWithThePlainScan)
{
    TempDir dir;
    std::mt19937 rng(20240611);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Small alphabets give many partial matches; mixed case exercises folding.
    const std::vector<Bytes> alphabets = {{'a', 'b'}, {'a', 'A', 'b', 0x8A, 0x9A}, {0, 1, 2, 3}};
    for (int round = 0; round < 6; ++round) {
        const Bytes& alphabet = alphabets[round % alphabets.size()];
        Bytes doc((size_t)(round % 2 ? uniform(1, 70000) : uniform(100000, 200000)));
        for (auto& b : doc) b = alphabet[(size_t)uniform(0, (int)alphabet.size() - 1)];
        auto e = EditorWith(dir, doc);
        const int size = (int)doc.size();
        for (int q = 0; q < 60; ++q) {
            Bytes pattern;
            int from = uniform(0, size);
            int to = uniform(0, 2) == 0 ? INT32_MAX - 1 : -1; // -1: chosen below
            const int kind = uniform(0, 3);
            if (kind == 3 && size > 80000) {
                // A pattern longer than half the window, taken from the document so
                // that it matches, or spoilt near its end so that only its tail fails.
                const int len = uniform(32760, 70000);
                const int at = uniform(0, size - len);
                pattern.assign(doc.begin() + at, doc.begin() + at + len);
                from = uniform(0, at);
                if (to == -1) to = uniform(at + len - 2, size + 10);
                if (uniform(0, 1)) pattern[(size_t)uniform(len / 2, len - 1)] ^= 1;
            } else {
                pattern.resize((size_t)uniform(1, kind == 0 ? 3 : 12));
                for (auto& b : pattern) b = alphabet[(size_t)uniform(0, (int)alphabet.size() - 1)];
            }
            if (to == -1) to = uniform(from, size + 10);
            const bool ignoreCase = uniform(0, 3) == 0;
            Bytes expectedPattern = pattern;
            if (ignoreCase) CharLowerBuff(expectedPattern.data(), (int)expectedPattern.size());
            const int expected = PlainFind(doc, expectedPattern, from, to, ignoreCase);
            // Start half the time with the window somewhere else.
            if (uniform(0, 1)) e->LoadCache(uniform(0, size - 1));
            Bytes actual = pattern;
            ASSERT_EQ(e->Find(actual.data(), (int)actual.size(), from, to, ignoreCase, false), expected)
                << "round " << round << " query " << q << " size " << size << " from " << from << " to " << to
                << " length " << pattern.size() << " ignoreCase " << ignoreCase;
        }
    }
}
