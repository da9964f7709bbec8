#pragma once
// Random access to the bytes a video is checked in: the container on disk,
// or a document being edited in the viewer.
#include <cstddef>
#include <cstdint>

class TByteReader {
public:
    virtual ~TByteReader() = default;
    virtual int64_t Size() const = 0;
    // Fills data with the count bytes at offset, all below Size(); throws
    // when they cannot be read, never returns fewer.
    virtual void Read(int64_t offset, uint8_t* data, size_t count) const = 0;
};
