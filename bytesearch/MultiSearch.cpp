/*
 * Sorts the patterns into eight buckets once, in the constructor, then filters positions cheaply
 * before comparing them in full. Find clips the range to the buffer and picks a kernel: nibble
 * tables or first-two-byte pairs in AVX2, or a byte loop over FByte. A filter may let wrong
 * positions through but drops no right one, and Verify alone decides what is a hit, so the kernels
 * agree. After construction a search changes nothing but the caller's hits.
 */
#include "MultiSearch.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {
constexpr int Buckets = 8;
constexpr size_t Lanes = 32;

// The nibbles a bucket's patterns may have at each tested byte, as bit sets.
struct TNibbleSets {
    uint16_t Low[TMultiSearch::Tested] = {}, High[TMultiSearch::Tested] = {};
    bool Empty = true;

    void Add(const std::string& pattern)
    {
        for (size_t k = 0; k < TMultiSearch::Tested; ++k) {
            if (k < pattern.size()) {
                const auto byte = (uint8_t)pattern[k];
                Low[k] |= (uint16_t)(1u << (byte & 15));
                High[k] |= (uint16_t)(1u << (byte >> 4));
            } else { // a short pattern matches any byte there
                Low[k] = High[k] = 0xffff;
            }
        }
        Empty = false;
    }
    // Whether a position in a run of this byte passes. The nibbles are tested apart, so mixtures
    // pass too: with 0x12 and 0x34 added at one byte, 0x14 and 0x32 fit there as well.
    bool Passes(uint8_t byte) const
    {
        for (size_t k = 0; k < TMultiSearch::Tested; ++k)
            if (!(Low[k] >> (byte & 15) & 1) || !(High[k] >> (byte >> 4) & 1)) return false;
        return true;
    }
    // The share of positions that pass the bucket in random bytes, and in
    // runs of zeros or of FF bytes, common on disks, which weigh as one
    // position in a thousand.
    double PassRate() const
    {
        if (Empty) return 0;
        // A lone one-byte pattern gives 1/256 for its own byte and 256/256 for the other three, so
        // 1/256 in all.
        double rate = 1;
        for (size_t k = 0; k < TMultiSearch::Tested; ++k)
            rate *= __builtin_popcount(Low[k]) * __builtin_popcount(High[k]) / 256.0;
        return rate + 1e-3 * (Passes(0x00) + Passes(0xff));
    }
};

// Asked at run time, since only the two vector kernels are built for AVX2; on a processor without
// it they would stop the program with an illegal instruction.
bool HaveVectors()
{
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}
} // namespace

TMultiSearch::TMultiSearch(std::vector<std::string> patterns, TKernel kernel)
    : FPatterns(std::move(patterns)), FVectors(kernel == TKernel::Fastest && HaveVectors())
{
    // Each pattern goes to the bucket whose pass rate grows least with it:
    // patterns with like first bytes share one, so that a position passes
    // few buckets it matches no pattern of. The shortest go first, as they
    // let most positions pass a bucket they share.
    TNibbleSets sets[Buckets];
    std::vector<int> bucketOf(FPatterns.size());
    std::vector<size_t> order(FPatterns.size());
    for (size_t p = 0; p < order.size(); ++p) order[p] = p;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return FPatterns[a].size() < FPatterns[b].size(); });
    for (const size_t p : order) {
        FLongest = std::max(FLongest, FPatterns[p].size());
        int best = 0;
        // No rate exceeds 1.002, so the first bucket always beats this start, and ties stay with
        // the lower bucket. With 0x41 alone in bucket 0, a one-byte 0x42 grows it by 1/256, no
        // more than an empty bucket, and joins it; 0x72 would grow it by 3/256 and goes to an
        // empty one.
        double bestGrowth = 2;
        for (int b = 0; b < Buckets; ++b) {
            TNibbleSets grown = sets[b];
            grown.Add(FPatterns[p]);
            const double growth = grown.PassRate() - sets[b].PassRate();
            if (growth < bestGrowth) {
                best = b;
                bestGrowth = growth;
            }
        }
        sets[best].Add(FPatterns[p]);
        bucketOf[p] = best;
    }
    for (int b = 0; b < Buckets; ++b) {
        for (size_t k = 0; k < Tested; ++k) {
            for (int nibble = 0; nibble < 16; ++nibble) {
                if (sets[b].Low[k] >> nibble & 1) FLow[k][nibble] |= (uint8_t)(1u << b);
                if (sets[b].High[k] >> nibble & 1) FHigh[k][nibble] |= (uint8_t)(1u << b);
            }
        }
    }
    for (size_t k = 0; k < Tested; ++k)
        for (int byte = 0; byte < 256; ++byte) FByte[k][byte] = FLow[k][byte & 15] & FHigh[k][byte >> 4];
    for (const std::string& pattern : FPatterns) {
        TPrefix prefix;
        // Filled in memory order, as Verify loads the text, so the compare works with either byte
        // order. For "abc" the mask covers three bytes, and the other five are zero in both.
        std::memcpy(&prefix.Word, pattern.data(), std::min<size_t>(8, pattern.size()));
        std::memset(&prefix.Mask, 0xff, std::min<size_t>(8, pattern.size()));
        FPrefixes.push_back(prefix);
    }
    // The pair test would miss a one-byte pattern, so a single one rules the pairs out. Patterns
    // that begin alike share a pair.
    bool fewPairs = true;
    for (const std::string& pattern : FPatterns) {
        if (pattern.size() < 2) {
            fewPairs = false;
            break;
        }
        const auto pair = std::make_pair((uint8_t)pattern[0], (uint8_t)pattern[1]);
        if (std::find(FPairs.begin(), FPairs.end(), pair) == FPairs.end()) FPairs.push_back(pair);
    }
    // An empty list is what tells Find to use the tables, so pairs gathered before the loop broke
    // off must go too.
    if (!fewPairs || FPairs.size() > MostPairs) FPairs.clear();
    FBucketPatterns.resize(1u << Buckets);
    // Running p upwards for each mask gives the index order promised for hits at one position.
    for (unsigned mask = 0; mask < FBucketPatterns.size(); ++mask)
        for (size_t p = 0; p < FPatterns.size(); ++p)
            if (mask >> bucketOf[p] & 1) FBucketPatterns[mask].push_back((int)p);
}

