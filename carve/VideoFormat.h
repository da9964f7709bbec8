#pragma once
// One video format as the exact cut knows it: the signatures that begin a
// candidate, the extension of its Track files and the header check that
// gives its exact length and facts. A new format is one more implementation
// and one more entry in ExactFormats().
#include "VideoHeader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TByteReader;

class TVideoFormat {
public:
    virtual ~TVideoFormat() = default;
    // "bink", "smacker": the format's name in reports.
    virtual const char* Name() const = 0;
    // "Bink", "Interplay MVE": its name for people, in help texts and titles.
    virtual const char* Title() const { return Name(); }
    // The byte strings that mark a candidate, SignatureOffset() bytes into
    // the video (0: they begin it). A signature and its offset fit in
    // SignatureSpan bytes.
    virtual const std::vector<std::string>& Signatures() const = 0;
    virtual int SignatureOffset() const { return 0; }
    // Of its Track files, with the dot.
    virtual const char* Extension() const = 0;
    // The FFmpeg demuxer that reads it ("bink", "smk"): decoding opens a
    // video with it and probes nothing.
    virtual const char* Demuxer() const = 0;
    // Reads and judges the header at offset, with its fields for display
    // when asked; never throws for bad contents, only for a failed read.
    virtual TVideoHeader Check(const TByteReader& source, int64_t offset,
                               THeaderDetail detail = THeaderDetail::Verdict) const = 0;
};

// Every format of the exact cut: Bink and Smacker first, then the others.
const std::vector<const TVideoFormat*>& ExactFormats();

// The formats of the exact cut with their signatures, for a help text:
// "Bink (BIK, KB2), Smacker (SMK2, SMK4)"; bytes that are no letters in hex.
std::string ExactFormatsText();

// Bytes from a video's start that hold any format's signature.
constexpr size_t SignatureSpan = 32;

// The format one of whose signatures marks a video beginning at bytes (count
// of them readable, SignatureSpan are enough for every format), or nullptr.
const TVideoFormat* FormatAt(const uint8_t* bytes, size_t count);
