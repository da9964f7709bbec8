#include "VideoDecoding.h"

#include "CarveError.h"
#include "DecodeLoader.h"
#include "StopSignals.h"

namespace {
// The result's verdict as the library gives it.
TDecodeCheck ToCheck(const TDecodeResult& result)
{
    TDecodeCheck check;
    check.Verdict = (TDecodeVerdict)result.Verdict;
    check.DecodedFrames = result.DecodedFrames;
    check.Frames = result.Frames;
    check.Error = result.Error;
    return check;
}

// "out/Track001.bik" without its extension.
std::string WithoutExtension(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    return dot == std::string::npos || dot < path.find_last_of('/') + 1 ? path : path.substr(0, dot);
}
} // namespace

TVideoDecoding::TVideoDecoding(const TOptions& options, TProgress progress)
    : FOptions(options), FModule(LoadDecodeModule()), FProgress(std::move(progress))
{
}

int TVideoDecoding::Progress(void* context, int64_t done, int64_t total)
{
    const auto& self = *static_cast<const TVideoDecoding*>(context);
    // A bar alone would stand still for long over a million frames.
    self.FProgress(self.FWhat + ", Frame " + std::to_string(done) + " von " + std::to_string(total), done, total);
    return StopSignal();
}

void TVideoDecoding::Finished(int status, const char* error) const
{
    if (status == DecodeStopped) throw TCarveStopped(StopSignal());
    if (status == DecodeFailed) throw TCarveError(error);
}

TDecodeFindings TVideoDecoding::Decode(const TVideo& video)
{
    // A video whose bytes came before shares the first one's findings; a
    // skipped candidate is no video.
    if (const auto earlier = FDone.find(video.DuplicateOf); earlier != FDone.end()) return earlier->second;
    if (video.Number == 0) return {};
    // A Track file written is decoded as written; a listed video in its container.
    const bool written = !video.Track.empty();
    const std::string path = written ? video.Track : video.File;
    const int64_t offset = written ? 0 : video.Offset;
    const std::string base = WithoutExtension(video.Track);
    FWhat = (written ? video.Track.substr(video.Track.find_last_of('/') + 1) : "Video " + std::to_string(video.Number));
    TDecodeFindings findings;
    TDecodeResult result;
    if (!FOptions.Convert.empty()) {
        // Converting decodes every frame: its verdict is the check's.
        const std::string target = base + "." + FOptions.Convert;
        Finished(FModule.Convert(path.c_str(), offset, video.Length, FOptions.Convert.c_str(), target.c_str(), Progress,
                                 this, &result),
                 result.Error);
        const bool playable = result.Verdict == (int)TDecodeVerdict::Playable;
        findings.Converted = playable ? target : "";
        // A video too large to convert, or not converted, is still checked.
        if (FOptions.Verify && JudgesVideo(ToCheck(result))) findings.Check = ToCheck(result);
    }
    if (FOptions.Verify && !findings.Check) {
        Finished(FModule.Check(path.c_str(), offset, video.Length, Progress, this, &result), result.Error);
        findings.Check = ToCheck(result);
    }
    if (FOptions.Thumbnails) {
        const std::string png = base + ".png";
        Finished(FModule.Thumbnail(path.c_str(), offset, video.Length, png.c_str(), &result), result.Error);
        findings.Thumbnail = result.Verdict == (int)TDecodeVerdict::Playable ? png : "";
    }
    FDone[video.Number] = findings;
    return findings;
}
