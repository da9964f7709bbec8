#pragma once
// Building a header's list of fields for display, the same way in every
// format: numbers in decimal, flags in hex, meanings in German words.
#include "ByteReader.h"
#include "VideoHeader.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

THeaderField NumberField(std::string name, int64_t offset, int size, int64_t value, std::string meaning = {});
THeaderField HexField(std::string name, int64_t offset, int size, uint32_t value, std::string meaning = {});
// Appends the fields that end at or before end (the file's end) to the header's.
void AddFieldsBefore(TVideoHeader& header, std::vector<THeaderField> fields, int64_t end);

// Reads the first size bytes of the video at offset into bytes (fewer at the
// file's end, available saying how many) and starts its header: the format's
// name and the signature those bytes show.
TVideoHeader OpenHeader(std::string format, const TByteReader& source, int64_t offset, uint8_t* bytes, int64_t size,
                        int64_t& available);

// The first four bytes (fewer at the end of the file), unprintable ones as '?'.
std::string SignatureText(const uint8_t* bytes, int64_t available);
// "00 00 01 BA": a binary signature as its bytes in hex.
std::string HexBytesText(const uint8_t* bytes, int64_t count);
// "Bild: 640 × 480".
std::string PictureText(uint32_t width, uint32_t height);
// "30/1 = 30,00 Bilder/s".
std::string FrameRateText(uint64_t num, uint64_t den);
// "a, b": the names of the bits set in flags; "keine" for no bit set.
std::string FlagNames(uint32_t flags, const std::vector<std::pair<uint32_t, const char*>>& names);

// Why a header is no video, and the field at fault: its offset from the
// video's start, -1 when no single field is.
struct TVerdict {
    std::string Problem;
    int64_t Field = -1;
};

// Points InvalidField at the field that starts at offset; -1 when no field
// starts there (no single field is at fault).
void MarkInvalid(TVideoHeader& header, int64_t offset);

// Gives the header the verdict on the video at offset: its problem, whether
// it is valid and, where it has fields, the one at fault; the fields, found
// as a walk came by them, go in file order first.
void ApplyVerdict(TVideoHeader& header, const TVerdict& verdict, int64_t offset);


// Sets the frame rate num/den in lowest terms, halved until both fit 32 bits;
// nothing when either is 0.
void SetReducedFrameRate(TVideoHeader& header, uint64_t num, uint64_t den);
