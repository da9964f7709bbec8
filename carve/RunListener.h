#pragma once
// What the engine tells its user during a run, and the one question it asks.
#include <cstdint>
#include <string>

struct TVideo;

class TRunListener {
public:
    virtual ~TRunListener() = default;
    // The status line texts, in the order the window shows them.
    virtual void Status(const std::string& text) = 0;
    // The first signature's version is unknown: go on with every "BIK" as a
    // boundary? Asked before every further search, as the window does.
    virtual bool AskUnknownVersion() = 0;
    // A video written or listed, or a candidate skipped.
    virtual void Found(const TVideo& video) = 0;
    // How far the run has come: every byte before done is searched and, when
    // it belongs to a video, written. May throw TCarveStopped.
    virtual void Progress(int64_t done, int64_t total) = 0;
};
