#pragma once
// The viewer's command line: a file to show and the place to show it at.
// Read before the window exists, so --help and --version need no display.
#include <string>

struct TViewerOptions {
    std::string File;       // empty: the open dialog asks for one
    std::string Offset;     // as typed, empty when not given
    std::string Length;     // as typed, empty when not given
};

// Returns -1 when the window is to start, else the exit status to end with
// (after --help, --version or a usage error, whose text is printed here).
int ParseViewerOptions(int argc, char** argv, TViewerOptions& options);
