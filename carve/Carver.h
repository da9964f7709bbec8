#pragma once
// Turns the cuts a rule decides into Track files (or, when listing, into
// entries only) and reports each one on the calling thread, in number
// order. A video is numbered when all before it are reported and its hash,
// when asked, is known: a duplicate then takes no number and no room, and
// only one Track file is written at a time. It is reported once its Track
// file is complete; a skipped candidate after the videos before it.
#include "Video.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

class TCopier;
struct TCopyJob;
class TInputFiles;
class TSource;
class TRunListener;
class TWakeup;

// The first video of each SHA-256 in a call: later ones with the same bytes
// are not written again.
struct TFirstVideo {
    int Number;
    std::string Track;
};
using TFirstVideos = std::map<std::string, TFirstVideo>;

struct TCarveTarget {
    std::string OutputFolder; // ends in '/'; empty: list only, write nothing
    bool Hash = false;        // the SHA-256 of every video
    TFirstVideos* Unique = nullptr; // set: write each video's bytes once only
};

class TCarver {
public:
    // Copies and hashes through copier; pump is called while waiting for it.
    TCarver(const TSource& source, TRunListener& listener, const TCarveTarget& target, int64_t& nextTrack,
            const TInputFiles& inputs, TCopier& copier, TWakeup& wakeup, std::function<void()> pump);
    ~TCarver();

    // A video from start to before end, its Track file with extension. A
    // Track file that would be one of the inputs ends the run with an error;
    // nothing is written over it.
    void Cut(int64_t start, int64_t end, const TVideoHeader& header, const std::string& extension = ".bik");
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
        std::string Extension;
        std::shared_ptr<TCopyJob> Job; // null when nothing is read again
        bool Released = false;         // numbered, and its job released to the copier
    };
    void Queue(TPending pending);
    // Gives the video its number and its Track file to write, or makes it a
    // duplicate of the first with its bytes.
    void Number(TPending& pending);
    // A failed read or copy ends the run: what is pending goes.
    [[noreturn]] void Fail(TPending& pending);

    const TSource& FSource;
    TRunListener& FListener;
    TCarveTarget FTarget;
    int64_t& FNextTrack;
    const TInputFiles& FInputs;
    TCopier& FCopier;
    TWakeup& FWakeup;
    std::function<void()> FPump;
    int FCount = 0;
    std::deque<TPending> FPending;
    bool FReporting = false;
};
