#pragma once
// The one sequential pass over a container: a window of large reads slides
// from the start to the end, the scan searches in it, and the bytes of the
// video being cut are handed from the same window to its sink, so every byte
// is read once. While a video is copied, the next read is under way as the
// window is worked on.
#include "ReadAhead.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TSource;

class TByteSink {
public:
    virtual ~TByteSink() = default;
    virtual void Write(const uint8_t* data, size_t count) = 0;
};

class TPass {
public:
    // Reads readSize bytes at a time; onRead hears how far the reads have
    // come after each one, and may throw to end the pass.
    TPass(const TSource& source, size_t readSize, std::function<void(int64_t)> onRead);

    // The leftmost position at or after from where one of the patterns
    // begins and fits in the file, or -1. Afterwards the window holds the
    // match and the lookahead bytes after its start (fewer at the end of the
    // file); lookahead and patterns are shorter than Carry. from never goes
    // back before an earlier result.
    int64_t Find(const std::vector<std::string>& patterns, int64_t from, size_t lookahead);
    // A byte in the window (a found match or its lookahead).
    uint8_t At(int64_t position) const;

    // From position on, every byte the window passes goes to sink.
    void Follow(TByteSink& sink, int64_t position);
    // Hands the sink the bytes up to end, reading on as far as needed.
    void Deliver(int64_t end);
    void Unfollow() { FSink = nullptr; }

    // The most a slide keeps of the window it leaves.
    static constexpr size_t Carry = 4096;
    // The read size while no sink follows the window.
    static constexpr size_t ScanReadSize = 64 * 1024;

private:
    struct TCached {
        std::string Pattern;
        int64_t Generation = -1, From = 0, HayEnd = 0, Result = -1;
    };
    // Drops the bytes before begin (handing them to the sink first) and
    // moves the window on by one read.
    void Slide(int64_t begin);
    int64_t FindOne(const std::string& pattern, size_t index, int64_t from, int64_t hayEnd);

    const TSource& FSource;
    std::function<void(int64_t)> FOnRead;
    size_t FReadSize;
    // Two buffers, each room for the carried bytes and one read: the window
    // lies in one while the next read fills the other.
    std::vector<uint8_t> FBuffers[2];
    int FCurrent = 0;
    uint8_t* FData = nullptr;     // the window's first byte
    int64_t FBegin = 0, FEnd = 0; // the file's bytes [FBegin, FEnd) are in the window
    int64_t FGeneration = 0;      // counts slides: cached results hold within one window
    std::vector<TCached> FCache;  // per pattern slot: the last search, reused while it still answers
    TByteSink* FSink = nullptr;
    int64_t FSinkPos = 0; // the next byte the sink gets
    TReadAhead FReadAhead; // last: it stops before the buffers it fills go
};
