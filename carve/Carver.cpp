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

TCarver::TCarver(const TSource& source, TRunListener& listener, const std::string& outputFolder, int& nextTrack,
                 const TInputFiles& inputs, TCopier* copier, TWakeup& wakeup, std::function<void()> pump)
    : FSource(source), FListener(listener), FOutputFolder(outputFolder), FNextTrack(nextTrack), FInputs(inputs),
      FCopier(copier), FWakeup(wakeup), FPump(std::move(pump))
{
}

TCarver::~TCarver() = default;

void TCarver::Cut(int64_t start, int64_t end, const TVideoHeader& header)
{
    std::shared_ptr<TCopyJob> job;
    if (FCopier) {
        while (FPending.size() >= MaxPending) {
            const uint64_t seen = FWakeup.Seen();
            Report();
            if (FPending.size() >= MaxPending) FWakeup.WaitPast(seen);
            FPump();
        }
        FListener.Status(carve::ExtractingText);
        job = FCopier->Add(start, end, FOutputFolder);
    }
    Queue({TVideo{FSource.Name(), 0, start, end - start, {}, header}, true, job});
    ++FCount;
}

void TCarver::Skip(int64_t offset, const TVideoHeader& header)
{
    Queue({TVideo{FSource.Name(), 0, offset, 0, {}, header}, false, nullptr});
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
        if (front.Numbered) {
            front.Video.Number = FNextTrack;
            if (front.Job) Commit(*front.Job, front.Video);
            ++FNextTrack;
        }
        const TVideo video = std::move(front.Video);
        FPending.pop_front();
        FListener.Found(video);
    }
}

void TCarver::Commit(TCopyJob& job, TVideo& video)
{
    const std::string path = FOutputFolder + carve::TrackFileName(video.Number);
    if (const std::string input = FInputs.Match(path); !input.empty())
        throw TCarveError("Die Track-Datei " + path + " ist die gewählte Datei " + input + ": nichts geschrieben");
    try {
        if (job.Error) std::rethrow_exception(job.Error);
        job.Writer->Commit(path);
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
    video.Track = path;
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
