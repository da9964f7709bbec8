#pragma once
// Turns the cuts a rule decides into Track files (or, when listing, into
// entries only) and reports each one. A video begins before its end is
// known; its bytes follow the pass until the end is decided.
#include "TrackWriter.h"

#include <memory>
#include <string>

class TPass;
class TSource;
class TRunListener;
struct TVideoHeader;

class TCarver {
public:
    // Writes into outputFolder (ending in '/'), or lists only when it is empty.
    TCarver(TPass& pass, const TSource& source, TRunListener& listener, const std::string& outputFolder,
            int& nextTrack);

    // A video starts at offset, inside the pass's window.
    void Begin(int64_t offset);
    // The video begun last ends before end.
    void Finish(int64_t end, const TVideoHeader& header);
    // A candidate at offset that is no video.
    void Skip(int64_t offset, const TVideoHeader& header);
    int Count() const { return FCount; }

private:
    TPass& FPass;
    const TSource& FSource;
    TRunListener& FListener;
    std::string FOutputFolder;
    int& FNextTrack;
    int FCount = 0;
    int64_t FStart = 0;
    std::unique_ptr<TTrackWriter> FWriter;
};
