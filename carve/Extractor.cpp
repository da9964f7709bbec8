#include "Extractor.h"

#include "Carver.h"
#include "ExactCut.h"
#include "Pass.h"
#include "RunListener.h"
#include "RunTexts.h"
#include "Source.h"

TCutOutcome TExtractor::Run(const std::string& file)
{
    FListener.Status(carve::LoadingText);
    const TSource source(file);
    FListener.Status(carve::StartedText);
    if (source.Size() == 0) return TCutOutcome::Done;
    TPass pass(source, FOptions.ReadSize, [&](int64_t done) { FListener.Progress(done, source.Size()); });
    TCarver carver(pass, source, FListener, FOptions.OutputFolder, FNextTrack);
    if (FOptions.Exact) ExactCut(pass, source, carver);
    else if (SeedCut(pass, source, carver, FListener) == TCutOutcome::Declined) return TCutOutcome::Declined;
    if (carver.Count() == 0) FListener.Status(carve::NoVideosText);
    else if (!FOptions.OutputFolder.empty()) FListener.Status(carve::ExtractedText);
    return TCutOutcome::Done;
}
