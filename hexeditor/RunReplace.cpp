#include "RunReplace.h"

#include <algorithm>
#include <vector>

namespace {
constexpr int CopyChunk = 1 << 20; // new bytes passed per step
}

void ReplaceRun(TByteModel& bytes, int pos, int oldCount, int newCount, const TRunSource& source)
{
    const int size = bytes.DataSize();
    const int tail = size - pos - oldCount;
    // The document grows before its tail moves up, and shrinks after it moved down.
    if (newCount > oldCount) bytes.SetDataSize(size + (newCount - oldCount));
    bytes.MoveData(pos + oldCount, pos + newCount, tail);
    if (newCount < oldCount) bytes.SetDataSize(size - (oldCount - newCount));

    std::vector<uint8_t> buffer((size_t)std::min(newCount, CopyChunk));
    for (int done = 0; done < newCount;) {
        const int n = std::min(newCount - done, CopyChunk);
        source(buffer.data(), done, n);
        bytes.WriteBuffer(buffer.data(), pos + done, n);
        done += n;
    }
}
