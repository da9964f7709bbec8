// What this machine punishes when the kernel copies a file's bytes: reads of
// 64 KiB to 4 MiB over a file in the page cache, into a buffer on the page
// grid and one byte off it, from a position on a page and one byte off it;
// writes from a buffer on a page and one byte off; and a read followed by
// the engine's search of the same bytes, which shows the window size where
// the bytes fall out of the core's cache before the search reaches them.
//
//   bench_pagegrid FILE OUT [RUNS=5]
//
// FILE is read whole for each figure; OUT is written with as many bytes, and
// removed. Prints milliseconds (median of RUNS) per figure and size.
#include "ByteSearch.h"
#include "PageBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
double MedianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Reads the file from first on in chunks of size into buffer + shift.
void ReadAll(int fd, int64_t fileSize, int64_t first, uint8_t* buffer, size_t size, bool search)
{
    static const uint8_t signature[] = {'B', 'I', 'K'};
    for (int64_t at = first; at < fileSize;) {
        const ssize_t n = ::pread(fd, buffer, (size_t)std::min<int64_t>((int64_t)size, fileSize - at), at);
        if (n <= 0) std::exit(1);
        if (search && FirstOccurrence(buffer, (size_t)n, signature, sizeof signature) == -2) std::exit(1);
        at += n;
    }
}

void WriteAll(const char* path, int64_t fileSize, const uint8_t* buffer, size_t size)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (int64_t at = 0; at < fileSize; at += (int64_t)size)
        if (::write(fd, buffer, (size_t)std::min<int64_t>((int64_t)size, fileSize - at)) <= 0) std::exit(1);
    ::close(fd);
    ::unlink(path);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_pagegrid FILE OUT [RUNS=5]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    const int fd = ::open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) return 1;
    const int64_t fileSize = st.st_size;
    std::printf("%-8s %9s %9s %9s %9s %9s %9s %9s\n", "size", "read", "buf+1", "both+1", "file+1", "search",
                "write", "wbuf+1");
    for (size_t size = 64 << 10; size <= (4u << 20); size *= 2) {
        const TPageBuffer buffer(size + 1);
        uint8_t* const page = buffer.Data();
        const auto read = [&](int64_t first, uint8_t* to, bool search) {
            return MedianMs(runs, [&] { ReadAll(fd, fileSize, first, to, size, search); });
        };
        const auto write = [&](const uint8_t* from) {
            return MedianMs(runs, [&] { WriteAll(argv[2], fileSize, from, size); });
        };
        std::printf("%5zu KiB %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f\n", size >> 10, read(0, page, false),
                    read(0, page + 1, false), read(1, page + 1, false), read(1, page, false), read(0, page, true),
                    write(page), write(page + 1));
        std::fflush(stdout);
    }
    return 0;
}
