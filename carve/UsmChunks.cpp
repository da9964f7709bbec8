/*
 * Checks that the bytes at an offset are one whole USM chunk and gives its extent, kind and
 * payload. An accepted chunk is at least 32 bytes long, so a walk that adds Size gets on with each
 * step.
 */
#include "UsmChunks.h"

#include "BigEndian.h"

#include <cstring>

namespace {
// What follows the stream's directory: pictures, sound, alpha, subtitles, cue points.
bool StreamTag(const uint8_t* tag)
{
    for (const char* known : {"@SFV", "@SFA", "@ALP", "@SBT", "@CUE"})
        if (std::memcmp(tag, known, 4) == 0) return true;
    return false;
}
} // namespace

bool ReadUsmChunk(TForwardReader& reader, int64_t at, bool first, TUsmChunk& chunk)
{
    const uint8_t* p = reader.Bytes(at, UsmChunkHead);
    if (!p) return false;
    if (first ? std::memcmp(p, "CRID", 4) != 0 : !StreamTag(p)) return false;
    const int64_t size = 8 + (int64_t)B32(p + 4);
    const int64_t payloadAt = 8 + (int64_t)p[9]; // counted from behind the size
    const int64_t padding = B16(p + 10);
    // A size field of 88 makes a chunk of 96 bytes; with p[9] = 24 and 8 bytes of padding its
    // payload is 96 - 32 - 8 = 56 bytes.
    if (payloadAt < UsmChunkHead || payloadAt + padding > size || at + size > reader.End()) return false;
    chunk.Offset = at;
    chunk.Size = size;
    // Tag's fifth byte stays zero, which ends it as a string for the callers' comparisons.
    std::memcpy(chunk.Tag, p, 4);
    chunk.Channel = p[12];
    chunk.Kind = p[15];
    chunk.Payload = at + payloadAt;
    chunk.PayloadSize = size - payloadAt - padding;
    return true;
}
