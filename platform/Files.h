#pragma once
// File services: untyped files with in/out checking (the extraction's file
// routines), the exclusively locked file stream of the working copy, and the
// few file-system calls the control makes.
#include <cstdint>
#include <functional>
#include <string>

class EInOutError;

// An existing regular file opened for reading only: the one way this program
// opens a file it reads. The open never blocks (a pipe with no writer would
// wait for one forever), and the type is checked on the open descriptor, so
// nothing can be put under the name between check and use. A pipe, socket or
// device raises ENotRegularFile, a folder EInOutError 5, any other failure the
// EInOutError of its errno.
class TReadFile {
public:
    explicit TReadFile(const std::string& name);
    ~TReadFile();
    TReadFile(const TReadFile&) = delete;
    TReadFile& operator=(const TReadFile&) = delete;

    int Handle() const { return FFd; }
    int64_t Size() const { return FSize; }

private:
    int FFd = -1;
    int64_t FSize = 0;
};

// What a file that is not a regular one is, in words: "ein Ordner", "eine Pipe" ...
const char* FileTypeName(unsigned mode);

// Why fileName could not be opened for reading, as the user reads it: the
// file layer reports a folder as a plain access error, which is named here
// for what it is.
std::string ReadFailureReason(const std::string& fileName, const EInOutError& error);

// Progress of a long copy: bytes done of the total. It may raise to cancel.
using TCopyProgress = std::function<void(int64_t done, int64_t total)>;

// Takes the disk space for pos .. pos + count - 1 of the open file, so that
// writing there cannot fail for want of room; the file grows when the run
// reaches past its end. A file system that cannot reserve leaves it to the
// writes. Raises EInOutError, a file-size limit included.
void ReserveFileSpace(int fd, int64_t pos, int64_t count);

// Makes the open file out a copy of the first size bytes of the open file in,
// letting the kernel move the bytes where it can. The holes of in stay holes
// in a new, empty out; over old bytes (overwrite) they are written as zeros.
// Raises EInOutError, a file-size limit included.
void CopyFileData(int in, int64_t size, int out, const TCopyProgress& progress, bool overwrite = false);

struct TFileId;
struct stat;

// An untyped file with record size 1. Every step raises EInOutError on failure;
// the destructor closes a file still open, so no error path leaks it.
class TUntypedFile {
public:
    TUntypedFile() = default;
    ~TUntypedFile();
    TUntypedFile(const TUntypedFile&) = delete;
    TUntypedFile& operator=(const TUntypedFile&) = delete;

    void Reset(const std::string& name);   // open an existing file for reading only
    // Creates a new, empty file for writing in place of whatever stands
    // under the name: a link there is replaced, never written through.
    void Rewrite(const std::string& name);
    void Seek(int64_t pos);
    int BlockRead(void* buf, int count);   // returns the bytes read; short at the end
    void BlockWrite(const void* buf, int count);
    void Close();
    int64_t Size() const;
    TFileId Id() const;

private:
    struct stat Status() const;

    int FFd = -1;
};

// Identity of a file: device and inode.
struct TFileId {
    uint64_t Device = 0, Inode = 0;
    bool operator==(const TFileId& o) const { return Device == o.Device && Inode == o.Inode; }
};
// Read/write stream on one file, locked for exclusive use while open: stands
// for a file opened without sharing. It makes a new file exclusively,
// readable by its owner only, and never through a link. Reads and writes
// report the count done.
class TFileStream {
public:
    explicit TFileStream(const std::string& name); // raises EFCreateError
    ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Seek(int64_t pos);
    int Read(void* buf, int count);
    int Write(const void* buf, int count);
    int64_t Size() const;
    void SetSize(int64_t size);
    void Reserve(int64_t pos, int64_t count) { ReserveFileSpace(FFd, pos, count); }
    int64_t Position() const { return FPos; }
    // Appends the whole contents of an open file, reporting progress after
    // each chunk; raises EInOutError when it cannot be read or written.
    void CopyFrom(const TReadFile& source, const TCopyProgress& progress);
    TFileId Id() const;
    int Handle() const { return FFd; }

private:
    int FFd = -1;
    int64_t FPos = 0;
};

bool FileExists(const std::string& name);
// Whether anything, a dangling link included, stands under the name.
bool PathExists(const std::string& name);
bool DeleteFile(const std::string& name);
// Identity of what stands under a name now (links not followed); zero when nothing does.
TFileId FileIdOf(const std::string& name);
// Size of a file in bytes, or -1 when it cannot be read.
int64_t FileSizeOf(const std::string& name);
// The folder part of a path including the trailing separator.
std::string ExtractFilePath(const std::string& name);
// The system's temporary folder, ending in a separator.
std::string GetTempPath();
// Milliseconds since an arbitrary start, wrapping at 32 bits.
uint32_t GetTickCount();
