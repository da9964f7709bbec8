#include "OutputFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>

std::string TrackFolder(const std::string& programFolder)
{
    if (::access(programFolder.c_str(), W_OK | X_OK) == 0) return programFolder;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + "/Reeltrawl";
    QDir().mkpath(folder); // when this fails, the first Track file says why
    return folder.toStdString() + "/";
}

bool OutputFolderBusy(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // and with it the lock, if taken
    return busy;
}
