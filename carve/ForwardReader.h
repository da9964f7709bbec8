#pragma once
// Reads the small headers of a walk over chunks, packets or frames through a
// window of the source: thousands of small chunks cost a few large reads, a
// large chunk that is stepped over is not read at all, and a bogus
// candidate, which mostly fails within its first bytes, costs one small read.
#include "ByteReader.h"

#include <cstdint>
#include <vector>

class TForwardReader {
public:
    explicit TForwardReader(const TByteReader& source) : FSource(source) {}
    // Copies the count bytes at offset to data; false, copying nothing, when
    // they pass the end of the source.
    bool Get(int64_t offset, uint8_t* data, size_t count);

private:
    const TByteReader& FSource;
    std::vector<uint8_t> FWindow;
    int64_t FWindowAt = 0;
    size_t FNextWindow = 64; // doubles up to a bound with every refill
};
