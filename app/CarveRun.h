#pragma once
// The window's run on carve/: for files too large for the hidden editor and
// for the exact cut. It shows the same texts, asks the same question and
// reports each video to the window as the editor's run does; the Track files
// take the window's numbers, which go on across files and runs.
#include "Files.h"
#include "RunListener.h"

#include <string>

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
    std::string FinalTrack(const std::string& engineTrack) const;
    std::string InWindowTerms(std::string message) const;

    TMainForm& FForm;
    bool FExact;
    int FFirstNumber = 0;  // the window's number of the engine's Track001
    std::string FStaging;  // where the engine writes, ending in '/'
    TFileId FChosen;       // the chosen file, which no Track file may replace
};
