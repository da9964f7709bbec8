/*
 * Judges a USM candidate by walking its chunks from the CRID chunk on, and gathers the facts of
 * the first picture channel from the tables met on the way. Check runs that walk through Judge,
 * which fills the header and keeps both tables in a TWalk, so that the display fields can be made
 * from them afterwards. The codec number ends up in the header's Flags, and the choice of demuxer
 * and the test for encryption both go by it. Decoding does not read the USM bytes themselves but
 * the stream that CarriedStream lays over them.
 */
#include "UsmFormat.h"

#include "ForwardReader.h"
#include "HeaderFields.h"
#include "PictureLimits.h"
#include "UsmChunks.h"
#include "UsmVideoStream.h"
#include "UtfTable.h"

#include <cstdio>
#include <numeric>

namespace {
// Tables are a few hundred bytes; a larger one is no header of this format.
constexpr int64_t LargestTable = 64 * 1024;

struct TTable {
    int64_t Offset = 0; // of its "@UTF"
    std::map<std::string, TUtfNumber> Numbers;
    // A missing column reads as 0, the same as a stored 0; the callers take both as "not given".
    int64_t Number(const char* name) const
    {
        const auto at = Numbers.find(name);
        return at == Numbers.end() ? 0 : at->second.Value;
    }
};

// On failure the table may still hold the columns read before the fault, and Check shows those.
// Its offset is therefore set before the parsing result is known.
bool ReadTable(TForwardReader& reader, const TUsmChunk& chunk, TTable& table)
{
    // Tested before the read, so that a chance size does not make the reader fetch a huge payload.
    if (chunk.PayloadSize > LargestTable) return false;
    const uint8_t* bytes = reader.Bytes(chunk.Payload, (size_t)chunk.PayloadSize);
    table.Offset = chunk.Payload;
    return bytes && ReadUtfNumbers(bytes, (size_t)chunk.PayloadSize, table.Numbers);
}

std::string Hex(int64_t offset)
{
    // Room for "0x", 16 digits and the closing zero, 19 characters in all.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", (unsigned long long)offset);
    return text;
}

struct TWalk {
    TTable Directory, Video;
    bool HasVideo = false;
    int64_t End = 0;        // behind the last chunk that fits
    uint32_t DataChunks = 0; // of the pictures' first channel
};

// Fills h and walk as far as it gets: an early return leaves the later facts as they were. The
// number in a verdict is the offset of the field at fault, counted from the video's start;
// verdicts without one concern no single field.
TVerdict Judge(const TByteReader& source, int64_t offset, TVideoHeader& h, TWalk& walk)
{
    TForwardReader reader(source, offset, source.Size());
    TUsmChunk chunk;
    if (offset + UsmChunkHead > source.Size()) return {"Header reicht über das Dateiende"};
    if (!ReadUsmChunk(reader, offset, true, chunk)) return {"CRID-Chunk passt nicht", 4};
    if (chunk.Kind != UsmTable || !ReadTable(reader, chunk, walk.Directory)) return {"CRID-Chunk ohne Tabelle", 15};
    const int64_t fileSize = walk.Directory.Number("filesize");
    int64_t at = offset + chunk.Size;
    // The walk stops exactly at the declared size, so a second USM file right behind is not
    // touched. Without a declared size fileSize is 0, which at has already passed, and the walk
    // runs until a chunk does not fit; a following "CRID" ends it too, as first is false.
    for (TUsmChunk c; at != offset + fileSize && ReadUsmChunk(reader, at, false, c); at += c.Size) {
        const bool pictures = std::string(c.Tag) == "@SFV" && c.Channel == 0;
        // The first table of channel 0 counts; later ones are passed over.
        if (pictures && c.Kind == UsmTable && !walk.HasVideo) {
            walk.HasVideo = ReadTable(reader, c, walk.Video);
            if (!walk.HasVideo) return {"Video-Tabelle bei " + Hex(c.Offset) + " ungültig"};
        }
        // The comparison adds 1 or 0; the sum stands in for the frame count where the table gives
        // none.
        walk.DataChunks += pictures && c.Kind == UsmData;
        h.AudioTracks += std::string(c.Tag) == "@SFA" && c.Kind == UsmTable;
    }
    walk.End = at;
    h.DeclaredSize = at - offset;
    // With 1000 bytes declared, a walk that ends at 960 met a chunk that does not fit, while chunk
    // ends at 960 and 1040 step over the boundary and leave the walk at 1040 or later.
    if (fileSize > 0 && h.DeclaredSize != fileSize) {
        if (offset + fileSize > source.Size()) return {"deklarierte Größe reicht über das Dateiende"};
        if (h.DeclaredSize < fileSize) return {"Chunk bei " + Hex(at) + " passt nicht"};
        return {"Dateigröße der CRID-Tabelle ist keine Chunkgrenze"};
    }
    if (!walk.HasVideo) return {"kein Videostrom"};
    const TTable& v = walk.Video;
    h.Width = (uint32_t)v.Number("width");
    h.Height = (uint32_t)v.Number("height");
    h.Frames = v.Number("total_frames") > 0 ? (uint32_t)v.Number("total_frames") : walk.DataChunks;
    h.Flags = (uint32_t)v.Number("mpeg_codec");
    const int64_t num = v.Number("framerate_n"), den = v.Number("framerate_d");
    // The limits keep the casts below from cutting a value off. The rate is stored reduced:
    // 30000/1000 becomes 30/1.
    if (num > 0 && den > 0 && num <= UINT32_MAX && den <= UINT32_MAX) {
        const int64_t common = std::gcd(num, den);
        h.FpsNum = (uint32_t)(num / common);
        h.FpsDen = (uint32_t)(den / common);
    }
    if (h.Frames == 0) return {"keine Frames"};
    return PictureVerdict(h.Width, h.Height, -1, -1);
}

std::string CodecName(int64_t codec)
{
    switch (codec) {
    case UsmMpeg1: return "MPEG-1";
    case UsmH264: return "H.264";
    case UsmVp9: return "VP9";
    default: return "unbekannt";
    }
}

// Adds nothing when the table lacks the column. The field's place in the container is the table's
// offset plus the column's offset within the table.
void AddTableField(TVideoHeader& h, const TTable& table, const char* column, std::string name,
                   std::string meaning = {})
{
    const auto at = table.Numbers.find(column);
    if (at == table.Numbers.end()) return;
    h.Fields.push_back(NumberField(std::move(name), table.Offset + (int64_t)at->second.At, (int)at->second.Size,
                                   at->second.Value, std::move(meaning)));
}
} // namespace

