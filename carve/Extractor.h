#pragma once
// A run over the chosen files, one after the other, with the Track numbers
// going on across them.
#include "SeedCut.h"

#include <cstddef>
#include <string>

class TRunListener;

struct TExtractOptions {
    bool Exact = false;       // the header's cut instead of the window's
    std::string OutputFolder; // ends in '/'; empty: list only, write nothing
    // Bytes per read of the pass; with the carried bytes, twice this is the
    // run's only sizeable memory.
    size_t ReadSize = 1 << 20;
};

class TExtractor {
public:
    TExtractor(const TExtractOptions& options, TRunListener& listener) : FOptions(options), FListener(listener) {}

    // One file. Throws TCarveError when the file's run fails (what was
    // completed stays), TCarveStopped when the listener stops it.
    TCutOutcome Run(const std::string& file);

private:
    TExtractOptions FOptions;
    TRunListener& FListener;
    int FNextTrack = 1;
};
