#pragma once
// The one 64 KiB read window that drawing and search read a document
// through, so that painting a screen costs one read, not one per cell.
#include "ByteModel.h"
#include "PageBuffer.h"

#include <cstddef>

class TReadWindow {
public:
    static constexpr int Size = 65536;

    TReadWindow() : FBuffer(Size) {}

    // Whether the window holds pos and the lineLength - 1 bytes after it.
    bool Holds(int64_t pos, int lineLength) const
    {
        return FStart != -1 && FStart <= pos && pos + lineLength <= FStart + Size;
    }
    // Fills the window from start on, whole; bytes past the document's end are whatever the model gives.
    void LoadAt(TByteModel& bytes, int64_t start)
    {
        // On the page grid of a file the model reads from, when it is one.
        FBytes = FBuffer.At(start);
        bytes.ReadBuffer(FBytes, start, Size);
        FStart = start;
    }
    // Half a window before the position, so a reader can move both ways.
    void LoadAround(TByteModel& bytes, int64_t pos) { LoadAt(bytes, pos > Size / 2 ? pos - Size / 2 : 0); }
    uint8_t Byte(int64_t pos) const { return FBytes[(size_t)(pos - FStart)]; }
    void Patch(int64_t pos, uint8_t b) { FBytes[(size_t)(pos - FStart)] = b; }
    const uint8_t* Data() const { return FBytes; }
    int64_t Start() const { return FStart; }
    void Drop() { FStart = -1; }

private:
    TPageBuffer FBuffer;
    uint8_t* FBytes = FBuffer.Data(); // the window's first byte
    int64_t FStart = -1;
};
