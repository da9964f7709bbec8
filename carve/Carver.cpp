#include "Carver.h"

#include "Pass.h"
#include "RunListener.h"
#include "RunTexts.h"
#include "Source.h"
#include "TrackName.h"
#include "Video.h"

TCarver::TCarver(TPass& pass, const TSource& source, TRunListener& listener, const std::string& outputFolder,
                 int& nextTrack)
    : FPass(pass), FSource(source), FListener(listener), FOutputFolder(outputFolder), FNextTrack(nextTrack)
{
}

void TCarver::Begin(int64_t offset)
{
    FStart = offset;
    if (FOutputFolder.empty()) return;
    FWriter = std::make_unique<TTrackWriter>(FOutputFolder + carve::TrackFileName(FNextTrack), FSource);
    FPass.Follow(*FWriter, offset);
}

void TCarver::Finish(int64_t end, const TVideoHeader& header)
{
    // The number is used up even when the writing fails, as in the window.
    const int number = FNextTrack++;
    ++FCount;
    TVideo video{FSource.Name(), number, FStart, end - FStart, {}, header};
    if (FWriter) {
        FListener.Status(carve::ExtractingText);
        FPass.Deliver(end);
        FPass.Unfollow();
        FWriter->Commit();
        video.Track = FWriter->Path();
        FWriter.reset();
    }
    FListener.Found(video);
}

void TCarver::Skip(int64_t offset, const TVideoHeader& header)
{
    FListener.Found(TVideo{FSource.Name(), 0, offset, 0, {}, header});
}
