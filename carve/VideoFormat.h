#pragma once
// One video format as the exact cut knows it: the signatures that begin a
// candidate, the extension of its Track files and the header check that
// gives its exact length and facts. A new format is one more implementation
// and one more entry in ExactFormats().
#include "VideoHeader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ByteReader.h"

class TVideoFormat {
public:
    virtual ~TVideoFormat() = default;
    // "bink", "smacker": the format's name in reports.
    virtual const char* Name() const = 0;
    // As a help text names it: "Bink", "MPEG-PS".
    virtual std::string Title() const;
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
    // The demuxer for one video of the format, where its header chooses
    // among several; empty when FFmpeg has none for it.
    virtual std::string DemuxerFor(const TVideoHeader&) const { return Demuxer(); }
    // What the demuxer reads of the video of length bytes at offset: the
    // video itself (nullptr), or for a format FFmpeg has no demuxer for, the
    // stream it carries.
    virtual std::unique_ptr<TByteReader> CarriedStream(const TByteReader&, int64_t, int64_t) const { return nullptr; }
    // Why a whole, valid video of the format cannot be decoded here (its
    // pictures are encrypted), or empty.
    virtual std::string Undecodable(const TByteReader&, int64_t, int64_t) const { return {}; }
    // Whether the first bytes at a signature's start (SignatureSpan of them,
    // fewer only where the file ends) may begin a video. A weak signature's
    // format asks more of them here: bytes that fail are no candidate,
    // dropped by the search without a word, at the cost of a lookup. Every
    // header Check accepts must pass.
    virtual bool MayBegin(const uint8_t* start, size_t count) const
    {
        (void)start, (void)count;
        return true;
    }
    // Reads and judges the header at offset, with its fields for display
    // when asked; never throws for bad contents, only for a failed read.
    virtual TVideoHeader Check(const TByteReader& source, int64_t offset,
                               THeaderDetail detail = THeaderDetail::Verdict) const = 0;
};

// Every format of the exact cut: Bink, Smacker, then the later ones.
const std::vector<const TVideoFormat*>& ExactFormats();

// The formats of the exact cut with their signatures, for a help text:
// "Bink (BIK, KB2), Smacker (SMK2, SMK4), MPEG-PS (00 00 01 BA), …"; a
// signature that lies further into its video says where ("Flic (11 AF, 12 AF
// bei Byte 4)").
std::string ExactFormatsText();
// A signature as that text gives it: as it reads, or its bytes in hex
// ("00 00 01 BA") where one is no printable character.
std::string SignatureText(const std::string& signature);

// Bytes from a video's start that hold any format's signature.
constexpr size_t SignatureSpan = 32;

// The format one of whose signatures marks a video beginning at bytes (count
// of them readable, SignatureSpan are enough for every format), or nullptr.
const TVideoFormat* FormatAt(const uint8_t* bytes, size_t count);

// Whether the bytes at start in source may begin a video of format: its
// MayBegin on the first SignatureSpan bytes there, as many as the source has.
bool MayBeginAt(const TVideoFormat& format, const TByteReader& source, int64_t start);