size_t TMultiSearch::Find(const uint8_t* hay, size_t n, size_t from, size_t limit, std::vector<TPatternHit>& hits,
                          size_t enough) const
{
    // No pattern fits at or behind n.
    const size_t end = std::min(limit, n);
    if (from >= end) return limit;
    const size_t done = !FVectors        ? FindPortable(hay, n, from, end, hits, enough)
                        : FPairs.empty() ? FindVectors(hay, n, from, end, hits, enough)
                                         : FindPairs(hay, n, from, end, hits, enough);
    return done >= end ? limit : done;
}

// position must lie below n, or n - position wraps; the kernels stay below a limit that Find has
// clipped to n. Entries already in hits count towards enough, and a position's patterns are all
// added before that test, so hits may end up larger than enough.
inline bool TMultiSearch::Verify(const uint8_t* hay, size_t n, size_t position, uint8_t mask,
                                 std::vector<TPatternHit>& hits, size_t enough) const
{
    uint64_t word = 0; // the eight bytes at position, as far as hay goes
    if (position + 8 <= n) std::memcpy(&word, hay + position, 8); // one load
    else std::memcpy(&word, hay + position, n - position);
    for (const int p : FBucketPatterns[mask]) {
        const TPrefix& prefix = FPrefixes[(size_t)p];
        const std::string& pattern = FPatterns[(size_t)p];
        // Where hay ends early the rest of word is zero and can match zeros in a pattern: "A\0" on
        // a final "A" passes the mask, and only the length test rejects it. That test also keeps
        // the memcmp below within hay.
        if ((word & prefix.Mask) != prefix.Word || position + pattern.size() > n) continue;
        if (pattern.size() <= 8 || std::memcmp(hay + position + 8, pattern.data() + 8, pattern.size() - 8) == 0)
            hits.push_back({position, p});
    }
    return hits.size() >= enough;
}

size_t TMultiSearch::FindPortable(const uint8_t* hay, size_t n, size_t from, size_t limit,
                                  std::vector<TPatternHit>& hits, size_t enough) const
{
    for (size_t i = from; i < limit; ++i) {
        uint8_t mask = FByte[0][hay[i]];
        // Bytes beyond n go untested and clear no bucket, so a short pattern that ends at n is
        // still found.
        for (size_t k = 1; k < Tested && mask != 0 && i + k < n; ++k) mask &= FByte[k][hay[i + k]];
        if (mask != 0 && Verify(hay, n, i, mask, hits, enough)) return i + 1;
    }
    return limit;
}

