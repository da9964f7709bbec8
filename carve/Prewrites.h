#pragma once
// Track files begun by the search from the bytes its window already holds,
// so that a video's bytes are read once, not once to be found and again to
// be copied. Each begins at a signature, as an unnamed file of its own
// (TTrackWriter), and is fed window by window up to where the cut is
// predicted to end it. The copier takes it over by its start when the cut
// releases that video: it writes what is still missing and gives it the
// Track file's name, in number order as ever. A begun file the cut does not
// take goes unnamed, so the Track files are the same as without it; where
// the cut passes over more signatures than it takes, no more are begun.
//
// A full disk: a write that fails here drops every begun file, and so does
// one of the copier's writes that fails for want of room (it then tries its
// video once more). What fills the disk is then the same as one video after
// the other would write.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TTrackWriter;
struct TCandidate;

class TPrewrites {
public:
    // Files in folder (ends in '/'); end(start, next) is where the cut ends
    // a video at start when the next signature is at next. A search reads
    // windowSize bytes at a time while it feeds a file.
    TPrewrites(std::string folder, std::function<int64_t(int64_t start, int64_t next)> end, size_t windowSize);
    ~TPrewrites();
    TPrewrites(const TPrewrites&) = delete;
    TPrewrites& operator=(const TPrewrites&) = delete;

    size_t WindowSize() const { return FWindowSize; }

    struct TFile;
    // The file begun at start, and how far it has the video's bytes: up to
    // its last whole page in the file, the rest in carry, for the copier to
    // write first, so that its writes begin on a page too. Null when there
    // is none. Files begun before start are never taken, and go.
    std::unique_ptr<TTrackWriter> Take(int64_t start, int64_t& written, std::vector<uint8_t>& carry);
    // Drops every begun file, so that its room is free again, and begins no
    // more.
    void Drop();

private:
    friend class TPrewriteFeed;
    std::shared_ptr<TFile> Begin(int64_t start); // null when none is begun

    const std::string FFolder;
    const std::function<int64_t(int64_t, int64_t)> FEnd;
    const size_t FWindowSize;
    const size_t FMostOpen; // each file holds a descriptor
    std::mutex FMutex;
    std::map<int64_t, std::shared_ptr<TFile>> FFiles; // by start, not yet taken
    bool FDropped = false;
    size_t FPassed = 0, FTaken = 0; // begun files the cut passed over, and took
};

// One part's search feeding the files begun at its signatures; one thread.
class TPrewriteFeed {
public:
    explicit TPrewriteFeed(TPrewrites& prewrites) : FPrewrites(prewrites) {}

    // The window's bytes from at, and the candidates that begin in it, in
    // file order. A window that does not follow the one before ends the
    // files fed so far.
    void Window(int64_t at, const uint8_t* data, size_t count, const TCandidate* found, size_t candidates);
    // Whether a file takes the next window's bytes.
    bool Feeding() const { return !FFed.empty(); }

private:
    // Appends count bytes of data to file; throws TTrackFailure.
    static void Feed(TPrewrites::TFile& file, const uint8_t* data, size_t count);

    TPrewrites& FPrewrites;
    std::vector<std::shared_ptr<TPrewrites::TFile>> FFed; // still being fed, in file order
};
