#pragma once
// The decoding options' work on each video written or listed: the check
// that every frame decodes (--verify), the first frame as TrackNNN.png
// (--thumbnails) and the video as TrackNNN.mp4 (--convert), through the
// decoding module.
#include "DecodeCheck.h"
#include "Options.h"
#include "Video.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

struct TDecodeModule;

// What decoding found out about one video; each part only where its option
// was given.
struct TDecodeFindings {
    std::optional<TDecodeCheck> Check;
    std::optional<std::string> Thumbnail; // the picture written; empty when the first frame does not decode
    std::optional<std::string> Converted; // the file written; empty when the video does not play
};

class TVideoDecoding {
public:
    // Shows how far the work on a video has come.
    using TProgress = std::function<void(const std::string& what, int64_t done, int64_t total)>;
    // Loads the module: throws TCarveError when it cannot.
    TVideoDecoding(const TOptions& options, TProgress progress);

    // Throws TCarveError when a file cannot be read or written,
    // TCarveStopped when a signal asks to stop.
    TDecodeFindings Decode(const TVideo& video);

private:
    static int Progress(void* context, int64_t done, int64_t total);
    // Ends a call of the module: stopped or failed, it throws.
    void Finished(int status, const char* error) const;

    const TOptions& FOptions;
    const TDecodeModule& FModule;
    TProgress FProgress;
    std::string FWhat; // what the progress shows
    // By Track number: a later video with the same bytes takes them over.
    std::map<int, TDecodeFindings> FDone;
};
