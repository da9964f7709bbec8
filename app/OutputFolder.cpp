#include "OutputFolder.h"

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

