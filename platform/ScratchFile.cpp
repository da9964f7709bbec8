/*
 * Holds one open file from constructor to destructor. Bytes move at positions the caller gives, so
 * no call depends on where the last one ended. Write and Read repeat short transfers until count
 * is reached.
 */
#include "ScratchFile.h"

#include "Exceptions.h"
#include "Files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
[[noreturn]] void Fail(int err) { throw SaveErrorFromErrno(err); }
} // namespace

TScratchFile::TScratchFile()
{
    const std::string folder = GetTempPath();
    FFd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (FFd >= 0) return;
    // File systems without nameless files: make one and remove its name at once.
    std::string name = folder + "scratch-XXXXXX";
    // mkostemp puts the real name into name, which unlink then needs.
    FFd = ::mkostemp(&name[0], O_CLOEXEC);
    if (FFd < 0) Fail(errno);
    ::unlink(name.c_str());
}

TScratchFile::~TScratchFile()
{
    ::close(FFd);
}

void TScratchFile::Write(int64_t at, const void* buffer, int count)
{
    for (int done = 0; done < count;) {
        const ssize_t n = ::pwrite(FFd, static_cast<const char*>(buffer) + done, count - done, at + done);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes written sets no errno, so it counts as a full disk.
        if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
        done += (int)n;
    }
}

void TScratchFile::Read(int64_t at, void* buffer, int count) const
{
    for (int done = 0; done < count;) {
        const ssize_t n = ::pread(FFd, static_cast<char*>(buffer) + done, count - done, at + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(errno);
        // The file ended early: 10 bytes asked at 95 of 100 give 5, then 0.
        if (n == 0) throw EInOutError(100);
        done += (int)n;
    }
}

void TScratchFile::SetSize(int64_t size)
{
    if (::ftruncate(FFd, size) != 0) Fail(errno);
}

void TScratchFile::Reserve(int64_t at, int count)
{
    ReserveFileSpace(FFd, at, count);
}
