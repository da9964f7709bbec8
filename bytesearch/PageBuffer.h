#pragma once
// Buffers that file bytes are read into and written from, laid on the
// file's page grid. The kernel copies a read page by page into the caller's
// buffer; on some machines (AMD EPYC, measured) that copy runs four to six
// times slower when it lands off a page boundary, so a buffer from new[] or
// a vector can cost more than the whole search. Every large read and write
// of the engine and of the document of pieces goes through one of these,
// and the places that call the kernel note each transfer, so that a test
// can hold them to it. Standard C++ and POSIX only: the engine and the hex
// editor both link it.
#include <cstddef>
#include <cstdint>
#include <memory>

// The system's page size.
size_t PageSize();

// Memory that begins on a page, with one page more than asked for, so that
// bytes from any file position can be put on the file's page grid (At).
class TPageBuffer {
public:
    TPageBuffer() = default;
    explicit TPageBuffer(size_t size) { Reserve(size); }

    // At least size bytes from any At(); what the buffer held goes, and
    // nothing is zeroed.
    void Reserve(size_t size);
    // Where the byte of file position position goes, so that a read from
    // there is on the page grid: the start plus the position's offset in
    // its page.
    uint8_t* At(int64_t position) const { return FData.get() + (size_t)position % PageSize(); }
    uint8_t* Data() const { return FData.get(); }
    // Bytes from any At() on.
    size_t Size() const { return FSize; }

private:
    struct TFree {
        void operator()(uint8_t* data) const;
    };
    std::unique_ptr<uint8_t[], TFree> FData;
    size_t FSize = 0;
};

// Whether bytes of file position position at data lie on the file's page grid.
bool OnPageGrid(const void* data, int64_t position);

// The kernel copies a transfer of less than a page in one piece, wherever
// it lands: only larger ones are held to the grid.
// A read of count bytes at file position into data.
void NoteRead(const void* data, int64_t position, size_t count);
// A write of count bytes at file position: its copy lands on the file's own
// pages, on the grid when it begins on a page.
void NoteWrite(int64_t position, size_t count);
// The reads and writes so far that were off the grid; tests hold it at 0.
uint64_t TransfersOffGrid();
