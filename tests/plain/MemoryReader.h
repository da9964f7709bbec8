#pragma once
// Bytes in memory, as the viewer's document offers them to a header check;
// a read outside them throws, so a check that strays fails its test.
#include "ByteReader.h"

#include <cstring>
#include <stdexcept>
#include <vector>

class TMemoryReader : public TByteReader {
public:
    explicit TMemoryReader(std::vector<uint8_t> data) : FData(std::move(data)) {}
    int64_t Size() const override { return (int64_t)FData.size(); }
    void Read(int64_t offset, uint8_t* data, size_t count) const override
    {
        if (offset < 0 || offset + (int64_t)count > Size()) throw std::out_of_range("read beyond the end");
        if (count > 0) std::memcpy(data, FData.data() + offset, count); // a read of nothing may come with no buffer
    }

private:
    std::vector<uint8_t> FData;
};
