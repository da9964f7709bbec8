#include "ForwardReader.h"

#include <algorithm>

const uint8_t* TForwardReader::At(int64_t offset, size_t count)
{
    if (offset < 0 || offset > FLimit || (int64_t)count > FLimit - offset) return nullptr;
    const int64_t bufferEnd = FFrom + (int64_t)FBuffer.size();
    if (offset >= FFrom && offset + (int64_t)count <= bufferEnd) return FBuffer.data() + (offset - FFrom);
    const bool onwards = offset >= FFrom && offset <= bufferEnd;
    FWindow = onwards ? std::min(2 * FWindow, LargestWindow) : FirstWindow;
    const size_t size = (size_t)std::min<int64_t>(std::max(count, FWindow), FLimit - offset);
    FBuffer.resize(size);
    FFrom = offset;
    FSource.Read(offset, FBuffer.data(), size);
    return FBuffer.data();
}
