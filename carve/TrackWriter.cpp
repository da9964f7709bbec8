#include "TrackWriter.h"

#include "CarveError.h"
#include "PageBuffer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {
constexpr const char* TempPrefix = ".reeltrawl.";

// The first hidden name of this process in folder that make(path) can take;
// make returns 0 or an errno, EEXIST to try the next name.
template <typename TMake>
std::string FreshName(const std::string& folder, TMake make)
{
    const std::string base = folder + TempPrefix + std::to_string(::getpid()) + ".";
    for (int attempt = 0;; ++attempt) {
        std::string path = base + std::to_string(attempt) + ".tmp";
        const int err = make(path);
        if (err == 0) return path;
        if (err != EEXIST) throw TTrackFailure{"erstellt", err};
    }
}
} // namespace

std::string TTrackFailure::Message(const std::string& path) const
{
    return "Track-Datei kann nicht " + What + " werden: " + path + " (" + SystemErrorText(Error) + ")";
}

TTrackWriter::TTrackWriter(const std::string& folder) : FFolder(folder)
{
    // The mode is the usual one under the umask, as for any new file. The
    // unnamed file is linked through /proc, where there is one.
    if (::access("/proc/self/fd", F_OK) == 0) {
        FFd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (FFd >= 0) return;
        if (errno != EOPNOTSUPP && errno != EISDIR) throw TTrackFailure{"erstellt", errno};
    }
    FTempPath = FreshName(folder, [this](const std::string& path) {
        FFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        return FFd < 0 ? errno : 0;
    });
}

TTrackWriter::~TTrackWriter()
{
    if (FFd >= 0) ::close(FFd);
    if (!FTempPath.empty()) ::unlink(FTempPath.c_str());
}

void TTrackWriter::Write(const uint8_t* data, size_t count)
{
    Write(nullptr, 0, data, count);
}

void TTrackWriter::Write(const uint8_t* head, size_t headCount, const uint8_t* data, size_t count)
{
    iovec parts[2] = {{const_cast<uint8_t*>(head), headCount}, {const_cast<uint8_t*>(data), count}};
    iovec* part = parts;
    iovec* const end = parts + 2;
    const auto skipWritten = [&](size_t written) {
        for (; part != end && written >= part->iov_len; ++part) written -= part->iov_len;
        if (part == end) return;
        part->iov_base = static_cast<uint8_t*>(part->iov_base) + written;
        part->iov_len -= written;
    };
    skipWritten(0);
    NoteWrite(FSize, headCount + count);
    FSize += (int64_t)(headCount + count);
    while (part != end) {
        const ssize_t n = ::writev(FFd, part, (int)(end - part));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw TTrackFailure{"geschrieben", errno};
        skipWritten((size_t)n);
    }
}

int TTrackWriter::Link(const std::string& path) const
{
    const std::string self = "/proc/self/fd/" + std::to_string(FFd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

void TTrackWriter::Close()
{
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) throw TTrackFailure{"geschrieben", errno};
}

void TTrackWriter::Commit(const std::string& path, bool replace)
{
    if (FTempPath.empty()) {
        const int err = Link(path);
        if (err == 0) {
            try {
                Close();
            } catch (const TTrackFailure&) {
                ::unlink(path.c_str());
                throw;
            }
            return;
        }
        if (err != EEXIST || !replace) throw TTrackFailure{"erstellt", err};
        // A file is there already (--overwrite): replaced in one step by a
        // rename from a hidden name, taken for that moment only.
        FTempPath = FreshName(FFolder, [this](const std::string& hidden) { return Link(hidden); });
    }
    Close();
    if (!replace) {
        // A link, unlike a rename, never takes the place of a file.
        if (::link(FTempPath.c_str(), path.c_str()) != 0) throw TTrackFailure{"erstellt", errno};
        ::unlink(FTempPath.c_str());
        FTempPath.clear();
        return;
    }
    if (::rename(FTempPath.c_str(), path.c_str()) != 0) throw TTrackFailure{"erstellt", errno};
    FTempPath.clear();
}

bool TTrackWriter::IsTemporaryName(const char* name, long& pid)
{
    // TempPrefix, the process id, '.', the attempt, ".tmp".
    const size_t prefix = std::strlen(TempPrefix);
    if (std::strncmp(name, TempPrefix, prefix) != 0) return false;
    const char* at = name + prefix;
    const auto digits = [&at] {
        long value = 0;
        const char* start = at;
        for (; *at >= '0' && *at <= '9' && at - start < 9; ++at) value = 10 * value + (*at - '0');
        return at > start ? value : -1;
    };
    pid = digits();
    if (pid <= 0 || *at++ != '.' || digits() < 0) return false;
    return std::strcmp(at, ".tmp") == 0;
}
