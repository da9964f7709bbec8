#pragma once
// The command line's options, read from the arguments.
#include "VideoFormat.h"

#include <string>
#include <vector>

enum class TAnswerMode { Ask, Yes, No };

struct TOptions {
    std::string OutputDir = "."; // ends in '/' once parsed
    TAnswerMode Mode = TAnswerMode::Ask;
    bool Exact = false;
    std::vector<const TVideoFormat*> Formats = ExactFormats(); // those --exact looks for
    bool List = false;
    bool Json = false;
    int Threads = 0; // 0: one per core
    bool Recursive = false;
    bool Hash = false;
    bool Unique = false;
    bool Overwrite = false;
    bool Verify = false;     // decode every frame of every video
    bool Thumbnails = false; // its first frame as TrackNNN.png
    std::string Convert;     // a format ("mp4") to convert each playable video to, or empty
    std::vector<std::string> Files;

    // Whether an option needs the decoding module.
    bool Decodes() const { return Verify || Thumbnails || !Convert.empty(); }
};

enum ExitCode { ExitOk = 0, ExitError = 1, ExitUsage = 2, ExitDeclined = 3 };

// Returns -1 when the options are sound, else the exit code to end with
// (after --help, --version or a usage error, whose text is printed here).
int ParseArguments(int argc, char** argv, TOptions& options);
