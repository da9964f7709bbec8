#pragma once
// A one-line bar on stderr, redrawn a few times a second; off when stderr is
// no terminal.
#include <chrono>
#include <cstdint>
#include <string>

class TProgressBar {
public:
    explicit TProgressBar(bool enabled) : FEnabled(enabled) {}
    void Show(const std::string& name, int64_t done, int64_t total);
    // Wipes the bar, so that a message takes the line.
    void Clear();

private:
    bool FEnabled;
    bool FShown = false;
    std::chrono::steady_clock::time_point FLast;
};
