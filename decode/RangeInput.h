#pragma once
// FFmpeg's input over a video's range: reads and seeks stay inside it, so
// the demuxer sees the video as a file of its own.
#include "FFmpegPointers.h"
#include "VideoBytes.h"

#include <string>

class TRangeInput {
public:
    explicit TRangeInput(const TVideoBytes& video);
    ~TRangeInput();
    TRangeInput(const TRangeInput&) = delete;
    TRangeInput& operator=(const TRangeInput&) = delete;

    AVIOContext* Context() const { return FContext; }
    // Why a read of the reader failed (FFmpeg then saw an I/O error), or
    // empty.
    const std::string& ReadFailure() const { return FReadFailure; }

private:
    static int Read(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    TVideoBytes FVideo;
    int64_t FPosition = 0; // from the range's start
    std::string FReadFailure;
    AVIOContext* FContext = nullptr;
};
