// reeltrawl-cli: finds the Bink (and Smacker) videos in each chosen file, or
// in every file below the chosen folders, and writes them as Track files,
// lists them, or describes them in JSON, on the carve engine.
#include "CallFiles.h"
#include "CheckText.h"
#include "CarveError.h"
#include "Extractor.h"
#include "Options.h"
#include "OutputLock.h"
#include "ProgressBar.h"
#include "Report.h"
#include "RunListener.h"
#include "RunTexts.h"
#include "StopSignals.h"
#include "Video.h"
#include "VideoDecoding.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
void CheckStop()
{
    if (int signal = StopSignal()) throw TCarveStopped(signal);
}

// Whether stdout is a pipe whose reader has gone with output still unread:
// output lost as much as by a failed write.
bool OutputLeftInPipe()
{
    pollfd out = {STDOUT_FILENO, 0, 0};
    int unread = 0;
    return ::poll(&out, 1, 0) == 1 && (out.revents & POLLERR) && ::ioctl(STDOUT_FILENO, FIONREAD, &unread) == 0 &&
           unread > 0;
}

// A line on stderr, in one write. The program uses C's streams only: setting
// up C++'s costs a call on a small file a tenth of its time.
void ErrorLine(const std::string& text)
{
    const std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// "1 Datei", "2 Dateien".
std::string Count(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Status lines go to stdout, unless stdout carries the table or the JSON
// document; errors, questions and the progress bar go to stderr.
class TCliListener : public TRunListener {
public:
    explicit TCliListener(const TOptions& options)
        : FOptions(options), FStatusToStdout(!options.List && !options.Json), FProgress(::isatty(STDERR_FILENO))
    {
    }

    // The next file, after done bytes of the call's total.
    void StartFile(const std::string& file, int64_t done, int64_t total)
    {
        FFile = file;
        FCallDone = done;
        FCallTotal = total;
    }
    // Sets up decoding for the options that need it, over the call's inputs,
    // on as many threads as the search may use.
    void StartDecoding(std::shared_ptr<const std::vector<std::string>> inputs)
    {
        FDecodeThreads = FOptions.Threads > 0 ? FOptions.Threads : std::max(1u, std::thread::hardware_concurrency());
        FDecoding = std::make_unique<TVideoDecoding>(FOptions, std::move(inputs), FDecodeThreads);
    }
    // Whether a picture or converted video could not be written.
    bool DecodingFailed() const { return FDecodingFailed; }
    // Waits for the videos still being decoded and reports them, in order.
    // Throws TCarveStopped when a signal asks to stop.
    void ReportDecoded()
    {
        // Once stopped, a video whose decoding ended in the stop is not met again.
        CheckStop();
        while (!FDecoded.empty()) ReportFirstDecoded();
    }
    // Videos written, or listed when nothing is written.
    int Videos() const { return FVideoCount; }

    void Status(const std::string& text) override
    {
        // After the videos before it, as when they were decoded one by one;
        // a stop is heard at the engine's next step, and a stopped run
        // reports no more steps.
        try {
            ReportDecoded();
        } catch (const TCarveStopped&) {
            return;
        }
        // Like a status line: a text shown again is no new line.
        if (text == FLastStatus) return;
        FLastStatus = text;
        FProgress.Clear();
        if (FStatusToStdout) Print(text + "\n");
        else ErrorLine(text);
    }

    bool AskUnknownVersion() override
    {
        FProgress.Clear();
        if (FOptions.Mode != TAnswerMode::Ask) return FOptions.Mode == TAnswerMode::Yes;
        if (!::isatty(STDIN_FILENO)) return false;
        std::fprintf(stderr, "%s [j/n] ", carve::UnsupportedVersionQuestion);
        // The answer is the line's first character; the rest of the line goes.
        const int answer = std::fgetc(stdin);
        for (int c = answer; c != '\n' && c != EOF;) c = std::fgetc(stdin);
        CheckStop();
        return answer == 'j' || answer == 'J' || answer == 'y' || answer == 'Y';
    }

    void Found(const TVideo& video) override
    {
        FProgress.Clear();
        if (video.Number > 0) ++FVideoCount;
        if (!FDecoding) return Report(video, {});
        // Decoded meanwhile on a thread of its own, reported in order.
        while (FDecoded.size() >= (size_t)FDecodeThreads) ReportFirstDecoded();
        const bool decodes = video.Number > 0 && video.DuplicateOf == 0;
        FDecoded.push_back({video, decodes ? std::async(std::launch::async, [this, video] { return FDecoding->Decode(video); })
                                           : std::future<TDecodeFindings>()});
        while (!FDecoded.empty() && (!FDecoded.front().Findings.valid() ||
                                     FDecoded.front().Findings.wait_for(std::chrono::seconds(0)) == std::future_status::ready))
            ReportFirstDecoded();
    }

    // The first video still to be reported, once decoded, with what its
    // progress shows meanwhile.
    void ReportFirstDecoded()
    {
        TDecodeVideo& first = FDecoded.front();
        TDecodeFindings findings;
        if (first.Findings.valid()) {
            while (first.Findings.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
                CheckStop();
                std::string what;
                int64_t done, total;
                if (FDecoding->Progress(what, done, total)) FProgress.Show(what, done, total);
            }
            findings = first.Findings.get();
            FFindingsOf[first.Video.Number] = findings;
        } else if (const auto earlier = FFindingsOf.find(first.Video.DuplicateOf); earlier != FFindingsOf.end()) {
            // A video whose bytes came before shares the first one's findings.
            findings = earlier->second;
            findings.Errors.clear();
        }
        const TVideo video = first.Video;
        FDecoded.pop_front();
        for (const std::string& error : findings.Errors) Error(error);
        FDecodingFailed = FDecodingFailed || !findings.Errors.empty();
        Report(video, findings);
    }

    void Report(const TVideo& video, const TDecodeFindings& findings)
    {
        FProgress.Clear();
        if (FOptions.Json) {
            FVideos.push_back(video);
            if (FDecoding) FFindings.push_back(findings);
        } else if (FOptions.List) {
            if (video.File != FListedFile) {
                Print((FListedFile.empty() ? "" : "\n") + video.File + ":\n" +
                      ListHeading(FOptions.Hash, FOptions.Verify));
                FListedFile = video.File;
            }
            Print(ListRow(video, FOptions.Hash, FOptions.Verify ? &findings : nullptr));
        } else if (video.DuplicateOf > 0) {
            Print("Video bei Offset " + std::to_string(video.Offset) + " gleicht Nr. " +
                  std::to_string(video.DuplicateOf) + " (" + video.Track + "): nicht noch einmal geschrieben\n");
        } else if (video.Number > 0 && (FOptions.Hash || findings.Check)) {
            if (FOptions.Hash) Print(video.Sha256 + "  " + video.Track + "\n");
            if (findings.Check) Print(video.Track + ": " + CheckText(*findings.Check) + "\n");
        } else if (video.Number == 0) {
            Print("Kein Video bei Offset " + std::to_string(video.Offset) + " (" + video.Header.Signature +
                  "): " + video.Header.Problem + "\n");
        }
    }

    void Progress(int64_t done, int64_t total) override
    {
        CheckStop();
        FProgress.Show(FFile.substr(FFile.find_last_of('/') + 1), FCallDone + std::min(done, total), FCallTotal);
    }

    void Error(const std::string& text)
    {
        FProgress.Clear();
        ErrorLine(text);
    }

    // A closing line, where the status lines go.
    void Summary(const std::string& text)
    {
        FProgress.Clear();
        if (FStatusToStdout) Print(text + "\n");
        else ErrorLine(text);
    }

    // The JSON document, once, with whatever was found. False when stdout
    // lost any of the output, which is then reported. When the reader of
    // stdout has gone, the program ends here as SIGPIPE would, silently.
    bool Finish()
    {
        try {
            ReportDecoded();
        } catch (...) {
            // Stopped, or no worker starts: what is left is not reported.
            FDecoded.clear();
        }
        FProgress.Clear();
        if (FOptions.Json) Print(JsonDocument(FVideos, FOptions.Hash, FOptions.Unique, FFindings));
        if (StopSignal() == SIGPIPE || OutputLeftInPipe()) std::exit(128 + SIGPIPE);
        if (FOutputError == 0) return true;
        ErrorLine("Ausgabe kann nicht geschrieben werden: Standardausgabe (" + SystemErrorText(FOutputError) + ")");
        return false;
    }

private:
    const TOptions& FOptions;
    // Writes to stdout at once; the first failure's reason is kept. A reader
    // gone (EPIPE) is no error: its SIGPIPE stops the run at the next check,
    // and nothing more is written.
    void Print(const std::string& text)
    {
        if (FOutputError != 0 || StopSignal() == SIGPIPE) return;
        errno = 0;
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        if (std::ferror(stdout) && errno != EPIPE) FOutputError = errno != 0 ? errno : EIO;
    }

    bool FStatusToStdout;
    int FOutputError = 0;
    int FVideoCount = 0;
    int64_t FCallDone = 0, FCallTotal = 0;
    TProgressBar FProgress;
    std::string FFile, FListedFile, FLastStatus;
    std::vector<TVideo> FVideos;
    std::unique_ptr<TVideoDecoding> FDecoding; // with the options that decode
    std::vector<TDecodeFindings> FFindings;    // for FVideos, when decoding
    // Videos found and not yet reported, each decoding on a thread of its own
    // (none for a skipped candidate or a video whose bytes came before).
    struct TDecodeVideo {
        TVideo Video;
        std::future<TDecodeFindings> Findings;
    };
    std::deque<TDecodeVideo> FDecoded;
    std::map<int, TDecodeFindings> FFindingsOf; // by Track number
    int FDecodeThreads = 1;
    bool FDecodingFailed = false;
};
} // namespace

int main(int argc, char** argv)
{
    TOptions options;
    if (int code = ParseArguments(argc, argv, options); code >= 0) return code;
    InstallStopSignals();

    TCliListener listener(options);
    const bool writing = !options.List;
    bool failed = false;
    try {
        // Held for the whole call, so that two calls never mix their Track files.
        std::unique_ptr<TOutputLock> lock;
        if (writing)
            lock = std::make_unique<TOutputLock>(
                options.OutputDir,
                [&] {
                    listener.Error("Der Ausgabeordner " + options.OutputDir +
                                   " wird von einem anderen Aufruf benutzt: warte, bis er frei ist...");
                },
                StopSignal);
        TCallFiles files = CallFiles(options.Files, options.Recursive, writing ? options.OutputDir : "");
        for (const TUnreadable& u : files.Unreadable)
            listener.Error("Datei kann nicht geladen werden: " + u.Path + " (" + u.Reason + ")");
        failed = !files.Unreadable.empty();

        TExtractOptions engine;
        engine.Exact = options.Exact;
        engine.Formats = options.Formats;
        engine.OutputFolder = writing ? options.OutputDir : std::string();
        if (options.Threads > 0) engine.Threads = options.Threads;
        const auto paths = std::make_shared<const std::vector<std::string>>(std::move(files.Paths));
        engine.Inputs = paths;
        if (options.Decodes()) listener.StartDecoding(paths);
        engine.Hash = options.Hash;
        engine.Unique = options.Unique;
        engine.FirstTrack = lock && !options.Overwrite ? (int64_t)lock->HighestTrackNumber() + 1 : 1;
        TExtractor extractor(engine, listener);
        int read = 0, unreadable = (int)files.Unreadable.size();
        int64_t done = 0;
        for (size_t i = 0; i < paths->size(); ++i) {
            CheckStop();
            listener.StartFile((*paths)[i], done, files.TotalSize);
            done += files.Sizes[i];
            bool readable = true;
            try {
                if (extractor.Run((*paths)[i]) == TCutOutcome::Declined)
                    return listener.Finish() ? ExitDeclined : ExitError;
            } catch (const TCarveError& e) {
                listener.Error(e.what());
                failed = true;
                readable = dynamic_cast<const TSourceError*>(&e) == nullptr;
            }
            ++(readable ? read : unreadable);
        }
        listener.ReportDecoded();
        if (options.Recursive)
            listener.Summary(Count(read, "Datei", "Dateien") + " gelesen, " + Count(listener.Videos(), "Video", "Videos") +
                             (writing ? " geschrieben, " : " gefunden, ") +
                             Count(unreadable, "Datei", "Dateien") + " nicht lesbar");
    } catch (const TCarveStopped& stop) {
        listener.Finish();
        return 128 + stop.Signal;
    } catch (const TCarveError& e) {
        listener.Error(e.what());
        listener.Finish();
        return ExitError;
    }
    return listener.Finish() && !failed && !listener.DecodingFailed() ? ExitOk : ExitError;
}
