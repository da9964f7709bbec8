#pragma once
// File services: untyped files with in/out checking (the extraction's file
// routines), the exclusively locked file stream of the working copy, and the
// few file-system calls the control makes.
#include <cstdint>
#include <string>

// An untyped file with record size 1. Every step raises EInOutError on failure;
// the destructor closes a file still open, so no error path leaks it.
class TUntypedFile {
public:
    TUntypedFile() = default;
    ~TUntypedFile();
    TUntypedFile(const TUntypedFile&) = delete;
    TUntypedFile& operator=(const TUntypedFile&) = delete;

    void Reset(const std::string& name);   // open an existing file for reading only
    void Rewrite(const std::string& name); // create or empty a file for writing
    void Seek(int64_t pos);
    int BlockRead(void* buf, int count);   // returns the bytes read; short at the end
    void BlockWrite(const void* buf, int count);
    void Close();
    bool IsOpen() const { return FFd >= 0; }

private:
    int FFd = -1;
};

// Read/write stream on one file, locked for exclusive use while open: stands
// for a file opened without sharing. fmCreate makes a new file exclusively,
// readable by its owner only; no mode follows a link. Reads and writes
// report the count done.
class TFileStream {
public:
    enum Mode { fmOpenReadWrite, fmCreate };
    TFileStream(const std::string& name, Mode mode); // EFOpenError / EFCreateError
    ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Seek(int64_t pos);
    int Read(void* buf, int count);
    int Write(const void* buf, int count);
    int64_t Size() const;
    void SetSize(int64_t size);
    int64_t Position() const { return FPos; }

private:
    int FFd = -1;
    int64_t FPos = 0;
};

bool FileExists(const std::string& name);
// Whether anything, a dangling link included, stands under the name.
bool PathExists(const std::string& name);
bool DeleteFile(const std::string& name);
// Identity of whatever stands under a name (links not followed); zero when nothing does.
struct TFileId {
    uint64_t Device = 0, Inode = 0;
    bool operator==(const TFileId& o) const { return Device == o.Device && Inode == o.Inode; }
};
TFileId FileIdOf(const std::string& name);
// Size of a file in bytes, or -1 when it cannot be read.
int64_t FileSizeOf(const std::string& name);
// Copies a whole file into a new file created exclusively (owner-only, no
// links followed); false on failure, also when the target exists.
bool CopyFile(const std::string& source, const std::string& target);
// Clears read-only and similar attributes: makes the file readable and writable by its owner.
bool ClearFileAttributes(const std::string& name);
// The folder part of a path including the trailing separator.
std::string ExtractFilePath(const std::string& name);
// The system's temporary folder, ending in a separator.
std::string GetTempPath();
// Milliseconds since an arbitrary start, wrapping at 32 bits.
uint32_t GetTickCount();
