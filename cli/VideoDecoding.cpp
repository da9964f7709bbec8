/*
 * Turns one video into findings: its bytes are opened once and one request is reused for
 * conversion, check and thumbnail, in that order, because a conversion can already settle the
 * check. Failures to open or write a file become text in the findings, while a stop signal leaves
 * as TCarveStopped. Decodes running at the same time share the progress fields under FLock, so a
 * reader sees whichever video reported last.
 */
#include "VideoDecoding.h"

#include "CarveError.h"
#include "OutputFile.h"
#include "Source.h"
#include "StopSignals.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {
// "out/Track001.bik" without its extension.
std::string WithoutExtension(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: in "out.d/Track001" the dot is at 3 and the
    // name starts at 6, so the path stays whole. Without a slash, npos + 1 wraps to 0 and any dot
    // counts.
    return dot == std::string::npos || dot < path.find_last_of('/') + 1 ? path : path.substr(0, dot);
}

TDecodeCheck Unjudged(const std::string& why)
{
    TDecodeCheck check;
    check.Verdict = TDecodeVerdict::Unjudged;
    check.Error = why;
    return check;
}
} // namespace

TVideoDecoding::TVideoDecoding(const TOptions& options, std::shared_ptr<const std::vector<std::string>> inputs, int threads)
    : FOptions(options), FInputs(std::move(inputs)), FWorkers(threads)
{
}

bool TVideoDecoding::Continue(const std::string& what, int64_t done, int64_t total)
{
    // A total of zero or less keeps the earlier progress, so FTotal is 0 only until the first real
    // report. The stop signal is answered either way.
    if (total > 0) {
        const std::lock_guard<std::mutex> lock(FLock);
        FWhat = what;
        FDone = done;
        FTotal = total;
    }
    return StopSignal() == 0;
}

bool TVideoDecoding::Progress(std::string& what, int64_t& done, int64_t& total) const
{
    const std::lock_guard<std::mutex> lock(FLock);
    if (FTotal == 0) return false;
    // A bar alone would stand still for long over a million frames.
    what = FWhat + ", Frame " + std::to_string(FDone) + " von " + std::to_string(FTotal);
    done = FDone;
    total = FTotal;
    return true;
}

TDecodeOutcome TVideoDecoding::Run(const TDecodeRequest& request)
{
    TDecodeOutcome outcome = FWorkers.Run(request);
    // Thrown here so that an interrupted outcome is never taken for a verdict on the video.
    if (outcome.Stopped) throw TCarveStopped(StopSignal());
    return outcome;
}

bool TVideoDecoding::Write(const std::string& target, const std::function<void(bool replace)>& write,
                           std::vector<std::string>& errors) const
{
    try {
        // Checked even with --overwrite, which must not replace an input. The throw ends in the
        // catch below and is listed like a failed write.
        if (const std::string input = FInputs.Match(target); !input.empty())
            throw TCarveError("Die Datei " + target + " ist die gewählte Datei " + input + ": nicht überschrieben");
        write(FOptions.Overwrite);
        return true;
    } catch (const TCarveError& e) {
        errors.push_back(e.what());
        return false;
    }
}

void TVideoDecoding::RemoveStale(const std::string& target) const
{
    struct stat file;
    // Never an input, nor a folder; a link goes, not what it points to.
    if (!FOptions.Overwrite || ::lstat(target.c_str(), &file) != 0 || S_ISDIR(file.st_mode) ||
        !FInputs.Match(target).empty())
        return;
    ::unlink(target.c_str());
}

TDecodeFindings TVideoDecoding::Decode(const TVideo& video)
{
    // A Track file written is decoded as written; a listed video in its container.
    const bool written = !video.Track.empty();
    const std::string what =
        written ? video.Track.substr(video.Track.find_last_of('/') + 1) : "Video " + std::to_string(video.Number);
    const std::string base = WithoutExtension(video.Track);
    TDecodeFindings findings;
    std::unique_ptr<TSource> source;
    std::string unreadable;
    try {
        // On failure source stays null: the steps below then start no work, and the reason serves
        // as the check's text.
        source = std::make_unique<TSource>(written ? video.Track : video.File);
    } catch (const TCarveError& e) {
        unreadable = e.what();
    }
    TDecodeRequest request;
    // A plain pointer: source must live until the last request has run.
    request.Reader = source.get();
    // A Track file begins with the video itself, while a listed one begins at its offset in the
    // container.
    request.Offset = written ? 0 : video.Offset;
    request.Length = video.Length;
    request.Continue = [this, what](int64_t done, int64_t total) { return Continue(what, done, total); };
    if (!FOptions.Convert.empty()) {
        const std::string target = base + "." + FOptions.Convert;
        findings.Converted = "";
        if (source) {
            request.Format = FOptions.Convert;
            TDecodeOutcome outcome;
            const bool wrote = Write(
                target, [&](bool replace) { outcome = ConvertToFile(FWorkers, request, target, replace); },
                findings.Errors);
            // The conversion bypasses Run, so its stop has to be tested here, before the outcome
            // is used.
            if (outcome.Stopped) throw TCarveStopped(StopSignal());
            // The write can succeed without a playable result, so both are needed before the file
            // is named.
            const bool playable = wrote && outcome.Check.Verdict == TDecodeVerdict::Playable;
            if (playable) findings.Converted = target;
            // Converting decodes every frame: its verdict is the check's. A
            // video not converted (too large, sound too long) is checked on its own.
            if (FOptions.Verify && wrote && JudgesVideo(outcome.Check))
                findings.Check = outcome.Check;
        }
        if (findings.Converted->empty()) RemoveStale(target);
    }
    if (FOptions.Verify && !findings.Check) {
        request.Kind = TJobKind::Check;
        findings.Check = source ? Run(request).Check : Unjudged(unreadable);
    }
    if (FOptions.Thumbnails) {
        const std::string png = base + ".png";
        findings.Thumbnail = "";
        if (source) {
            request.Kind = TJobKind::Png;
            const TDecodeOutcome outcome = Run(request);
            if (outcome.Check.Verdict == TDecodeVerdict::Playable &&
                Write(png, [&](bool replace) { WriteOutputFile(outcome.Png, png, replace); }, findings.Errors))
                findings.Thumbnail = png;
        }
        if (findings.Thumbnail->empty()) RemoveStale(png);
    }
    return findings;
}
