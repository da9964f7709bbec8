#include "Source.h"

#include "CarveError.h"
#include "PageBuffer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Why a file of this kind is refused, or empty for a regular file.
std::string KindProblem(mode_t mode)
{
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "ist ein Ordner";
    if (S_ISFIFO(mode)) return "keine reguläre Datei, sondern eine Pipe";
    if (S_ISCHR(mode)) return "keine reguläre Datei, sondern ein zeichenorientiertes Gerät";
    if (S_ISBLK(mode)) return "keine reguläre Datei, sondern ein Blockgerät";
    if (S_ISSOCK(mode)) return "keine reguläre Datei, sondern ein Socket";
    return "keine reguläre Datei";
}
} // namespace

TSource::TSource(const std::string& name) : FName(name)
{
    const auto fail = [&](const std::string& reason) {
        throw TSourceError("Datei kann nicht geladen werden: " + name + " (" + reason + ")");
    };
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) fail(SystemErrorText(errno));
    if (std::string problem = KindProblem(st.st_mode); !problem.empty()) fail(problem);
    // Non-blocking, so that a file swapped for a pipe after the check cannot
    // hang the open; the second check is on what was really opened.
    FFd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (FFd < 0) fail(SystemErrorText(errno));
    if (::fstat(FFd, &st) != 0) {
        const int err = errno;
        ::close(FFd);
        fail(SystemErrorText(err));
    }
    if (std::string problem = KindProblem(st.st_mode); !problem.empty()) {
        ::close(FFd);
        fail(problem);
    }
    FSize = st.st_size;
    // The run reads it front to back: the kernel reads further ahead.
    (void)::posix_fadvise(FFd, 0, 0, POSIX_FADV_SEQUENTIAL);
    FDevice = st.st_dev;
    FInode = st.st_ino;
}

TSource::~TSource()
{
    ::close(FFd);
}

void TSource::Read(int64_t offset, uint8_t* data, size_t count) const
{
    NoteRead(data, offset, count);
    while (count > 0) {
        const ssize_t n = ::pread(FFd, data, count, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw TSourceError("Datei kann nicht gelesen werden: " + FName + " (" + SystemErrorText(errno) + ")");
        if (n == 0)
            throw TSourceError("Datei kann nicht gelesen werden: " + FName + " (während des Laufs kürzer geworden)");
        data += n;
        offset += n;
        count -= (size_t)n;
    }
}

void TSource::WillNeed(int64_t offset, size_t count) const
{
    (void)::posix_fadvise(FFd, offset, (off_t)count, POSIX_FADV_WILLNEED);
}
