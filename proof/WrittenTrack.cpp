/*
 * The file's identity is taken when the opener is made and compared when it runs, against the
 * source it hands on.
 */
#include "WrittenTrack.h"

#include "CarveError.h"
#include "Source.h"

#include <cerrno>
#include <sys/stat.h>

std::string TrackGoneText(const std::string& track)
{
    return "Die Track-Datei gibt es nicht mehr (seit dem Lauf gelöscht oder verschoben): " + track;
}

TVideoProof::TOpen OpenWrittenTrack(const std::string& track, int64_t length)
{
    struct stat written = {};
    // When this fails, every later call throws, even if a file has since appeared there.
    const bool known = ::stat(track.c_str(), &written) == 0;
    return [=]() -> std::shared_ptr<const TByteReader> {
        struct stat now;
        // Failures other than ENOENT go on to TSource.
        if (!known || (::stat(track.c_str(), &now) != 0 && errno == ENOENT)) throw TCarveError(TrackGoneText(track));
        auto source = std::make_shared<TSource>(track);
        if (source->Device() != written.st_dev || source->Inode() != written.st_ino || source->Size() != length)
            throw TCarveError("Die Track-Datei ist seit dem Lauf eine andere (ersetzt oder verändert): " + track);
        return source;
    };
}
