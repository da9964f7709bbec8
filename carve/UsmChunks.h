#pragma once
// The chunks of a CRI USM file ("CRID", "@SFV", "@SFA", …): a tag, a
// big-endian size of what follows, a head of 24 bytes (where its payload
// begins, the padding behind it, the channel, what the payload holds) and
// the payload. Shared by the header check and the stream decoding reads.
#include "ForwardReader.h"

#include <cstdint>

struct TUsmChunk {
    int64_t Offset = 0;  // of its tag
    int64_t Size = 0;    // the whole chunk, tag and size included
    char Tag[5] = {};
    int Channel = 0;
    int Kind = 0;        // UsmData, UsmTable, UsmSectionEnd, UsmSeek
    int64_t Payload = 0; // offset of its payload
    int64_t PayloadSize = 0;
};

constexpr int UsmData = 0, UsmTable = 1, UsmSectionEnd = 2;
constexpr int64_t UsmChunkHead = 32;

// The chunk at at, read through reader; false when the bytes there are no
// chunk of a USM stream ("CRID" only where first is true) or it does not fit
// before the reader's end.
bool ReadUsmChunk(TForwardReader& reader, int64_t at, bool first, TUsmChunk& chunk);
