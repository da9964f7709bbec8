#pragma once
// A video's bytes read front to back, for a walk over its packets or chunks:
// through a window that starts small (a bogus candidate breaks within its
// first bytes) and doubles up to a bound, so that each byte is read once and
// memory stays small for a video of any length.
#include "ByteReader.h"

#include <cstdint>
#include <vector>

class TForwardReader {
public:
    // Reads within [begin, end), end at most the source's size.
    TForwardReader(const TByteReader& source, int64_t begin, int64_t end);
    // The count bytes at at, or nullptr when they pass the end. at may skip
    // ahead but never go back before an earlier call's at; the pointer holds
    // until the next call.
    const uint8_t* Bytes(int64_t at, size_t count);
    // Copies the count bytes at at to data; false, copying nothing, when
    // they pass the end. at may go back: bytes behind the window are read
    // from the source.
    bool Get(int64_t at, uint8_t* data, size_t count);
    int64_t End() const { return FEnd; }

private:
    static constexpr size_t FirstWindow = 256;
    static constexpr size_t LargestWindow = 256 * 1024;
    const TByteReader& FSource;
    int64_t FEnd;
    std::vector<uint8_t> FBuffer; // the bytes from FStart
    int64_t FStart;
    size_t FWindow = FirstWindow;
};
