#pragma once
// The plainest byte model there is: a vector. The reference the working copy
// and the document of pieces are held against.
#include "ByteModel.h"

#include <cstring>
#include <vector>

class TMemoryBytes : public TByteModel {
public:
    std::vector<uint8_t> Bytes;

    int64_t DataSize() override { return (int64_t)Bytes.size(); }
    void SetDataSize(int64_t size) override { Bytes.resize((size_t)size); }
    void ReadBuffer(void* buffer, int64_t pos, int64_t count) override
    {
        std::memcpy(buffer, &Bytes[(size_t)pos], (size_t)count);
    }
    void WriteBuffer(const void* buffer, int64_t pos, int64_t count) override
    {
        std::memcpy(&Bytes[(size_t)pos], buffer, (size_t)count);
    }
    void MoveData(int64_t source, int64_t target, int64_t count) override
    {
        std::memmove(&Bytes[(size_t)target], &Bytes[(size_t)source], (size_t)count);
    }
};
