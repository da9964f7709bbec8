#include "RunReplace.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr int CopyChunk = 1 << 20; // bytes of a run passed per step

void WriteRun(TByteModel& bytes, int64_t pos, int64_t count, const TRunSource& source)
{
    std::vector<uint8_t> buffer((size_t)std::min<int64_t>(count, CopyChunk));
    for (int64_t done = 0; done < count;) {
        const int n = (int)std::min<int64_t>(count - done, CopyChunk);
        source(buffer.data(), done, n);
        bytes.WriteBuffer(buffer.data(), pos + done, n);
        done += n;
    }
}
} // namespace

TRunSource RunFrom(const uint8_t* data)
{
    return [data](uint8_t* buffer, int64_t offset, int count) { std::memcpy(buffer, data + offset, (size_t)count); };
}

void ReplaceRun(TByteModel& bytes, int64_t pos, int64_t oldCount, int64_t newCount, const TRunSource& newBytes,
                const TRunSource& oldBytes)
{
    const int64_t size = bytes.DataSize();
    const int64_t tail = size - pos - oldCount;
    const int64_t newSize = size - oldCount + newCount;
    // What the steps below have done, so that a failure can be taken back.
    bool runTouched = false, tailMoved = false;
    try {
        // The document grows before its tail moves up, and shrinks after it moved down.
        if (newSize > size) bytes.SetDataSize(newSize);
        // Everything written from pos on: the new run, and the tail when it moves.
        bytes.Reserve(pos, newCount == oldCount ? newCount : newSize - pos);
        runTouched = newCount < oldCount; // a tail moving down writes over the old run
        bytes.MoveData(pos + oldCount, pos + newCount, tail);
        tailMoved = runTouched = true;
        WriteRun(bytes, pos, newCount, newBytes);
        if (newSize < size) bytes.SetDataSize(newSize);
    } catch (...) {
        // A move that failed has put its source back itself.
        if (tailMoved) bytes.MoveData(pos + newCount, pos + oldCount, tail);
        if (runTouched) WriteRun(bytes, pos, oldCount, oldBytes);
        if (newSize > size) bytes.SetDataSize(size);
        throw;
    }
}
