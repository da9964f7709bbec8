#pragma once
// Turns the cuts a rule decides into Track files (or, when listing, into
// entries only) and reports each one on the calling thread, in number
// order: a video is reported once its copy is complete and renamed to its
// Track file, a skipped candidate after the videos before it.
#include "Video.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

class TCopier;
struct TCopyJob;
class TInputFiles;
class TSource;
class TRunListener;
class TWakeup;

class TCarver {
public:
    // Writes into outputFolder (ending in '/') through copier, or lists only
    // when copier is null. pump is called while waiting for the copier.
    TCarver(const TSource& source, TRunListener& listener, const std::string& outputFolder, int& nextTrack,
            const TInputFiles& inputs, TCopier* copier, TWakeup& wakeup, std::function<void()> pump);
    ~TCarver();

    // A video from start to before end. A Track file that would be one of
    // the inputs ends the run with an error; nothing is written over it.
    void Cut(int64_t start, int64_t end, const TVideoHeader& header);
    // A candidate at offset that is no video.
    void Skip(int64_t offset, const TVideoHeader& header);
    // Reports what is complete, in order; rethrows the failure of a copy
    // once the videos before it are reported.
    void Report();
    // Waits for every copy and reports it.
    void Drain();
    int Count() const { return FCount; }

private:
    struct TPending {
        TVideo Video;
        bool Numbered;                 // a video, not a skipped candidate
        std::shared_ptr<TCopyJob> Job; // null when nothing is written
    };
    void Queue(TPending pending);
    // Names the video's Track file: its number is given now, in order. A
    // failed copy ends the run: what is pending goes.
    void Commit(TCopyJob& job, TVideo& video);

    const TSource& FSource;
    TRunListener& FListener;
    std::string FOutputFolder;
    int& FNextTrack;
    const TInputFiles& FInputs;
    TCopier* FCopier;
    TWakeup& FWakeup;
    std::function<void()> FPump;
    int FCount = 0;
    std::deque<TPending> FPending;
};
