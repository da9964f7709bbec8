#include "CarveRun.h"

#include "CarveError.h"
#include "Extractor.h"
#include "MainForm1.h"
#include "OpenDialog.h"
#include "Signals.h"
#include "Video.h"

void TCarveRun::Run()
{
    TExtractOptions options;
    options.Exact = FExact;
    options.OutputFolder = FForm.OutputFolder;
    options.FirstTrack = FForm.TrackNumber;
    TExtractor extractor(options, *this);
    try {
        extractor.Run(FForm.OpenDialog1->FileName);
    } catch (const TCarveStopped& stop) {
        throw ETerminated(stop.Signal);
    }
}

void TCarveRun::Status(const std::string& text)
{
    FForm.SetStatus(text);
}

bool TCarveRun::AskUnknownVersion()
{
    return FForm.AskUnknownVersion();
}

void TCarveRun::Found(const TVideo& video)
{
    if (video.Number > 0) FForm.TrackNumber = video.Number + 1;
    FForm.AddVideo(video);
}

// The engine reports after every read of 64 KiB; the window is served a
// few dozen times a second, which keeps it responsive at a fraction of the
// cost.
void TCarveRun::Progress(int64_t done, int64_t total)
{
    try {
        if (FSinceMessages.isValid() && FSinceMessages.elapsed() < 20) {
            FForm.CheckEnd();
            return;
        }
        FSinceMessages.start();
        FForm.ShowProgress(done, total);
        FForm.ProcessMessages();
    } catch (const ETerminated& e) {
        throw TCarveStopped(e.Signal); // the engine's way to stop
    }
}
