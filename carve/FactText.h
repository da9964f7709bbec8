#pragma once
// How every face of the program writes what it knows of a video: the
// window's list, the viewer's panels and the command line's table take their
// column names and cell texts from here, so that all three say the same
// thing the same way. German number formats: decimal comma, thousands
// grouped with points; offsets in hex, their decimal value beside them where
// there is room for it (a tooltip).
#include "Video.h"

#include <cstdint>
#include <string>
#include <vector>

// What a cell shows where a fact is missing.
extern const char* const NoFact;

// "0x1F40"
std::string OffsetText(int64_t offset);
// "8.000 dezimal": the offset's other form, for a tooltip.
std::string DecimalOffsetText(int64_t offset);
// "1.073.741.824"
std::string GroupedNumber(int64_t value);
// "1 Byte", "53.156 Bytes"
std::string ByteCountText(int64_t count);
// The value with places decimals and a decimal comma: "29,97".
std::string Decimal(double value, int places);
// "640 × 480"
std::string PictureSizeText(uint32_t width, uint32_t height);
// "2,6 s" below a minute, else "1:05" or "1:02:05" in whole seconds.
std::string DurationText(double seconds);
// "gültig", or "ungültig: " and the reason.
std::string VerdictText(const TVideoHeader& header);

// The columns every list of videos shows, in this order; a face may add
// its own after them (the window's Track file) or before the verdict (the
// command line's hash).
enum TFactColumn {
    FactNumber, FactOffset, FactLength, FactSignature, FactPicture, FactFrames, FactRate, FactDuration, FactAudio,
    FactVerdict, FactColumnCount
};
extern const char* const FactHeads[FactColumnCount];
// Numbers line up on the right.
bool FactRightAligned(int column);
// The cells of one video, a column each; an invalid header's facts are
// mostly noise, so a skipped candidate shows only where it lies, its
// signature and the reason.
std::vector<std::string> FactCells(const TVideo& video);
