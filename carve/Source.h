#pragma once
// The chosen container: opened read-only, never written, read with pread at
// 64-bit positions. Only regular files are accepted, so a pipe or device can
// neither block the open nor feed bytes without end.
#include "ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

class TSource : public TByteReader {
public:
    // Throws TCarveError naming the file and the reason.
    explicit TSource(const std::string& name);
    ~TSource() override;
    TSource(const TSource&) = delete;
    TSource& operator=(const TSource&) = delete;

    const std::string& Name() const { return FName; }
    // The size at opening: every position of the run lies below it.
    int64_t Size() const override { return FSize; }
    // Fills data with the count bytes at offset, all below Size(). A file that
    // has since become shorter is an error, never a short result. A read of
    // a page or more belongs on the file's page grid (PageBuffer.h).
    void Read(int64_t offset, uint8_t* data, size_t count) const override;
    // Asks the kernel to begin reading the count bytes at offset, which are
    // read next: a disk works on them while the last ones are searched.
    void WillNeed(int64_t offset, size_t count) const;
    dev_t Device() const { return FDevice; }
    ino_t Inode() const { return FInode; }

private:
    std::string FName;
    int FFd = -1;
    int64_t FSize = 0;
    dev_t FDevice = 0;
    ino_t FInode = 0;
};
