/*
 * Wraps POSIX descriptors for reading, writing, locking and copying files. TReadFile and
 * TUntypedFile throw an in/out error when a call fails, whereas TFileStream's Read and Write
 * return a short count. TFileStream keeps its own position and passes it to each read or write,
 * while TUntypedFile relies on the descriptor's offset. CopyFileData does the bulk copying for
 * streams, working run by run so that holes in the source need not be read.
 */
#include "Files.h"

#include "Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

namespace {
// Reads errno at once, so no call that could change it may come between the failure and this one.
[[noreturn]] void Fail() { throw EInOutError(InOutCodeFromErrno(errno)); }
}

TUntypedFile::~TUntypedFile()
{
    if (FFd >= 0) ::close(FFd);
}

const char* FileTypeName(unsigned mode)
{
    if (S_ISDIR(mode)) return "ein Ordner";
    if (S_ISFIFO(mode)) return "eine Pipe";
    if (S_ISSOCK(mode)) return "ein Socket";
    return "ein Gerät";
}

// TReadFile reports a folder with the plain code 5, so the name is examined again here to give the
// more exact text for a folder.
std::string ReadFailureReason(const std::string& fileName, const EInOutError& error)
{
    struct stat st;
    const bool folder = ::stat(fileName.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return folder ? ENotRegularFile(FileTypeName(S_IFDIR)).Message : error.Message;
}

TReadFile::TReadFile(const std::string& name)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a pipe; the type check
    // below then rejects it.
    FFd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (FFd < 0) Fail();
    struct stat st;
    if (::fstat(FFd, &st) != 0) {
        // Saved because close may overwrite errno.
        const int err = errno;
        ::close(FFd);
        throw EInOutError(InOutCodeFromErrno(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(FFd);
        if (S_ISDIR(st.st_mode)) throw EInOutError(5);
        throw ENotRegularFile(FileTypeName(st.st_mode));
    }
    FSize = (int64_t)st.st_size;
}

TReadFile::~TReadFile()
{
    ::close(FFd);
}

void TUntypedFile::Reset(const std::string& name)
{
    if (FFd >= 0) Close();
    TReadFile file(name);
    // The local TReadFile closes its descriptor on leaving this method; the duplicate keeps the
    // file open. As any previous file was closed first, a failed open leaves none open.
    FFd = ::dup(file.Handle());
    if (FFd < 0) Fail();
}

void TUntypedFile::Rewrite(const std::string& name)
{
    if (FFd >= 0) Close();
    // Removing the entry first and then creating exclusively without
    // following links means a link at the name, symbolic or hard, can never
    // lead the writes to another file.
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) Fail();
    FFd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (FFd < 0) Fail();
}

void TUntypedFile::Seek(int64_t pos)
{
    if (FFd < 0) throw EInOutError(103);
    if (::lseek(FFd, pos, SEEK_SET) < 0) Fail();
}

int TUntypedFile::BlockRead(void* buf, int count)
{
    if (FFd < 0) throw EInOutError(103);
    int done = 0;
    // A read may deliver fewer bytes than asked, so it is repeated until the count is reached or 0
    // marks the end of the file. A result below count therefore means the end was met.
    while (done < count) {
        ssize_t n = ::read(FFd, static_cast<char*>(buf) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail();
        }
        if (n == 0) break;
        done += (int)n;
    }
    return done;
}

void TUntypedFile::BlockWrite(const void* buf, int count)
{
    if (FFd < 0) throw EInOutError(103);
    int done = 0;
    while (done < count) {
        ssize_t n = ::write(FFd, static_cast<const char*>(buf) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail();
        }
        done += (int)n;
    }
}

void TUntypedFile::Close()
{
    if (FFd < 0) throw EInOutError(103);
    int fd = FFd;
    // Cleared before closing, so that after a failed close the destructor does not close the same
    // number again, which may by then belong to another file.
    FFd = -1;
    if (::close(fd) != 0) Fail();
}

// The open file's status; code 103 when it is not open.
struct stat TUntypedFile::Status() const
{
    struct stat st;
    if (FFd < 0) throw EInOutError(103);
    if (::fstat(FFd, &st) != 0) Fail();
    return st;
}

int64_t TUntypedFile::Size() const
{
    return Status().st_size;
}

TFileId TUntypedFile::Id() const
{
    const struct stat st = Status();
    return {(uint64_t)st.st_dev, (uint64_t)st.st_ino};
}

TFileStream::TFileStream(const std::string& name)
{
    // Created exclusively and never through a link: the temporary folder is shared.
    FFd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The lock is taken without waiting and lasts as long as the open file. If it is refused,
    // errno is carried past close so that the exception names the lock's failure.
    if (FFd >= 0 && ::flock(FFd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(FFd);
        FFd = -1;
        errno = err;
    }
    if (FFd < 0) throw EFCreateError("Datei " + name + " kann nicht erstellt werden. " + std::strerror(errno));
}

TFileStream::~TFileStream()
{
    ::close(FFd);
}

int64_t TFileStream::Seek(int64_t pos)
{
    FPos = pos;
    return FPos;
}

int TFileStream::Read(void* buf, int count)
{
    if (count <= 0) return 0;
    int done = 0;
    while (done < count) {
        // Positioned access leaves the descriptor's offset alone, so FPos stays right even after a
        // copy has moved that offset.
        ssize_t n = ::pread(FFd, static_cast<char*>(buf) + done, count - done, FPos + done);
        if (n < 0 && errno == EINTR) continue;
        // An error ends the loop just like the end of the file; the bytes already read still count
        // and advance the position.
        if (n <= 0) break;
        done += (int)n;
    }
    FPos += done;
    return done;
}

int TFileStream::Write(const void* buf, int count)
{
    if (count <= 0) return 0;
    int done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(FFd, static_cast<const char*>(buf) + done, count - done, FPos + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += (int)n;
    }
    FPos += done;
    return done;
}

int64_t TFileStream::Size() const
{
    struct stat st;
    return ::fstat(FFd, &st) == 0 ? (int64_t)st.st_size : 0;
}

namespace {
// Copies up to count bytes from in at *from to out at the same offset, and
// advances *from; returns the bytes copied, 0 at the end of the source.
int64_t CopyRun(int in, int out, int64_t* from, int64_t count)
{
    for (;;) {
        // copy_file_range lets the kernel move the bytes (or share extents).
        loff_t inOff = *from, outOff = *from;
        ssize_t n = ::copy_file_range(in, &inOff, out, &outOff, (size_t)count, 0);
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            // Fall back to sendfile on file systems without copy_file_range.
            off_t offset = *from;
            // sendfile writes at the current offset of out, unlike the call above, so that offset
            // must be set first.
            if (::lseek(out, *from, SEEK_SET) < 0) return -1;
            n = ::sendfile(out, in, &offset, (size_t)count);
        }
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) *from += n;
        return n;
    }
}
} // namespace

