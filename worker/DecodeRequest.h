#pragma once
// One piece of decoding a program asks of a worker, and what comes of it.
#include "DecodeCheck.h"
#include "RgbImage.h"
#include "WorkerProtocol.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TByteReader;

struct TDecodeRequest {
    TJobKind Kind = TJobKind::Check;
    const TByteReader* Reader = nullptr; // read on the calling thread, within the range only
    int64_t Offset = 0;
    int64_t Length = 0;
    std::string Format;  // Convert: "mp4"
    int OutputFd = -1;   // Convert: the converted bytes are written here at their offsets
    // Told the frames done of the frames listed as they come, and asked a few
    // times a second while the worker is silent; false stops the work.
    std::function<bool(int64_t done, int64_t total)> Continue;
};

struct TDecodeOutcome {
    bool Stopped = false; // Continue said stop: nothing else holds
    // The verdict. Unjudged, with the reason, when the worker crashed, hung,
    // broke the protocol or could not read the bytes.
    TDecodeCheck Check;
    int WriteError = 0;        // Convert: errno of a failed write to OutputFd; the check is then void
    TRgbImage Picture;         // Picture, when the first frame decoded
    std::vector<uint8_t> Png;  // Png, when the first frame decoded
};
