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

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What decoding found out about one video; each part only where its option
// was given.
struct TDecodeFindings {
    std::optional<TDecodeCheck> Check;
    std::optional<std::string> Thumbnail; // the picture written; empty when there is none
    std::optional<std::string> Converted; // the file written; empty when there is none
    std::vector<std::string> Errors;       // why a picture or video could not be written
};

// Videos are decoded on as many threads as the call may use, each by a
// worker of its own; Decode may be called from each at once.
class TVideoDecoding {
public:
    TVideoDecoding(const TOptions& options, std::shared_ptr<const std::vector<std::string>> inputs, int threads);

    // Not for a video whose bytes came before (it shares the first one's
    // findings), nor a skipped candidate. Throws TCarveStopped when a signal
    // asks to stop.
    TDecodeFindings Decode(const TVideo& video);
    // What a progress bar shows of the work under way: false when there is
    // nothing to show.
    bool Progress(std::string& what, int64_t& done, int64_t& total) const;

private:
    // Notes the progress; false when a signal asks to stop.
    bool Continue(const std::string& what, int64_t done, int64_t total);
    // Asks the workers for request's work on the video: the outcome, unless
    // a signal asks to stop.
    TDecodeOutcome Run(const TDecodeRequest& request);
    // Writes a file of decoding's; false, when it failed, with why in errors.
    bool Write(const std::string& target, const std::function<void(bool replace)>& write,
               std::vector<std::string>& errors) const;
    // With --overwrite, the earlier run's file at target goes when this
    // run's video has none.
    void RemoveStale(const std::string& target) const;

    const TOptions& FOptions;
    TInputFiles FInputs;
    TDecoderPool FWorkers;
    mutable std::mutex FLock; // for the progress
    std::string FWhat;
    int64_t FDone = 0, FTotal = 0;
};
