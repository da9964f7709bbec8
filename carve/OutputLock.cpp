#include "OutputLock.h"

#include "CarveError.h"
#include "TrackWriter.h"
#include "VideoFormat.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// The number of a Track file's name, or 0 when it is none.
int TrackNumber(const char* name)
{
    if (std::strncmp(name, "Track", 5) != 0) return 0;
    const char* digits = name + 5;
    const char* end = digits;
    int64_t number = 0;
    for (; *end >= '0' && *end <= '9'; ++end) {
        number = 10 * number + (*end - '0');
        if (number > INT_MAX) return 0; // no call numbers that far
    }
    if (end - digits < 3) return 0;
    for (const TVideoFormat* format : ExactFormats())
        if (std::strcmp(end, format->Extension()) == 0) return (int)number;
    return 0;
}

[[noreturn]] void LockFailed(const std::string& folder, int fd, int err)
{
    if (fd >= 0) ::close(fd);
    throw TCarveError("Ausgabeordner kann nicht gesperrt werden: " + folder + " (" + SystemErrorText(err) + ")");
}

int OpenFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) LockFailed(folder, fd, errno);
    return fd;
}

// False while another process holds the lock.
bool TryLock(const std::string& folder, int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) LockFailed(folder, fd, errno);
    return false;
}
} // namespace

TOutputLock::TOutputLock(const std::string& folder, const std::function<void()>& waiting,
                         const std::function<int()>& stopSignal)
    : FFolder(folder), FFd(OpenFolder(folder))
{
    if (TryLock(folder, FFd)) {
        RemoveLeftovers();
        return;
    }
    if (waiting) waiting();
    // A signal ends a waiting flock with EINTR; one that came just before is
    // seen by the check.
    for (;;) {
        if (const int signal = stopSignal ? stopSignal() : 0) {
            ::close(FFd);
            throw TCarveStopped(signal);
        }
        if (::flock(FFd, LOCK_EX) == 0) {
            RemoveLeftovers();
            return;
        }
        if (errno != EINTR) LockFailed(folder, FFd, errno);
    }
}

std::unique_ptr<TOutputLock> TOutputLock::TryTake(const std::string& folder)
{
    const int fd = OpenFolder(folder);
    if (!TryLock(folder, fd)) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<TOutputLock> lock(new TOutputLock(folder, fd));
    lock->RemoveLeftovers();
    return lock;
}

TOutputLock::~TOutputLock()
{
    ::close(FFd);
}

int TOutputLock::ForEachName(const std::function<void(const char*)>& visit) const
{
    const int fd = ::openat(FFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        return err;
    }
    for (;;) {
        errno = 0; // visit may set it
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        visit(entry->d_name);
    }
    const int err = errno;
    ::closedir(dir);
    return err;
}

void TOutputLock::RemoveLeftovers() const
{
    // Every writer holds the lock, so a hidden file of a process that is gone
    // is a leftover of one that was killed; a living one's is left alone.
    // A folder that cannot be listed is named by HighestTrackNumber.
    (void)ForEachName([this](const char* name) {
        long pid = 0;
        if (TTrackWriter::IsTemporaryName(name, pid) && ::kill((pid_t)pid, 0) != 0 && errno == ESRCH)
            ::unlinkat(FFd, name, 0);
    });
}

int TOutputLock::HighestTrackNumber() const
{
    int highest = 0;
    if (const int err = ForEachName([&](const char* name) { highest = std::max(highest, TrackNumber(name)); }))
        throw TCarveError("Ausgabeordner kann nicht gelesen werden: " + FFolder + " (" + SystemErrorText(err) + ")");
    return highest;
}
