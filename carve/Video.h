#pragma once
// One video the run found: where it lies in its container, what was (or
// would be) written, and what its header says.
#include "VideoHeader.h"

#include <cstdint>
#include <string>

struct TVideo {
    std::string File;   // the container
    int Number = 0;     // the Track number; 0 for a candidate that was skipped
    int64_t Offset = 0; // where it begins in the container
    int64_t Length = 0; // bytes written, or that would be written; 0 when skipped
    std::string Track;  // the Track file written, empty when nothing was
    TVideoHeader Header;
    std::string Sha256; // of its bytes, when asked for
    int DuplicateOf = 0; // the number of the earlier video with the same bytes, or 0
};
