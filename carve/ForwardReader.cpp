#include "ForwardReader.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t LargestWindow = 256 * 1024;
}

bool TForwardReader::Get(int64_t offset, uint8_t* data, size_t count)
{
    if (offset < 0 || offset > FSource.Size() || (int64_t)count > FSource.Size() - offset) return false;
    const bool inside = offset >= FWindowAt && offset + (int64_t)count <= FWindowAt + (int64_t)FWindow.size();
    if (!inside) {
        if (count > LargestWindow) {
            FSource.Read(offset, data, count);
            return true;
        }
        const size_t size = (size_t)std::min<int64_t>(std::max(FNextWindow, count), FSource.Size() - offset);
        FWindow.resize(size);
        FSource.Read(offset, FWindow.data(), size);
        FWindowAt = offset;
        FNextWindow = std::min(2 * FNextWindow, LargestWindow);
    }
    std::memcpy(data, FWindow.data() + (offset - FWindowAt), count);
    return true;
}
