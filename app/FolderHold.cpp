#include "FolderHold.h"

#include "CarveError.h"
#include "OutputLock.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The mark is a read lock on the folder's first byte through a descriptor
// of the window's own (an open file description lock, so two windows of one
// process count as two). A folder can only be opened for reading, so marks
// never exclude one another; another's shows as a conflict with a write
// lock. The command line's flock is a lock of another kind and ignores it.
struct flock FirstByte(short type)
{
    struct flock range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    return range;
}

int Mark(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct flock mark = FirstByte(F_RDLCK);
    if (::fcntl(fd, F_OFD_SETLK, &mark) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool MarkedByAnother(int fd)
{
    struct flock other = FirstByte(F_WRLCK);
    return fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &other) == 0 && other.l_type != F_UNLCK;
}
} // namespace

TFolderHold::TFolderHold(const std::string& folder) : FFolder(folder) {}

TFolderHold::~TFolderHold()
{
    if (FMarkFd >= 0) ::close(FMarkFd);
}

int TFolderHold::BeginRun(int next, const std::function<void()>& waiting, const std::function<void()>& serve)
{
    // Marked before the wait: of two windows that start together, at least
    // the second to get the lock sees the other's mark.
    const bool first = FHighestAfterRun < 0;
    if (first && FMarkFd < 0) FMarkFd = Mark(FFolder);
    try {
        FRunLock = TOutputLock::TryTake(FFolder);
        if (!FRunLock) {
            waiting();
            do serve();
            while (!(FRunLock = TOutputLock::TryTake(FFolder)));
        }
        const int highest = FRunLock->HighestTrackNumber();
        if (!FNumbersOn) FNumbersOn = first ? MarkedByAnother(FMarkFd) : highest > FHighestAfterRun;
        return FNumbersOn ? std::max(next, highest + 1) : next;
    } catch (const TCarveError&) {
        // A folder that cannot be opened or read fails at its first Track
        // file, as it always has.
        return next;
    }
}

void TFolderHold::EndRun()
{
    if (!FRunLock) return;
    try {
        FHighestAfterRun = FRunLock->HighestTrackNumber();
    } catch (const TCarveError&) {
        FHighestAfterRun = 0;
    }
    FRunLock.reset();
}
