#pragma once
// What the editing operations and the undo journal need of a document's bytes:
// its size, reads and writes at positions, moving a run, changing the size.
// Positions are 64-bit. The working copy (THexDocument) and the document of
// pieces over a file (TPieceDocument) implement it; the tests hold a plain
// in-memory one against both.
#include <cstdint>

class TByteModel {
public:
    virtual ~TByteModel() = default;

    virtual int64_t DataSize() = 0;
    // Lengthens with zero bytes or cuts off the end.
    virtual void SetDataSize(int64_t size) = 0;
    virtual void ReadBuffer(void* buffer, int64_t pos, int64_t count) = 0;
    // Writes inside the document; SetDataSize makes room first.
    virtual void WriteBuffer(const void* buffer, int64_t pos, int64_t count) = 0;
    // Copies count bytes from source to target; the runs may overlap. When it
    // raises, the source run is as it was; bytes of the target run outside
    // the source run may have been overwritten.
    virtual void MoveData(int64_t source, int64_t target, int64_t count) = 0;
    // Takes the room that writes at pos .. pos + count - 1, inside the
    // document, need, so that they cannot fail for want of it. Memory has
    // nothing to take.
    virtual void Reserve(int64_t /*pos*/, int64_t /*count*/) {}

    uint8_t ReadByte(int64_t pos)
    {
        uint8_t b = 0;
        ReadBuffer(&b, pos, 1);
        return b;
    }
    void WriteByte(int64_t pos, uint8_t b) { WriteBuffer(&b, pos, 1); }
};
