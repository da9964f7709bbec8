#pragma once
// The window's run on carve/: for files too large for the hidden editor and
// for the exact cut. It shows the same texts, asks the same question and
// reports each video to the window as the editor's run does; the Track files
// take the window's numbers, which go on across files and runs.
#include "RunListener.h"

#include <QElapsedTimer>

class TMainForm;

class TCarveRun : public TRunListener {
public:
    TCarveRun(TMainForm& form, bool exact) : FForm(form), FExact(exact) {}

    // The chosen file; throws what ends the run, as the editor's run does.
    void Run();

    void Status(const std::string& text) override;
    bool AskUnknownVersion() override;
    void Found(const TVideo& video) override;
    void Progress(int64_t done, int64_t total) override;

private:
    TMainForm& FForm;
    bool FExact;
    QElapsedTimer FSinceMessages; // since the window was last served
};
