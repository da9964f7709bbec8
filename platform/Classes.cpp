/*
 * Moves bytes through a memory stream at its position, with reads stopping at the end and writes
 * extending it, and searches a bit set by 64-bit words.
 */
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

void TBits::SetSize(int size)
{
    FSize = size < 0 ? 0 : size;
    FWords.resize(((size_t)FSize + 63) / 64);
    // Clears bits past the size, so NextSet cannot find them and growth exposes none: size 70
    // keeps 6 bits of the second word.
    if (FSize % 64 != 0) FWords.back() &= (uint64_t(1) << (FSize % 64)) - 1;
}

int TBits::NextSet(int from) const
{
    if (from < 0) from = 0;
    if (from >= FSize) return -1;
    size_t w = (size_t)from / 64;
    uint64_t word = FWords[w] & (~uint64_t(0) << (from % 64));
    while (word == 0) {
        if (++w == FWords.size()) return -1;
        word = FWords[w];
    }
    return (int)(w * 64 + (size_t)__builtin_ctzll(word));
}
