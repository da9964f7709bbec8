/*
 * Allocates page-aligned buffers and counts, in one atomic shared by the whole process, the
 * transfers of a page or more that miss the page grid.
 */
#include "PageBuffer.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <unistd.h>

namespace {
std::atomic<uint64_t> OffGrid{0};
} // namespace

size_t PageSize()
{
    static const size_t size = [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? (size_t)page : (size_t)4096;
    }();
    return size;
}

void TPageBuffer::TFree::operator()(uint8_t* data) const
{
    std::free(data);
}

void TPageBuffer::Reserve(size_t size)
{
    if (FData && size <= FSize) return;
    const size_t page = PageSize();
    // Whole pages, plus one for At's offset: with 4096-byte pages, 5000 gives 8192 + 4096 = 12288,
    // and FSize becomes 8192.
    const size_t bytes = (size + page - 1) / page * page + page;
    // Freed first, so that old and new memory are not held together.
    FData.reset();
    void* data = nullptr;
    if (::posix_memalign(&data, page, bytes) != 0) throw std::bad_alloc();
    FData.reset(static_cast<uint8_t*>(data));
    FSize = bytes - page;
}

bool OnPageGrid(const void* data, int64_t position)
{
    return ((uintptr_t)data - (uint64_t)position) % PageSize() == 0;
}

void NoteRead(const void* data, int64_t position, size_t count)
{
    if (count >= PageSize() && !OnPageGrid(data, position)) ++OffGrid;
}

void NoteWrite(int64_t position, size_t count)
{
    if (count >= PageSize() && (uint64_t)position % PageSize() != 0) ++OffGrid;
}

uint64_t TransfersOffGrid()
{
    return OffGrid;
}
