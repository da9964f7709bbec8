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
        const std::string path = FOutputFolder + carve::TrackFileName(FNextTrack);
        if (const std::string input = FInputs.Match(path); !input.empty()) {
            Drain();
            throw TCarveError("Die Track-Datei " + path + " ist die gewählte Datei " + input + ": nichts geschrieben");
        }
        while (FPending.size() >= MaxPending) {
            const uint64_t seen = FWakeup.Seen();
            Report();
            if (FPending.size() >= MaxPending) FWakeup.WaitPast(seen);
            FPump();
        }
        FListener.Status(carve::ExtractingText);
        job = FCopier->Add(start, end, path);
    }
    // The number is used up even when the writing fails, as in the window.
    Queue({TVideo{FSource.Name(), FNextTrack++, start, end - start, {}, header}, job});
    ++FCount;
}

void TCarver::Skip(int64_t offset, const TVideoHeader& header)
{
    Queue({TVideo{FSource.Name(), 0, offset, 0, {}, header}, nullptr});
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
        if (front.Job) {
            if (!front.Job->Finished) return;
            if (front.Job->Error) std::rethrow_exception(front.Job->Error);
            front.Job->Writer->Commit();
            front.Video.Track = front.Job->Path;
        }
        const TVideo video = std::move(front.Video);
        FPending.pop_front();
        FListener.Found(video);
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