const std::vector<std::string>& TUsmFormat::Signatures() const
{
    static const std::vector<std::string> signatures = {"CRID"};
    return signatures;
}

TVideoHeader TUsmFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    uint8_t tag[4] = {};
    int64_t available = 0;
    TVideoHeader h = OpenHeader(Name(), source, offset, tag, 4, available);
    TWalk walk;
    // Judge runs before h.Problem is read and before the fields are made, since it fills both h
    // and the tables they come from.
    const TVerdict verdict = Judge(source, offset, h, walk);
    h.Problem = verdict.Problem;
    h.Valid = h.Problem.empty();
    // A mere verdict ends here, without the cost of building texts for each candidate.
    if (detail == THeaderDetail::Verdict) return h;
    if (available == 4) h.Fields.push_back({"Signatur", offset, 4, h.Signature, "CRI USM"});
    AddTableField(h, walk.Directory, "filesize", "Dateigröße", "Bytes");
    AddTableField(h, walk.Video, "width", "Breite", PictureText(h.Width, h.Height));
    AddTableField(h, walk.Video, "height", "Höhe");
    AddTableField(h, walk.Video, "total_frames", "Frames");
    AddTableField(h, walk.Video, "framerate_n", "Bildrate (Zähler)", FrameRateText(h.FpsNum, h.FpsDen));
    AddTableField(h, walk.Video, "framerate_d", "Bildrate (Nenner)");
    AddTableField(h, walk.Video, "mpeg_codec", "Codec", CodecName(walk.Video.Number("mpeg_codec")));
    // Comes after the fields, since InvalidField is an index into them.
    if (verdict.Field >= 0) MarkInvalid(h, offset + verdict.Field);
    return h;
}

std::string TUsmFormat::DemuxerFor(const TVideoHeader& header) const
{
    switch (header.Flags) {
    // Flags holds the table's codec number; a table without one gives 0 and so the empty answer as
    // well.
    case UsmMpeg1: return Demuxer();
    case UsmH264: return "h264";
    default: return ""; // VP9 comes in no container FFmpeg reads raw
    }
}

std::unique_ptr<TByteReader> TUsmFormat::CarriedStream(const TByteReader& source, int64_t offset,
                                                       int64_t length) const
{
    // The stream keeps a reference to source, which must therefore outlive it.
    return std::make_unique<TUsmVideoStream>(source, offset, length);
}

// CRI's encryption masks each picture's payload from its 65th byte on, so
// the start codes MPEG-1 puts before every row of blocks vanish from there.
std::string TUsmFormat::Undecodable(const TByteReader& source, int64_t offset, int64_t length) const
{
    // The test rests on MPEG-1's start codes, so other codecs get no answer from it.
    if (Check(source, offset).Flags != UsmMpeg1) return {};
    TForwardReader reader(source, offset, offset + length);
    constexpr int64_t Plain = 0x40, Judged = 0x100; // payloads shorter say little
    TUsmChunk chunk;
    int looked = 0;
    // Up to eight payloads of at least 256 bytes are searched; chunks skipped below do not count
    // towards the eight.
    for (int64_t at = offset; looked < 8 && ReadUsmChunk(reader, at, at == offset, chunk); at += chunk.Size) {
        if (std::string(chunk.Tag) != "@SFV" || chunk.Channel != 0 || chunk.Kind != UsmData) continue;
        if (chunk.PayloadSize < Judged) continue;
        const uint8_t* p = reader.Bytes(chunk.Payload, (size_t)chunk.PayloadSize);
        // A single 00 00 01 from byte 64 on, in one of the payloads, settles it as not encrypted.
        for (int64_t i = Plain; i + 3 <= chunk.PayloadSize; ++i)
            if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) return {};
        ++looked;
    }
    // Without one payload long enough there is no evidence, and the answer stays empty.
    return looked > 0 ? "verschlüsselt" : "";
}
