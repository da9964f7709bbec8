#include "CarveRun.h"

#include "CarveError.h"
#include "Exceptions.h"
#include "Extractor.h"
#include "Files.h"
#include "MainForm1.h"
#include "OpenDialog.h"
#include "Signals.h"
#include "TrackName.h"
#include "Video.h"

#include <cctype>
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
        shown.Track = FinalTrack(video.Track);
        FForm.TrackNumber = shown.Number + 1; // used up even if the name is refused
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

// The engine's Track file "TrackNNN.ext" in the private folder as the
// window names it: the window's number, the engine's extension (the format's).
std::string TCarveRun::FinalTrack(const std::string& engineTrack) const
{
    const std::string name = engineTrack.substr(FStaging.size());
    std::string final = carve::TrackFileName(FFirstNumber + std::atoi(name.c_str() + 5) - 1);
    return FForm.OutputFolder + final.replace(final.rfind('.'), std::string::npos, name.substr(name.rfind('.')));
}

// The engine's messages name its Track files in the private folder; the
// user knows them by the names they were to get.
std::string TCarveRun::InWindowTerms(std::string message) const
{
    const size_t at = message.find(FStaging + "Track");
    if (at == std::string::npos) return message;
    size_t end = at + FStaging.size() + 5;
    while (end < message.size() && std::isdigit((unsigned char)message[end])) ++end;
    if (end < message.size() && message[end] == '.') ++end;
    while (end < message.size() && std::isalnum((unsigned char)message[end])) ++end;
    return message.replace(at, end - at, FinalTrack(message.substr(at, end - at)));
}
