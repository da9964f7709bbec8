#pragma once
// What the editing operations and the undo journal need of a document's bytes:
// its size, reads and writes at positions, moving a run, changing the size.
// The working copy (THexDocument) is the one implementation of the control;
// the tests hold a plain in-memory one against it.
#include <cstdint>

class TByteModel {
public:
    virtual ~TByteModel() = default;

    virtual int DataSize() = 0;
    // Lengthens with zero bytes or cuts off the end.
    virtual void SetDataSize(int size) = 0;
    virtual void ReadBuffer(void* buffer, int pos, int count) = 0;
    // Writes inside the document; SetDataSize makes room first.
    virtual void WriteBuffer(const void* buffer, int pos, int count) = 0;
    // Copies count bytes from source to target; the runs may overlap. When it
    // raises, the source run is as it was; bytes of the target run outside
    // the source run may have been overwritten.
    virtual void MoveData(int source, int target, int count) = 0;
    // Takes the room that writes at pos .. pos + count - 1, inside the
    // document, need, so that they cannot fail for want of it. Memory has
    // nothing to take.
    virtual void Reserve(int /*pos*/, int /*count*/) {}

    uint8_t ReadByte(int pos)
    {
        uint8_t b = 0;
        ReadBuffer(&b, pos, 1);
        return b;
    }
    void WriteByte(int pos, uint8_t b) { WriteBuffer(&b, pos, 1); }
};
