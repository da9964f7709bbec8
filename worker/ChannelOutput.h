#pragma once
// FFmpeg's output for a conversion in the worker: every write goes to the
// program with its offset, and the program writes it into a file of its
// choice. An MP4's index is written at its end and its sizes patched at its
// start, so the output keeps its length and seeks within it.
#include "FFmpegPointers.h"
#include "WorkerProtocol.h"

class TChannelOutput {
public:
    explicit TChannelOutput(TChannel& channel);
    ~TChannelOutput();
    TChannelOutput(const TChannelOutput&) = delete;
    TChannelOutput& operator=(const TChannelOutput&) = delete;

    AVIOContext* Context() const { return FContext; }

private:
    static int Write(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    TChannel& FChannel;
    int64_t FPosition = 0, FLength = 0;
    AVIOContext* FContext = nullptr;
};
