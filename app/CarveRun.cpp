#include "CarveRun.h"

#include "CarveError.h"
#include "Exceptions.h"
#include "Extractor.h"
#include "Files.h"
#include "MainForm1.h"
#include "OpenDialog.h"
#include "RunTexts.h"
#include "Signals.h"
#include "TrackName.h"
#include "Video.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdlib.h>

namespace {
// A private folder inside the output folder for one run: the engine numbers
// its Track files from 1, and each one moves to the window's number when it
// is complete (a rename in the same file system). Gone with the run.
class TStagingFolder {
public:
    explicit TStagingFolder(const std::string& outputFolder)
    {
        std::string name = outputFolder + ".reeltrawl-XXXXXX";
        if (!::mkdtemp(name.data()))
            throw Exception("Track-Dateien können nicht geschrieben werden: " + outputFolder + " (" +
                            SystemErrorText(errno) + ")");
        FPath = name + "/";
    }
    ~TStagingFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    TStagingFolder(const TStagingFolder&) = delete;
    TStagingFolder& operator=(const TStagingFolder&) = delete;
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};
} // namespace

void TCarveRun::Run()
{
    {
        TUntypedFile chosen;
        chosen.Reset(FForm.OpenDialog1->FileName);
        FChosen = chosen.Id();
    }
    const TStagingFolder staging(FForm.OutputFolder);
    FStaging = staging.Path();
    FFirstNumber = FForm.TrackNumber;
    TExtractOptions options;
    options.Exact = FExact;
    options.OutputFolder = FStaging;
    TExtractor extractor(options, *this);
    try {
        extractor.Run(FForm.OpenDialog1->FileName);
    } catch (const TCarveStopped& stop) {
        throw ETerminated(stop.Signal);
    } catch (const TCarveError& e) {
        throw Exception(InWindowTerms(e.what()));
    }
}

void TCarveRun::Status(const std::string& text)
{
    // The engine takes a number for each video it writes, as the window does
    // before it creates the Track file; it is used up even if writing fails.
    if (text == carve::ExtractingText) ++FForm.TrackNumber;
    FForm.SetStatus(text);
}

bool TCarveRun::AskUnknownVersion()
{
    return FForm.AskUnknownVersion();
}

void TCarveRun::Found(const TVideo& video)
{
    TVideo shown = video;
    if (!video.Track.empty()) {
        shown.Number = FFirstNumber + video.Number - 1;
        shown.Track = FinalTrack(video.Number);
        FForm.RefuseChosenFile(shown.Track, FChosen);
        if (std::rename(video.Track.c_str(), shown.Track.c_str()) != 0)
            throw Exception("Track-Datei kann nicht erstellt werden: " + shown.Track + " (" + SystemErrorText(errno) +
                            ")");
    }
    FForm.AddVideo(shown);
}

void TCarveRun::Progress(int64_t done, int64_t total)
{
    FForm.ShowProgress(done, total);
    try {
        FForm.ProcessMessages();
    } catch (const ETerminated& e) {
        throw TCarveStopped(e.Signal); // the engine's way to stop
    }
}

std::string TCarveRun::FinalTrack(int engineNumber) const
{
    return FForm.OutputFolder + carve::TrackFileName(FFirstNumber + engineNumber - 1);
}

// The engine's messages name its Track files in the private folder; the
// user knows them by the names they were to get.
std::string TCarveRun::InWindowTerms(std::string message) const
{
    const std::string prefix = FStaging + "Track";
    const size_t at = message.find(prefix);
    const size_t end = message.find(".bik", at);
    if (at == std::string::npos || end == std::string::npos) return message;
    const int number = std::atoi(message.c_str() + at + prefix.size());
    return message.replace(at, end + 4 - at, FinalTrack(number));
}
