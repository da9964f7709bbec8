#pragma once
// The bytes of a walk over chunks, pages or tags that goes forward through a
// video: small pieces served from a window read ahead, so that a walk costs
// a few large reads rather than one per chunk, and no byte at or beyond the
// limit is ever read.
#include "ByteReader.h"

#include <cstdint>
#include <vector>

class TForwardReader {
public:
    TForwardReader(const TByteReader& source, int64_t limit) : FSource(source), FLimit(limit) {}
    // The count bytes at offset, or nullptr when they pass the limit; valid
    // until the next call.
    const uint8_t* At(int64_t offset, size_t count);
    int64_t Limit() const { return FLimit; }

private:
    // A bogus candidate mostly fails in its first bytes: the window starts
    // small and doubles while the walk reads on where it ended.
    static constexpr size_t FirstWindow = 4096;
    static constexpr size_t LargestWindow = 256 * 1024;
    const TByteReader& FSource;
    int64_t FLimit;
    std::vector<uint8_t> FBuffer;
    int64_t FFrom = 0; // offset of FBuffer[0]
    size_t FWindow = FirstWindow;
};
