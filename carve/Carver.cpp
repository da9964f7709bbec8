#include "Carver.h"

#include "CarveError.h"
#include "Copier.h"
#include "InputFiles.h"
#include "RunListener.h"
#include "RunTexts.h"
#include "Source.h"
#include "TrackName.h"
#include "TrackWriter.h"
#include "Wakeup.h"

namespace {
// Entries waiting for the copies before them; the cut waits beyond this, so
// memory stays small however many videos are found.
constexpr size_t MaxPending = 1024;
} // namespace

TCarver::TCarver(const TSource& source, TRunListener& listener, const TCarveTarget& target, int& nextTrack,
                 const TInputFiles& inputs, TCopier& copier, TWakeup& wakeup, std::function<void()> pump)
    : FSource(source), FListener(listener), FTarget(target), FNextTrack(nextTrack), FInputs(inputs), FCopier(copier),
      FWakeup(wakeup), FPump(std::move(pump))
{
}

TCarver::~TCarver() = default;

void TCarver::Cut(int64_t start, int64_t end, const TVideoHeader& header, const std::string& extension)
{
    const bool writing = !FTarget.OutputFolder.empty();
    const bool hashing = FTarget.Hash || FTarget.Unique;
    std::shared_ptr<TCopyJob> job;
    if (writing || hashing) {
        while (FPending.size() >= MaxPending) {
            const uint64_t seen = FWakeup.Seen();
            Report();
            if (FPending.size() >= MaxPending) FWakeup.WaitPast(seen);
            FPump();
        }
        if (writing) FListener.Status(carve::ExtractingText);
        job = FCopier.Add(start, end, FTarget.OutputFolder, hashing);
    }
    TVideo video;
    video.File = FSource.Name();
    video.Offset = start;
    video.Length = end - start;
    video.Header = header;
    Queue({video, true, extension, job});
    ++FCount;
}

void TCarver::Skip(int64_t offset, const TVideoHeader& header)
{
    TVideo video;
    video.File = FSource.Name();
    video.Offset = offset;
    video.Header = header;
    Queue({video, false, {}, nullptr});
}

void TCarver::Queue(TPending pending)
{
    FPending.push_back(std::move(pending));
    Report();
}

void TCarver::Report()
{
    while (!FPending.empty()) {
        TPending& front = FPending.front();
        if (front.Job && !front.Job->Finished) return;
        if (front.Numbered) Number(front);
        const TVideo video = std::move(front.Video);
        FPending.pop_front();
        FListener.Found(video);
    }
}

void TCarver::Number(TPending& pending)
{
    TVideo& video = pending.Video;
    if (pending.Job && !pending.Job->Error) video.Sha256 = pending.Job->Sha256;
    if (FTarget.Unique && !video.Sha256.empty()) {
        if (const auto first = FTarget.Unique->find(video.Sha256); first != FTarget.Unique->end()) {
            // Not written again: its temporary file goes with the job.
            video.DuplicateOf = first->second.Number;
            video.Track = first->second.Track;
            return;
        }
    }
    video.Number = FNextTrack;
    if (pending.Job) Commit(pending);
    ++FNextTrack;
    if (FTarget.Unique) FTarget.Unique->emplace(video.Sha256, TFirstVideo{video.Number, video.Track});
}

void TCarver::Commit(TPending& pending)
{
    TCopyJob& job = *pending.Job;
    const bool writing = !FTarget.OutputFolder.empty();
    const std::string path =
        writing ? FTarget.OutputFolder + carve::TrackFileName(pending.Video.Number, pending.Extension) : "";
    if (const std::string input = writing ? FInputs.Match(path) : ""; !input.empty())
        throw TCarveError("Die Track-Datei " + path + " ist die gewählte Datei " + input + ": nichts geschrieben");
    try {
        if (job.Error) std::rethrow_exception(job.Error);
        if (job.Writer) job.Writer->Commit(path);
    } catch (...) {
        // The run ends here, and the number is used up even when the
        // writing fails, as in the window.
        FPending.clear();
        ++FNextTrack;
        try {
            throw;
        } catch (const TTrackFailure& failure) {
            throw TCarveError(failure.Message(path));
        }
    }
    pending.Video.Track = path;
}

void TCarver::Drain()
{
    for (;;) {
        const uint64_t seen = FWakeup.Seen();
        Report();
        if (FPending.empty()) return;
        FWakeup.WaitPast(seen);
        FPump();
    }
}