void ReserveFileSpace(int fd, int64_t pos, int64_t count)
{
    if (count <= 0) return;
    int rc;
    do rc = ::fallocate(fd, 0, pos, count);
    while (rc != 0 && errno == EINTR);
    // A file system that cannot reserve space is accepted, and later writes may then still run out
    // of room. Where it works, the file also grows to pos + count if it was shorter.
    if (rc != 0 && errno != EOPNOTSUPP && errno != ENOSYS) Fail();
}

void TFileStream::CopyFrom(const TReadFile& source, const TCopyProgress& progress)
{
    CopyFileData(source.Handle(), source.Size(), FFd, progress);
}

namespace {
// Writes zeros at from .. to - 1 of the open file out.
void WriteZeros(int out, int64_t from, int64_t to)
{
    static const char zeros[65536] = {};
    while (from < to) {
        const ssize_t n = ::pwrite(out, zeros, (size_t)std::min<int64_t>(sizeof zeros, to - from), from);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail();
        from += n;
    }
}
} // namespace

// Alternates between finding the next data and the hole after it. With 3 MiB whose middle MiB is a
// hole, the first pass copies 0 to 1 MiB and the second finds data at 2 MiB and copies to the end.
// The middle is skipped, or zeroed when overwriting.
void CopyFileData(int in, int64_t size, int out, const TCopyProgress& progress, bool overwrite)
{
    constexpr int64_t Chunk = 16 << 20; // small enough for a lively progress bar
    const int64_t total = size;
    int64_t pos = 0;
    while (pos < size) {
        // Holes stay holes: only the runs of data are copied.
        int64_t data = ::lseek(in, pos, SEEK_DATA);
        // ENXIO means no data follows, so the rest is one hole. After any other error the rest is
        // treated as data, which copies correctly even where holes cannot be queried.
        if (data < 0) data = errno == ENXIO ? size : pos;
        data = std::min(data, size);
        // The target's old bytes would otherwise show through where the source has a hole.
        if (overwrite) WriteZeros(out, pos, data);
        if (data == size) break;
        int64_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0 || hole > size) hole = size;
        pos = data;
        // A run is copied in steps of at most 16 MiB, so one of 40 MiB reports progress at least
        // three times.
        while (pos < hole) {
            const int64_t n = CopyRun(in, out, &pos, std::min(Chunk, hole - pos));
            if (n < 0) Fail();
            // Lowering both limits ends both loops, and the truncation below then cuts the target
            // to what was really copied. Progress keeps measuring against the original total.
            if (n == 0) hole = size = pos; // the source ended early
            if (progress) progress(pos, total);
        }
    }
    // Also lengthens the target when the source ends in a hole, for which nothing was written.
    if (::ftruncate(out, size) != 0) Fail();
}

TFileId TFileStream::Id() const
{
    struct stat st;
    if (::fstat(FFd, &st) != 0) return {};
    return {(uint64_t)st.st_dev, (uint64_t)st.st_ino};
}

void TFileStream::SetSize(int64_t size)
{
    if (::ftruncate(FFd, size) != 0) throw EInOutError(InOutCodeFromErrno(errno));
    if (FPos > size) FPos = size;
}

bool FileExists(const std::string& name)
{
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& name)
{
    // lstat looks at the entry itself, so a link whose target is gone exists here but not for
    // FileExists. FileIdOf likewise identifies the link, not its target.
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0;
}

TFileId FileIdOf(const std::string& name)
{
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0) return {};
    return {(uint64_t)st.st_dev, (uint64_t)st.st_ino};
}

bool DeleteFile(const std::string& name)
{
    return ::unlink(name.c_str()) == 0;
}

int64_t FileSizeOf(const std::string& name)
{
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 ? (int64_t)st.st_size : -1;
}

std::string ExtractFilePath(const std::string& name)
{
    auto slash = name.find_last_of('/');
    // The slash is kept so that a file name can be appended directly: "/a/b.txt" gives "/a/", and
    // "b.txt" gives an empty string.
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string GetTempPath()
{
    std::string path = QDir::tempPath().toStdString();
    if (path.empty()) path = "/tmp";
    if (path.back() != '/') path += '/';
    return path;
}

uint32_t GetTickCount()
{
    using namespace std::chrono;
    // The cast wraps to 0 after about 49.7 days; unsigned subtraction of two counts still gives
    // the right interval across one wrap.
    return (uint32_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
