#pragma once
// The window's hold on the folder its Track files go to. From its first run
// until it ends, a window marks the folder as one a window writes to; each
// run also takes the folder's lock as the command line does, so no two runs
// write there at once. A window that has the folder to itself numbers as it
// always has, from its own next number, replacing what has that name. Once
// another window marks the folder too, or another run has added Track files
// since this window's last run, it numbers on after the highest number there
// instead, so that it never writes over another run's files.
#include <functional>
#include <memory>
#include <string>

class TOutputLock;

class TFolderHold {
public:
    explicit TFolderHold(const std::string& folder); // ends in a separator
    ~TFolderHold();
    TFolderHold(const TFolderHold&) = delete;
    TFolderHold& operator=(const TFolderHold&) = delete;

    // Takes the folder for a run. While another run holds it, calls waiting()
    // once and then serve() until it is free; what serve() throws ends the
    // wait. Returns the run's first Track number, given the window's next.
    int BeginRun(int next, const std::function<void()>& waiting, const std::function<void()>& serve);
    // Leaves the folder to other runs; the window's mark stays.
    void EndRun();
    // The window numbers on after the files of other runs.
    bool NumbersOn() const { return FNumbersOn; }

private:
    std::string FFolder;
    int FMarkFd = -1;                     // the window's mark, from its first run on
    std::unique_ptr<TOutputLock> FRunLock; // during a run
    bool FNumbersOn = false;
    int FHighestAfterRun = -1; // the highest Track number when this window's last run ended; -1 before
};
