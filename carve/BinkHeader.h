#pragma once
// The Bink header at a position of the container: the 44-byte header
// ("BIK" or "KB2", a revision letter, little-endian 32-bit fields), the audio
// tables and the frame index, with the verdict whether they describe a video.
#include "VideoHeader.h"

class TByteReader;

// Reads and judges the header at offset, with its fields for display when
// asked; never throws for bad contents, only for a failed read.
TVideoHeader ReadBinkHeader(const TByteReader& source, int64_t offset, THeaderDetail detail = THeaderDetail::Verdict);
