/*
 * Serves a front-to-back walk from one sliding window: Bytes refills and moves the window, while
 * Get copies out of it and reads anything before its start straight from the source, leaving the
 * window as it is.
 */
#include "ForwardReader.h"

#include <algorithm>
#include <cstring>

TForwardReader::TForwardReader(const TByteReader& source, int64_t begin, int64_t end)
    : FSource(source), FEnd(end), FStart(begin)
{
}

const uint8_t* TForwardReader::Bytes(int64_t at, size_t count)
{
    if (at < FStart || at + (int64_t)count > FEnd) return nullptr;
    const int64_t held = FStart + (int64_t)FBuffer.size();
    if (at + (int64_t)count <= held) return FBuffer.data() + (at - FStart);
    // Keep what is held from at on, and read on behind it.
    const size_t kept = at < held ? (size_t)(held - at) : 0;
    if (kept > 0) std::memmove(FBuffer.data(), FBuffer.data() + (at - FStart), kept);
    const int64_t from = at + (int64_t)kept;
    // Reads ahead by the window even for a small request: a first call for 12 bytes fetches 256,
    // unless the end is nearer, and the next refill aims for 512.
    const size_t wanted = std::max(count - kept, FWindow);
    const size_t read = (size_t)std::min<int64_t>((int64_t)wanted, FEnd - from);
    FBuffer.resize(kept + read);
    FSource.Read(from, FBuffer.data() + kept, read);
    FStart = at;
    FWindow = std::min(2 * FWindow, LargestWindow);
    return FBuffer.data();
}

bool TForwardReader::Get(int64_t at, uint8_t* data, size_t count)
{
    if (at < 0 || at + (int64_t)count > FEnd) return false;
    if (count == 0) return true;
    if (at < FStart) {
        FSource.Read(at, data, count);
        return true;
    }
    std::memcpy(data, Bytes(at, count), count);
    return true;
}
