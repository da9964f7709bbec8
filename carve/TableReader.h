#pragma once
// A header's long table of little-endian 32-bit values (a frame index, frame
// sizes), read in chunks that start small and double up to a bound: memory
// stays small for any length, and a bogus candidate, whose table mostly
// breaks within its first entries, costs a small read.
#include "ByteReader.h"
#include "LittleEndian.h"
#include "PageBuffer.h"

#include <algorithm>
#include <cstdint>

// Calls visit(i, value) for the count values at offset in turn until it
// returns false; the values must lie in the source. A template, so that the
// call per value costs nothing on tables of a million frames.
template <typename TVisit>
void VisitU32Table(const TByteReader& source, int64_t offset, int64_t count, TVisit visit)
{
    constexpr int64_t FirstChunk = 64;
    constexpr int64_t LargestChunk = 16384;
    TPageBuffer chunk;
    for (int64_t done = 0, step = FirstChunk; done < count; step = std::min(2 * step, LargestChunk)) {
        const int64_t n = std::min(count - done, step);
        chunk.Reserve((size_t)(4 * n));
        uint8_t* const values = chunk.At(offset + 4 * done);
        source.Read(offset + 4 * done, values, (size_t)(4 * n));
        for (int64_t i = 0; i < n; ++i)
            if (!visit(done + i, U32(values + 4 * i))) return;
        done += n;
    }
}
