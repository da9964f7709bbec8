#pragma once
// The window's run on carve/: for files too large for the hidden editor and
// for the exact cut. It shows the same texts, asks the same question and
// reports each video to the window as the editor's run does; the Track files
// take the window's numbers, which go on across files and runs.
#include "RunListener.h"

#include <QElapsedTimer>

#include <cstdint>
#include <string>

class TRunHost;

class TCarveRun : public TRunListener {
public:
    // The run's choice: the hidden editor holds files below 2 GiB and cuts
    // as the window always has; anything else runs on the engine.
    static bool Takes(int64_t size, bool exact);

    // trackNumber: the window's next Track number, moved on with each video.
    TCarveRun(TRunHost& host, int& trackNumber, bool exact) : FHost(host), FTrackNumber(trackNumber), FExact(exact) {}

    // The file into folder (ending in a separator); throws what ends the
    // run, as the editor's run does.
    void Run(const std::string& file, const std::string& folder);

    void Status(const std::string& text) override;
    bool AskUnknownVersion() override;
    void Found(const TVideo& video) override;
    void Progress(int64_t done, int64_t total) override;

private:
    TRunHost& FHost;
    int& FTrackNumber;
    bool FExact;
    QElapsedTimer FSinceMessages; // since the window was last served
};
