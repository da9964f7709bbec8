#include "CarveRun.h"

#include "CarveError.h"
#include "Extractor.h"
#include "HexDocument.h"
#include "RunHost.h"
#include "Signals.h"
#include "Video.h"

bool TCarveRun::Takes(int64_t size, bool exact)
{
    return size > MaxDocumentSize || exact;
}

void TCarveRun::Run(const std::string& file, const std::string& folder)
{
    TExtractOptions options;
    options.Exact = FExact;
    options.OutputFolder = folder;
    options.FirstTrack = FTrackNumber;
    TExtractor extractor(options, *this);
    try {
        extractor.Run(file);
    } catch (const TCarveStopped& stop) {
        throw ETerminated(stop.Signal);
    }
}

void TCarveRun::Status(const std::string& text)
{
    FHost.SetStatus(text);
}

bool TCarveRun::AskUnknownVersion()
{
    return FHost.AskUnknownVersion();
}

void TCarveRun::Found(const TVideo& video)
{
    if (video.Number > 0) FTrackNumber = video.Number + 1;
    FHost.AddVideo(video);
}

// The engine reports after every read of 64 KiB; the window is served a
// few dozen times a second, which keeps it responsive at a fraction of the
// cost.
void TCarveRun::Progress(int64_t done, int64_t total)
{
    try {
        if (FSinceMessages.isValid() && FSinceMessages.elapsed() < 20) {
            FHost.CheckEnd();
            return;
        }
        FSinceMessages.start();
        FHost.ShowProgress(done, total);
        FHost.ProcessMessages();
    } catch (const ETerminated& e) {
        throw TCarveStopped(e.Signal); // the engine's way to stop
    }
}
