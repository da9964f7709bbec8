#pragma once
// A USM video's pictures as the elementary stream they carry: the payloads
// of the first picture channel's data chunks, one after another, read
// through the video's own bytes. What a decoder reads in place of the USM
// file, for which FFmpeg has no demuxer.
#include "ByteReader.h"

#include <cstdint>
#include <vector>

class TUsmVideoStream : public TByteReader {
public:
    // The video of length bytes at offset of source; its chunks are walked
    // once, here.
    TUsmVideoStream(const TByteReader& source, int64_t offset, int64_t length);
    int64_t Size() const override { return FSize; }
    void Read(int64_t offset, uint8_t* data, size_t count) const override;

private:
    struct TRun {
        int64_t Stream = 0; // where it begins in the stream
        int64_t Source = 0; // and in the source
        int64_t Length = 0;
    };
    const TByteReader& FSource;
    std::vector<TRun> FRuns;
    int64_t FSize = 0;
};
