#include "Classes.h"

#include <cstring>

int TMemoryStream::Read(void* buf, int count)
{
    int64_t n = Size() - FPos;
    if (n > count) n = count;
    if (n <= 0) return 0;
    std::memcpy(buf, FData.data() + FPos, (size_t)n);
    FPos += n;
    return (int)n;
}

int TMemoryStream::Write(const void* buf, int count)
{
    if (count <= 0) return 0;
    if (FPos + count > Size()) FData.resize((size_t)(FPos + count));
    std::memcpy(FData.data() + FPos, buf, (size_t)count);
    FPos += count;
    return count;
}
