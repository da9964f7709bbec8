#pragma once
// Every occurrence of many byte strings in one pass: the first bytes of
// every string are tested at 32 positions at once against a few small
// tables, whatever the number of strings, and only the rare positions that
// pass are compared in full. Standard C++ only.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

struct TPatternHit {
    size_t Position; // where the pattern begins
    int Pattern;     // its index in the search's list
};

class TMultiSearch {
public:
    // Portable: the byte-at-a-time path every processor runs, which gives
    // the same hits as the vector path where that one runs.
    enum class TKernel { Fastest, Portable };

    // patterns: at least one, each at least one byte long.
    explicit TMultiSearch(std::vector<std::string> patterns, TKernel kernel = TKernel::Fastest);

    const std::vector<std::string>& Patterns() const { return FPatterns; }
    size_t Longest() const { return FLongest; }

    // Appends every occurrence in hay (n bytes) that begins in [from, limit)
    // and ends within hay, in order of position, those at one position in
    // order of pattern index: what a left-to-right scan for each pattern
    // gives, merged. Stops after the position at which hits holds enough;
    // returns the position before which every occurrence has been appended,
    // limit when the range is done.
    size_t Find(const uint8_t* hay, size_t n, size_t from, size_t limit, std::vector<TPatternHit>& hits,
                size_t enough = std::numeric_limits<size_t>::max()) const;

    // Bytes of each pattern the tables test.
    static constexpr size_t Tested = 4;

private:
    // Every occurrence at position whose tested bytes pass the buckets in
    // mask; true when hits holds enough.
    bool Verify(const uint8_t* hay, size_t n, size_t position, uint8_t mask, std::vector<TPatternHit>& hits,
                size_t enough) const;
    size_t FindPortable(const uint8_t* hay, size_t n, size_t from, size_t limit, std::vector<TPatternHit>& hits,
                        size_t enough) const;
    size_t FindVectors(const uint8_t* hay, size_t n, size_t from, size_t limit, std::vector<TPatternHit>& hits,
                       size_t enough) const;
    size_t FindPairs(const uint8_t* hay, size_t n, size_t from, size_t limit, std::vector<TPatternHit>& hits,
                     size_t enough) const;

    std::vector<std::string> FPatterns;
    size_t FLongest = 1;
    bool FVectors;
    // Each pattern falls in one of eight buckets. For its k-th tested byte,
    // FLow[k][b & 15] & FHigh[k][b >> 4] has the bit of every bucket a
    // pattern of which may have byte b there; FByte[k][b] is that product.
    uint8_t FLow[Tested][16] = {}, FHigh[Tested][16] = {};
    uint8_t FByte[Tested][256] = {};
    // Each pattern's first eight bytes, as far as it goes, to compare in one
    // step with those at a position; its bytes beyond are compared apart.
    struct TPrefix {
        uint64_t Word = 0, Mask = 0;
    };
    std::vector<TPrefix> FPrefixes;
    // For every mask of buckets, their patterns in index order.
    std::vector<std::vector<int>> FBucketPatterns;
    // The patterns' first two bytes, where they are few and every pattern
    // has two (the window's cut looks for one signature): two compares a
    // pair test 32 positions, far less work than the tables.
    static constexpr size_t MostPairs = 4;
    std::vector<std::pair<uint8_t, uint8_t>> FPairs;
};
