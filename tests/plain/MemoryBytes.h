#pragma once
// The plainest byte model there is: a vector. The reference the working copy
// is held against.
#include "ByteModel.h"

#include <cstring>
#include <vector>

class TMemoryBytes : public TByteModel {
public:
    std::vector<uint8_t> Bytes;

    int DataSize() override { return (int)Bytes.size(); }
    void SetDataSize(int size) override { Bytes.resize((size_t)size); }
    void ReadBuffer(void* buffer, int pos, int count) override { std::memcpy(buffer, &Bytes[pos], (size_t)count); }
    void WriteBuffer(const void* buffer, int pos, int count) override
    {
        std::memcpy(&Bytes[pos], buffer, (size_t)count);
    }
    void MoveData(int source, int target, int count) override
    {
        std::memmove(&Bytes[target], &Bytes[source], (size_t)count);
    }
};