#if defined(__x86_64__)
// The nibble tables are looked up in vector lanes (a byte shuffle per table
// and tested byte), 32 positions a step: a plain read of the file costs more.
__attribute__((target("avx2"))) size_t TMultiSearch::FindVectors(const uint8_t* hay, size_t n, size_t from,
                                                                   size_t limit, std::vector<TPatternHit>& hits,
                                                                   size_t enough) const
{
    __m256i low[Tested], high[Tested];
    for (size_t k = 0; k < Tested; ++k) {
        // The shuffle looks up within each 16-byte half of the register, so both halves need the
        // table.
        low[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)FLow[k]));
        high[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)FHigh[k]));
    }
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    size_t i = from;
    // Every tested byte of the step's last position lies in hay.
    for (; i < limit && i + Lanes + Tested - 1 <= n; i += Lanes) {
        __m256i masks = _mm256_set1_epi8(-1);
#pragma GCC unroll 4
        for (size_t k = 0; k < Tested; ++k) {
            const __m256i bytes = _mm256_loadu_si256((const __m256i*)(hay + i + k));
            const __m256i lows = _mm256_shuffle_epi8(low[k], _mm256_and_si256(bytes, nibble));
            // AVX2 has no shift for single bytes; the 16-bit one drags in bits of the neighbouring
            // byte, which the mask clears. An index with its top bit set would also make the
            // shuffle give zero.
            const __m256i highs = _mm256_shuffle_epi8(high[k], _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
            masks = _mm256_and_si256(masks, _mm256_and_si256(lows, highs));
        }
        // A zero lane is a position that no bucket passed, hence the inversion: bit j is set when
        // position i + j needs Verify.
        uint32_t passed = ~(uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(masks, _mm256_setzero_si256()));
        if (passed == 0) continue;
        alignas(32) uint8_t lane[Lanes];
        _mm256_store_si256((__m256i*)lane, masks);
        for (; passed != 0; passed &= passed - 1) {
            const size_t j = (size_t)__builtin_ctz(passed);
            // The last step may reach past limit; bits are taken lowest first, so no later one
            // counts either.
            if (i + j >= limit) return limit;
            if (Verify(hay, n, i + j, lane[j], hits, enough)) return i + j + 1;
        }
    }
    // Fewer than 35 bytes of hay are left if i is still below limit, too few for a full step, so
    // the byte loop takes them.
    return i < limit ? FindPortable(hay, n, i, limit, hits, enough) : limit;
}

__attribute__((target("avx2"))) size_t TMultiSearch::FindPairs(const uint8_t* hay, size_t n, size_t from,
                                                                 size_t limit, std::vector<TPatternHit>& hits,
                                                                 size_t enough) const
{
    __m256i first[MostPairs], second[MostPairs];
    for (size_t p = 0; p < FPairs.size(); ++p) {
        first[p] = _mm256_set1_epi8((char)FPairs[p].first);
        second[p] = _mm256_set1_epi8((char)FPairs[p].second);
    }
    // A matching pair does not tell the bucket, so Verify gets all of them and tries each
    // pattern's prefix.
    constexpr uint8_t EveryBucket = (1u << Buckets) - 1;
    size_t i = from;
    for (; i < limit && i + Lanes + 1 <= n; i += Lanes) {
        const __m256i a = _mm256_loadu_si256((const __m256i*)(hay + i));
        const __m256i b = _mm256_loadu_si256((const __m256i*)(hay + i + 1));
        __m256i match = _mm256_setzero_si256();
        for (size_t p = 0; p < FPairs.size(); ++p)
            match = _mm256_or_si256(match, _mm256_and_si256(_mm256_cmpeq_epi8(a, first[p]), _mm256_cmpeq_epi8(b, second[p])));
        for (auto passed = (uint32_t)_mm256_movemask_epi8(match); passed != 0; passed &= passed - 1) {
            const size_t j = (size_t)__builtin_ctz(passed);
            if (i + j >= limit) return limit;
            if (Verify(hay, n, i + j, EveryBucket, hits, enough)) return i + j + 1;
        }
    }
    return i < limit ? FindPortable(hay, n, i, limit, hits, enough) : limit;
}
#else
size_t TMultiSearch::FindVectors(const uint8_t* hay, size_t n, size_t from, size_t limit,
                                 std::vector<TPatternHit>& hits, size_t enough) const
{
    return FindPortable(hay, n, from, limit, hits, enough);
}

size_t TMultiSearch::FindPairs(const uint8_t* hay, size_t n, size_t from, size_t limit,
                               std::vector<TPatternHit>& hits, size_t enough) const
{
    return FindPortable(hay, n, from, limit, hits, enough);
}
#endif
