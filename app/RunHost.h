#pragma once
// What a run on the engine asks of the window it runs in: the status line,
// the question, the list, the progress bar, and the window served between
// steps. The main window implements it; the run knows nothing else of it.
#include <cstdint>
#include <string>

struct TVideo;

class TRunHost {
public:
    virtual ~TRunHost() = default;
    virtual void SetStatus(const std::string& text) = 0;
    // The unknown version's question; false ends the run.
    virtual bool AskUnknownVersion() = 0;
    // A video written, or a candidate skipped.
    virtual void AddVideo(const TVideo& video) = 0;
    virtual void ShowProgress(int64_t position, int64_t total) = 0;
    // Serves the window's pending events. Both raise ETerminated once the
    // program is to end (a signal, or the window closed).
    virtual void ProcessMessages() = 0;
    virtual void CheckEnd() = 0;
};
