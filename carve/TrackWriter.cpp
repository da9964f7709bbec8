#include "TrackWriter.h"

#include "CarveError.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

std::string TTrackFailure::Message(const std::string& path) const
{
    return "Track-Datei kann nicht " + What + " werden: " + path + " (" + SystemErrorText(Error) + ")";
}

TTrackWriter::TTrackWriter(const std::string& folder)
{
    const std::string base = folder + ".reeltrawl." + std::to_string(::getpid()) + ".";
    // O_EXCL: the name is ours alone; the mode is the usual one under the umask.
    for (int attempt = 0; FFd < 0; ++attempt) {
        FTempPath = base + std::to_string(attempt) + ".tmp";
        FFd = ::open(FTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (FFd < 0 && errno != EEXIST) {
            FTempPath.clear();
            throw TTrackFailure{"erstellt", errno};
        }
    }
}

TTrackWriter::~TTrackWriter()
{
    if (FFd >= 0) ::close(FFd);
    if (!FTempPath.empty()) ::unlink(FTempPath.c_str());
}

void TTrackWriter::Write(const uint8_t* data, size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(FFd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw TTrackFailure{"geschrieben", errno};
        data += n;
        count -= (size_t)n;
    }
}

void TTrackWriter::Close()
{
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) throw TTrackFailure{"geschrieben", errno};
}

void TTrackWriter::Commit(const std::string& path)
{
    if (::rename(FTempPath.c_str(), path.c_str()) != 0) throw TTrackFailure{"erstellt", errno};
    FTempPath.clear();
}
