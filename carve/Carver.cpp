/*
 * Numbers, copies and reports videos in the order in which Cut and Skip are called. Each becomes
 * an entry in FPending, and Report handles the front one alone: Number settles duplicate, track
 * number and path and releases the copy job, and the listener hears of the video once that job has
 * finished. Entries behind it wait, even if their jobs are done. Drain must follow the last Cut or
 * Skip, because entries still pending are not reported otherwise.
 */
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

TCarver::TCarver(const TSource& source, TRunListener& listener, const TCarveTarget& target, int64_t& nextTrack,
                 const TInputFiles& inputs, TCopier& copier, TWakeup& wakeup, std::function<void()> pump)
    : FSource(source), FListener(listener), FTarget(target), FNextTrack(nextTrack), FInputs(inputs), FCopier(copier),
      FWakeup(wakeup), FPump(std::move(pump))
{
}

TCarver::~TCarver() = default;

void TCarver::Cut(int64_t start, int64_t end, const TVideoHeader& header, const std::string& extension)
{
    const bool writing = !FTarget.OutputFolder.empty();
    // Finding duplicates compares hashes, so Unique needs them even when the target does not ask
    // for any.
    const bool hashing = FTarget.Hash || FTarget.Unique;
    std::shared_ptr<TCopyJob> job;
    if (writing || hashing) {
        while (FPending.size() >= MaxPending) {
            // Read before Report, so that a wakeup arriving while it runs ends the wait below at
            // once.
            const uint64_t seen = FWakeup.Seen();
            Report();
            if (FPending.size() >= MaxPending) FWakeup.WaitPast(seen);
            FPump();
        }
        if (writing) FListener.Status(carve::ExtractingText);
        job = FCopier.Add(start, end, hashing);
    }
    TVideo video;
    video.File = FSource.Name();
    video.Offset = start;
    video.Length = end - start;
    video.Header = header;
    Queue({video, true, extension, job});
    ++FCount;
}

// Gets neither job nor number, but still queues, so that it is reported in its place among the cut
// videos.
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
    // A copy on this thread pumps between its chunks: the entry it copies
    // is reported by the call that started it.
    if (FReporting) return;
    FReporting = true;
    // Clears the flag on every way out, also when Number, Fail or the listener throws.
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FReporting};
    while (!FPending.empty()) {
        TPending& front = FPending.front();
        if (front.Numbered && !front.Released) {
            // The number depends on the hash, since a duplicate gets none. The entry stays at the
            // front and a later Report goes on from here.
            if (front.Job && !front.Job->Hashed) return;
            Number(front);
        }
        if (front.Job && !front.Job->Finished) return;
        if (front.Job && front.Job->Error) Fail(front);
        TVideo video = std::move(front.Video);
        // Entered before the next entry is numbered, so a duplicate right behind this one is
        // found. The number test leaves out skipped videos and duplicates.
        if (FTarget.Unique && video.Number > 0) FTarget.Unique->emplace(video.Sha256, TFirstVideo{video.Number, video.Track});
        // Ends the life of what front refers to; the video was moved out before.
        FPending.pop_front();
        FListener.Found(video);
    }
}

void TCarver::Number(TPending& pending)
{
    TVideo& video = pending.Video;
    pending.Released = true;
    const std::shared_ptr<TCopyJob>& job = pending.Job;
    if (job && job->Error) Fail(pending);
    if (job) video.Sha256 = job->Sha256;
    if (FTarget.Unique) {
        // Unique implies hashing in Cut, so a numbered entry has its job and hash here.
        if (const auto first = FTarget.Unique->find(video.Sha256); first != FTarget.Unique->end()) {
            // Not written again: it takes no room.
            video.DuplicateOf = first->second.Number;
            video.Track = first->second.Track;
            FCopier.Release(job, {});
            return;
        }
    }
    if (FNextTrack > carve::LastTrackNumber) {
        // pending refers into FPending and must not be used after this.
        FPending.clear();
        throw TCarveError("Keine Track-Nummer mehr frei: " + carve::TrackFileName(carve::LastTrackNumber, "") +
                          " ist die letzte, nichts geschrieben");
    }
    video.Number = (int)FNextTrack;
    const bool writing = !FTarget.OutputFolder.empty();
    const std::string path = writing ? FTarget.OutputFolder + carve::TrackFileName(video.Number, pending.Extension) : "";
    if (const std::string input = writing ? FInputs.Match(path) : ""; !input.empty()) {
        FPending.clear();
        throw TCarveError("Die Track-Datei " + path + " ist die gewählte Datei " + input + ": nichts geschrieben");
    }
    // The number is used up even when the writing fails, as in the window.
    ++FNextTrack;
    video.Track = path;
    if (job) FCopier.Release(job, path);
}

void TCarver::Fail(TPending& pending)
{
    // The run ends here: what is pending goes.
    const std::exception_ptr error = pending.Job->Error;
    // Copied, like the error, because clearing the queue destroys pending.
    const std::string path = pending.Video.Track;
    FPending.clear();
    try {
        // Only a TTrackFailure is turned into a message with the path; an exception of another
        // type passes through unchanged.
        std::rethrow_exception(error);
    } catch (const TTrackFailure& failure) {
        throw TCarveError(failure.Message(path));
    }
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
