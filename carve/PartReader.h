#pragma once
// One contiguous part of the container, read window by window with pread
// into a buffer of its own and searched for every signature. A window reads
// the longest signature less one byte beyond its end, so a signature across
// the border of two windows, or of two parts, is found exactly once: in the
// window where it begins.
#include "Candidates.h"
#include "PageBuffer.h"
#include "Prewrites.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class TSignatureSet;
class TSource;

class TPartReader {
public:
    // Finds the signatures that begin in [begin, end); feeds what it reads
    // to the Track files prewrites begins, when given, in windows of its
    // size while it does.
    TPartReader(const TSource& source, const TSignatureSet& signatures, int64_t begin, int64_t end,
                size_t windowSize, TPrewrites* prewrites = nullptr);

    // Reads and searches the next window, appending its candidates in file
    // order; false, reading nothing, when the part is done. Throws
    // TCarveError when the read fails.
    bool Step(std::vector<TCandidate>& found);
    // Goes on at position instead, when that lies further on: what lies
    // before it is not read.
    void SkipTo(int64_t position);
    // Every candidate before this position has been found.
    int64_t Position() const { return FPosition; }

private:
    const TSource& FSource;
    const TSignatureSet& FSignatures;
    int64_t FPosition, FEnd;
    int64_t FAhead; // the kernel is asked to read ahead up to here
    size_t FWindowSize, FFeedWindowSize;
    size_t FOverlap; // the longest signature less one byte
    TPageBuffer FBuffer; // not zeroed: every byte searched was read
    std::optional<TPrewriteFeed> FFeed;
};
