// The one-pass search for many byte strings against one left-to-right scan
// per string: the same hits, in the same order, on both of its paths, in
// any window of a buffer, and in pieces.
#include "ByteSearch.h"
#include "MultiSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {
using TBytes = std::vector<uint8_t>;

// Every occurrence of each pattern beginning in [from, limit), one scan per
// pattern, merged by position (ties by pattern index).
std::vector<TPatternHit> ScanEach(const std::vector<std::string>& patterns, const TBytes& hay, size_t from,
                                  size_t limit)
{
    std::vector<TPatternHit> hits;
    // Going through the patterns in index order is what lets the stable sort below settle ties by
    // index.
    for (size_t p = 0; p < patterns.size(); ++p) {
        const auto* needle = (const uint8_t*)patterns[p].data();
        for (size_t at = from; at < hay.size();) {
            // The scan runs to the end of the buffer, not to limit, as an occurrence that begins
            // before limit may end beyond it. The result counts from at, and is negative when
            // there is none.
            const long hit = FirstOccurrence(hay.data() + at, hay.size() - at, needle, patterns[p].size());
            if (hit < 0 || at + (size_t)hit >= limit) break;
            hits.push_back({at + (size_t)hit, (int)p});
            // Goes on one byte after the hit's start, not after its end, so overlapping
            // occurrences count: "aa" in "aaaa" is found at 0, 1 and 2.
            at += (size_t)hit + 1;
        }
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const TPatternHit& a, const TPatternHit& b) { return a.Position < b.Position; });
    return hits;
}

// Turns hits into text such as "5:0 9:2 ", position before pattern, so a failed comparison shows
// both lists readably.
std::string Describe(const std::vector<TPatternHit>& hits)
{
    std::string text;
    for (const TPatternHit& h : hits) text += std::to_string(h.Position) + ":" + std::to_string(h.Pattern) + " ";
    return text;
}

std::vector<std::string> RandomPatterns(std::mt19937& random, size_t count, size_t shortest, size_t longest)
{
    std::vector<std::string> patterns;
    while (patterns.size() < count) {
        // Both ends of the range can occur: for 2 and 12 the remainder is 0 to 10, the length 2 to
        // 12. Equal patterns are not filtered out.
        std::string p(shortest + random() % (longest - shortest + 1), '\0');
        for (char& c : p) c = (char)(random() % 256);
        patterns.push_back(p);
    }
    return patterns;
}

// Random bytes of the given alphabet (a small one makes near misses common)
// with every pattern planted several times, at the ends too.
TBytes Plant(std::mt19937& random, const std::vector<std::string>& patterns, size_t size, int alphabet)
{
    TBytes hay(size);
    for (uint8_t& b : hay) b = (uint8_t)(random() % alphabet);
    // Round 0 plants at the start, round 1 at the end, the others anywhere. Later patterns may
    // overwrite earlier ones, so the tests take the expected hits from ScanEach and not from what
    // was planted here.
    for (int round = 0; round < 4; ++round) {
        for (const std::string& p : patterns) {
            // Without this the subtraction below would wrap for the case of 46 characters in a
            // buffer of 40.
            if (p.size() > size) continue;
            size_t at = random() % (size - p.size() + 1);
            if (round == 0) at = 0;
            if (round == 1) at = size - p.size();
            std::copy(p.begin(), p.end(), hay.begin() + (long)at);
        }
    }
    return hay;
}

struct TSearchCase {
    const char* Name;
    std::vector<std::string> Patterns;
    size_t Size;
    // How many byte values the filler uses, from 0 up: 4 gives the bytes 0 to 3. The patterns are
    // not bound to it.
    int Alphabet;
};

std::vector<TSearchCase> Cases()
{
    // A fixed seed, used afresh in each call, gives every test the same patterns, so a failure can
    // be repeated.
    std::mt19937 random(35);
    return {
        {"the window's cut's one signature", {"BIK"}, 5000, 256},
        {"two signatures by their first two bytes", {"BIKi", "KB2", "BIKb"}, 5000, 4},
        {"video signatures", {"BIK", "KB2", "SMK2", "SMK4", "FORM", std::string("\0\0\1\xba", 4), "\x11\xaf", "\x12\xaf"}, 5000, 256},
        {"forty random ones", RandomPatterns(random, 40, 2, 12), 20000, 256},
        {"forty over four letters", RandomPatterns(random, 40, 1, 6), 3000, 4},
        {"prefixes of each other", {"ABCD", "AB", "ABCDEFG", "A", "BCD", "ABCD"}, 2000, 8},
        {"self-overlapping", {"aaaa", "aa", "abab", "aba"}, 1500, 3},
        {"weak start code in zeros", {std::string("\0\0\1\xba", 4), std::string("\0\0\1", 3)}, 4000, 2},
        {"longer than the buffer", {"0123456789abcdefghijklmnopqrstuvwxyz0123456789"}, 40, 256},
    };
}
} // namespace

