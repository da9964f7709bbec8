#pragma once
// The decoding options' work on each video written or listed: the check
// that every frame decodes (--verify), the first frame as TrackNNN.png
// (--thumbnails) and the video as TrackNNN.mp4 (--convert), by the decoding
// workers. A worker that fails costs that video's verdict, never the run.
#include "DecodeCheck.h"
#include "DecoderPool.h"
#include "InputFiles.h"
#include "Options.h"
#include "Video.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

// What decoding found out about one video; each part only where its option
// was given.
struct TDecodeFindings {
    std::optional<TDecodeCheck> Check;
    std::optional<std::string> Thumbnail; // the picture written; empty when there is none
    std::optional<std::string> Converted; // the file written; empty when there is none
};

class TVideoDecoding {
public:
    // Shows how far the work on a video has come.
    using TProgress = std::function<void(const std::string& what, int64_t done, int64_t total)>;
    // Reports a picture or video that could not be written; the run goes on.
    using TError = std::function<void(const std::string& text)>;
    TVideoDecoding(const TOptions& options, const std::vector<std::string>& inputs, TProgress progress, TError error);

    // Throws TCarveStopped when a signal asks to stop.
    TDecodeFindings Decode(const TVideo& video);
    // Whether a picture or video could not be written.
    bool Failed() const { return FFailed; }

private:
    // Shows the progress; false when a signal asks to stop.
    bool Continue(int64_t done, int64_t total) const;
    // Asks the workers for request's work on the video: the outcome, unless
    // a signal asks to stop.
    TDecodeOutcome Run(const TDecodeRequest& request);
    // Writes a file of decoding's; false, when it failed, after saying why.
    bool Write(const std::string& target, const std::function<void(bool replace)>& write);
    // With --overwrite, the earlier run's file at target goes when this
    // run's video has none.
    void RemoveStale(const std::string& target) const;

    const TOptions& FOptions;
    TInputFiles FInputs;
    TProgress FProgress;
    TError FError;
    TDecoderPool FWorkers;
    bool FFailed = false;
    std::string FWhat; // what the progress shows
    // By Track number: a later video with the same bytes takes them over.
    std::map<int, TDecodeFindings> FDone;
};
