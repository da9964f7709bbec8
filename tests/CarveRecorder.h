#pragma once
// A listener for the carve engine in tests: records what it is told,
// answers the version question with Answer, and lets a test act on progress.
#include "RunListener.h"
#include "Video.h"

#include <functional>
#include <string>
#include <vector>

class TCarveRecorder : public TRunListener {
public:
    std::vector<std::string> Statuses;
    std::vector<TVideo> Videos;
    bool Answer = true;
    int Questions = 0;
    std::function<void(int64_t done, int64_t total)> OnProgress;

    void Status(const std::string& text) override { Statuses.push_back(text); }
    bool AskUnknownVersion() override
    {
        ++Questions;
        return Answer;
    }
    void Found(const TVideo& video) override { Videos.push_back(video); }
    void Progress(int64_t done, int64_t total) override
    {
        if (OnProgress) OnProgress(done, total);
    }
};