TEST(MultiSearchTest, GivesWhatOneScanPerPatternGives)
{
    std::mt19937 random(7);
    for (const TSearchCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const TBytes hay = Plant(random, c.Patterns, c.Size, c.Alphabet);
        for (const auto kernel : {TMultiSearch::TKernel::Fastest, TMultiSearch::TKernel::Portable}) {
            const TMultiSearch search(c.Patterns, kernel);
            // Whole buffers, and windows whose limit cuts through planted
            // patterns, as a reader's windows do.
            std::vector<std::pair<size_t, size_t>> ranges = {{0, hay.size()}, {0, 0}, {1, hay.size() - 1}};
            for (int r = 0; r < 20; ++r) {
                // b may equal the buffer's size, as a limit may, while a stays below it. Equal
                // values give an empty window, which must yield no hits.
                const size_t a = random() % hay.size(), b = random() % (hay.size() + 1);
                ranges.push_back({std::min(a, b), std::max(a, b)});
            }
            for (const auto& [from, limit] : ranges) {
                std::vector<TPatternHit> hits;
                // With no cap on the hits the search covers the whole window and returns its
                // limit, even when the window is empty.
                EXPECT_EQ(search.Find(hay.data(), hay.size(), from, limit, hits), limit);
                ASSERT_EQ(Describe(hits), Describe(ScanEach(c.Patterns, hay, from, limit)))
                    << "from " << from << " to " << limit;
            }
        }
    }
}

TEST(MultiSearchTest, WindowsWithOverlapFindEachOccurrenceOnce)
{
    std::mt19937 random(11);
    for (const TSearchCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const TBytes hay = Plant(random, c.Patterns, c.Size, c.Alphabet);
        const TMultiSearch search(c.Patterns);
        for (const size_t window : {1ul, 7ul, 32ul, 100ul}) {
            // Each window reads the longest pattern less one byte beyond its
            // end, and keeps the hits that begin in it.
            std::vector<TPatternHit> hits;
            for (size_t begin = 0; begin < hay.size(); begin += window) {
                // The limit counts from begin, and the last window may be shorter: with 5000 bytes
                // and a window of 32 it begins at 4992 and has 8.
                const size_t limit = std::min(hay.size(), begin + window) - begin;
                // With a longest pattern of 4 and a window of 32 this is 35 bytes, just enough for
                // a hit at 31, whose last byte is at 34. Near the end of the buffer it is cut to
                // what is left.
                const size_t count = std::min(hay.size() - begin, limit + search.Longest() - 1);
                std::vector<TPatternHit> found;
                search.Find(hay.data() + begin, count, 0, limit, found);
                // Positions found count from the window's start, so begin is added. The windows
                // run left to right, so the joined list needs no sorting.
                for (const TPatternHit& h : found) hits.push_back({begin + h.Position, h.Pattern});
            }
            ASSERT_EQ(Describe(hits), Describe(ScanEach(c.Patterns, hay, 0, hay.size()))) << "window " << window;
        }
    }
}

TEST(MultiSearchTest, StopsOnceEnoughAndGoesOnWhereItStopped)
{
    std::mt19937 random(13);
    for (const TSearchCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const TBytes hay = Plant(random, c.Patterns, c.Size, c.Alphabet);
        for (const auto kernel : {TMultiSearch::TKernel::Fastest, TMultiSearch::TKernel::Portable}) {
            const TMultiSearch search(c.Patterns, kernel);
            std::vector<TPatternHit> hits;
            for (size_t at = 0; at < hay.size();) {
                const size_t before = hits.size();
                // The cap counts the hits already in the list, to which Find appends, so before +
                // 1 asks for just one more.
                const size_t next = search.Find(hay.data(), hay.size(), at, hay.size(), hits, before + 1);
                // A search that returned its own start would keep this loop running forever.
                ASSERT_GT(next, at);
                // All the hits of one position come together.
                if (next < hay.size()) {
                    // After a stop at a hit at 10 the search goes on at 11. Patterns that share a
                    // position, such as "A", "AB" and "ABCD", must therefore all be reported
                    // before the stop, even beyond the cap, or the rest would be lost.
                    ASSERT_EQ(hits.back().Position, next - 1);
                }
                at = next;
            }
            ASSERT_EQ(Describe(hits), Describe(ScanEach(c.Patterns, hay, 0, hay.size())));
        }
    }
}
