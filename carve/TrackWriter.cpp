#include "TrackWriter.h"

#include "CarveError.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

TTrackWriter::TTrackWriter(const std::string& path) : FPath(path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = "." + path.substr(slash + 1) + "." + std::to_string(::getpid()) + ".";
    // O_EXCL: the name is ours alone; the mode is the usual one under the umask.
    for (int attempt = 0; FFd < 0; ++attempt) {
        FTempPath = folder + base + std::to_string(attempt) + ".tmp";
        FFd = ::open(FTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (FFd < 0 && errno != EEXIST) {
            FTempPath.clear();
            Fail("erstellt", errno);
        }
    }
}

TTrackWriter::~TTrackWriter()
{
    if (FFd >= 0) ::close(FFd);
    if (!FTempPath.empty()) ::unlink(FTempPath.c_str());
}

void TTrackWriter::Fail(const std::string& what, int err)
{
    throw TCarveError("Track-Datei kann nicht " + what + " werden: " + FPath + " (" + SystemErrorText(err) + ")");
}

void TTrackWriter::Write(const uint8_t* data, size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(FFd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("geschrieben", errno);
        data += n;
        count -= (size_t)n;
    }
}

void TTrackWriter::Close()
{
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) Fail("geschrieben", errno);
}

void TTrackWriter::Commit()
{
    if (::rename(FTempPath.c_str(), FPath.c_str()) != 0) Fail("erstellt", errno);
    FTempPath.clear();
}
