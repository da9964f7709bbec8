// reeltrawl-cli: finds the Bink videos in each chosen file and writes them as
// Track files, lists them, or describes them in JSON, on the carve engine.
#include "CarveError.h"
#include "Extractor.h"
#include "Options.h"
#include "ProgressBar.h"
#include "Report.h"
#include "RunListener.h"
#include "RunTexts.h"
#include "StopSignals.h"
#include "Video.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {
void CheckStop()
{
    if (int signal = StopSignal()) throw TCarveStopped(signal);
}

// Status lines go to stdout, unless stdout carries the table or the JSON
// document; errors, questions and the progress bar go to stderr.
class TCliListener : public TRunListener {
public:
    explicit TCliListener(const TOptions& options)
        : FOptions(options), FStatusToStdout(!options.List && !options.Json), FProgress(::isatty(STDERR_FILENO))
    {
    }

    void StartFile(const std::string& file) { FFile = file; }

    void Status(const std::string& text) override
    {
        // Like a status line: a text shown again is no new line.
        if (text == FLastStatus) return;
        FLastStatus = text;
        FProgress.Clear();
        if (FStatusToStdout) Print(text + "\n");
        else std::cerr << text << std::endl;
    }

    bool AskUnknownVersion() override
    {
        FProgress.Clear();
        if (FOptions.Mode != TAnswerMode::Ask) return FOptions.Mode == TAnswerMode::Yes;
        if (!::isatty(STDIN_FILENO)) return false;
        std::cerr << carve::UnsupportedVersionQuestion << " [j/n] " << std::flush;
        std::string line;
        const bool answered = (bool)std::getline(std::cin, line);
        CheckStop();
        return answered && !line.empty() && std::strchr("jJyY", line[0]);
    }

    void Found(const TVideo& video) override
    {
        FProgress.Clear();
        if (FOptions.Json) {
            FVideos.push_back(video);
        } else if (FOptions.List) {
            if (video.File != FListedFile) {
                Print((FListedFile.empty() ? "" : "\n") + video.File + ":\n" + ListHeading());
                FListedFile = video.File;
            }
            Print(ListRow(video));
        } else if (video.Number == 0) {
            Print("Kein Video bei Offset " + std::to_string(video.Offset) + " (" + video.Header.Signature +
                  "): " + video.Header.Problem + "\n");
        }
    }

    void Progress(int64_t done, int64_t total) override
    {
        CheckStop();
        FProgress.Show(FFile.substr(FFile.find_last_of('/') + 1), done, total);
    }

    void Error(const std::string& text)
    {
        FProgress.Clear();
        std::cerr << text << std::endl;
    }

    // The JSON document, once, with whatever was found. False when stdout
    // lost any of the output, which is then reported.
    bool Finish()
    {
        FProgress.Clear();
        if (FOptions.Json) Print(JsonDocument(FVideos));
        if (FOutputError == 0) return true;
        std::cerr << "Ausgabe kann nicht geschrieben werden: Standardausgabe (" << SystemErrorText(FOutputError)
                  << ")" << std::endl;
        return false;
    }

private:
    const TOptions& FOptions;
    // Writes to stdout at once; the first failure's reason is kept.
    void Print(const std::string& text)
    {
        if (FOutputError != 0) return;
        errno = 0;
        std::cout << text << std::flush;
        // A reader gone (EPIPE) is SIGPIPE's stop, not an error.
        if (!std::cout && errno != EPIPE) FOutputError = errno != 0 ? errno : EIO;
    }

    bool FStatusToStdout;
    int FOutputError = 0;
    TProgressBar FProgress;
    std::string FFile, FListedFile, FLastStatus;
    std::vector<TVideo> FVideos;
};
} // namespace

int main(int argc, char** argv)
{
    TOptions options;
    if (int code = ParseArguments(argc, argv, options); code >= 0) return code;
    InstallStopSignals();

    TCliListener listener(options);
    TExtractOptions engine;
    engine.Exact = options.Exact;
    engine.OutputFolder = options.List ? std::string() : options.OutputDir;
    if (options.Threads > 0) engine.Threads = options.Threads;
    engine.Inputs = options.Files;
    TExtractor extractor(engine, listener);
    bool failed = false;
    try {
        for (const std::string& file : options.Files) {
            CheckStop();
            listener.StartFile(file);
            try {
                if (extractor.Run(file) == TCutOutcome::Declined)
                    return listener.Finish() ? ExitDeclined : ExitError;
            } catch (const TCarveError& e) {
                listener.Error(e.what());
                failed = true;
            }
        }
    } catch (const TCarveStopped& stop) {
        listener.Finish();
        return 128 + stop.Signal;
    }
    return listener.Finish() && !failed ? ExitOk : ExitError;
}
