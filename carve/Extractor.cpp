#include "Extractor.h"

#include "CandidateScan.h"
#include "CarveError.h"
#include "Carver.h"
#include "Copier.h"
#include "ExactCut.h"
#include "Prewrites.h"
#include "RunListener.h"
#include "RunTexts.h"
#include "Source.h"
#include "Wakeup.h"

#include <algorithm>
#include <memory>
#include <thread>

int TExtractOptions::DefaultThreads()
{
    return std::clamp((int)std::thread::hardware_concurrency(), 1, MaxThreads);
}

TExtractor::TExtractor(const TExtractOptions& options, TRunListener& listener)
    : FOptions(options),
      FSignatures(options.Exact ? TSignatureSet(options.Formats) : TSignatureSet(SeedCutSignatures())),
      FListener(listener), FInputs(options.Inputs), FNextTrack(options.FirstTrack)
{
}

TCutOutcome TExtractor::Run(const std::string& file)
{
    FListener.Status(carve::LoadingText);
    const TSource source(file);
    FListener.Status(carve::StartedText);
    const int64_t size = source.Size();
    if (size == 0) return TCutOutcome::Done;
    // The file read now is named by the name it is read under.
    FInputs.Add(source.Name(), source.Device(), source.Inode());

    const int threads = std::clamp(FOptions.Threads, 1, TExtractOptions::MaxThreads);
    const int parts = (int)std::clamp<int64_t>(size / std::max<int64_t>(1, FOptions.MinPartSize), 1, threads);
    const TCarveTarget target{FOptions.OutputFolder, FOptions.Hash, FOptions.Unique ? &FFirstVideos : nullptr};
    const bool copying = !target.OutputFolder.empty() || target.Hash || target.Unique;
    // The search begins the Track files itself where it can tell a video's
    // bytes while it reads them: the window's cut, with nothing to hash.
    std::unique_ptr<TPrewrites> prewrites;
    if (!FOptions.Exact && !target.OutputFolder.empty() && !target.Hash && !target.Unique)
        prewrites = std::make_unique<TPrewrites>(
            target.OutputFolder, [size](int64_t start, int64_t next) { return SeedCutEnd(start, next, size); },
            FOptions.FeedSize);
    TWakeup wakeup;
    // Where the calling thread hears of the helpers: reports in order, then
    // how far everything before a position is done.
    std::function<void()> pump;
    const auto callPump = [&] { pump(); };
    TCopier copier(source, FOptions.CopySize, copying && parts > 1, wakeup, callPump, prewrites.get());
    TCarver carver(source, FListener, target, FNextTrack, FInputs, copier, wakeup, callPump);
    TCandidateScan scan(source, FSignatures, parts,
                        FOptions.ReadSize, wakeup, callPump, [&] { copier.AddWorker(); }, prewrites.get());
    int64_t done = 0;
    pump = [&] {
        carver.Report();
        done = std::max(done, std::min(scan.Front(), copier.Front()));
        FListener.Progress(done, size);
    };

    TCutOutcome outcome = TCutOutcome::Done;
    try {
        if (FOptions.Exact) ExactCut(scan, FSignatures, source, carver, callPump);
        else outcome = SeedCut(scan, source, carver, FListener);
        carver.Drain();
    } catch (const TCarveError&) {
        // The videos complete before the failure are kept and reported.
        try {
            carver.Drain();
        } catch (const TCarveError&) {
        }
        throw;
    }
    if (outcome == TCutOutcome::Declined) return outcome;
    if (carver.Count() == 0) FListener.Status(FOptions.Exact ? carve::NoExactVideosText : carve::NoVideosText);
    else if (!target.OutputFolder.empty()) FListener.Status(carve::ExtractedText);
    return TCutOutcome::Done;
}
