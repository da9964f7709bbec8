#include "RoqFormat.h"

#include "ForwardReader.h"
#include "HeaderFields.h"
#include "LittleEndian.h"
#include "PictureLimits.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int64_t SignatureSize = 6;
constexpr int64_t ChunkHead = 8; // type, size, argument
constexpr int64_t HeaderSize = SignatureSize + 2 + ChunkHead + 8; // with the info chunk
constexpr uint16_t InfoChunk = 0x1001;
constexpr uint16_t CodebookChunk = 0x1002;
constexpr uint16_t VqChunk = 0x1011;
constexpr uint16_t JpegChunk = 0x1012;
constexpr uint16_t MonoChunk = 0x1020;
constexpr uint16_t StereoChunk = 0x1021;
// The game's player stops at a larger chunk, and so does the walk: it keeps
// a chunk of chance bytes after the video from looking like one.
constexpr uint32_t LargestChunk = 65536;
// 256 cells of 2×2 pixels (six bytes) and 256 of 4×4 (four indices).
constexpr uint32_t LargestCodebook = 256 * 6 + 256 * 4;

// The chunk types the player knows, pictures, sound and control alike.
bool KnownChunk(uint16_t type)
{
    switch (type) {
    case 0x1000: case InfoChunk: case CodebookChunk: case VqChunk: case JpegChunk: case 0x1013:
    case MonoChunk: case StereoChunk: case 0x1030:
        return true;
    default: return false;
    }
}

bool Fits(uint16_t type, uint32_t size)
{
    if (type == InfoChunk) return size == 8;
    if (type == CodebookChunk) return size <= LargestCodebook;
    return size <= LargestChunk;
}

// Walks the chunks after the info chunk to the video's end, counting
// pictures and sound.
void Walk(const TByteReader& source, int64_t offset, TVideoHeader& h)
{
    TForwardReader reader(source, offset, source.Size());
    int64_t at = offset + HeaderSize;
    bool sound = false;
    for (const uint8_t* p; (p = reader.Bytes(at, ChunkHead));) {
        const uint16_t type = U16(p);
        const uint32_t size = U32(p + 2);
        if (!KnownChunk(type) || !Fits(type, size) || at + ChunkHead + size > reader.End()) break;
        h.Frames += type == VqChunk || type == JpegChunk;
        sound = sound || type == MonoChunk || type == StereoChunk;
        at += ChunkHead + size;
    }
    h.AudioTracks = sound ? 1 : 0;
    h.DeclaredSize = at - offset;
}

TVerdict Judge(const TByteReader& source, int64_t offset, const uint8_t* bytes, int64_t available, TVideoHeader& h)
{
    if (available < HeaderSize) return {"Header reicht über das Dateiende"};
    if (U16(bytes + 8) != InfoChunk || U32(bytes + 10) != 8) return {"kein Info-Block am Anfang", 8};
    if (const TVerdict picture = PictureVerdict(h.Width, h.Height, 16, 18); !picture.Problem.empty()) return picture;
    Walk(source, offset, h);
    if (h.Frames == 0) return {"kein Bild"};
    return {};
}

void AddFields(TVideoHeader& h, int64_t offset, const uint8_t* bytes, int64_t available)
{
    std::vector<THeaderField> fields = {
        {"Signatur", offset, SignatureSize, HexBytesText(bytes, std::min(SignatureSize, available)), "id RoQ"},
        NumberField("Bildrate", offset + 6, 2, U16(bytes + 6), h.FpsNum ? FrameRateText(h.FpsNum, 1) : "unbekannt"),
        HexField("Info-Block: Typ", offset + 8, 2, U16(bytes + 8), U16(bytes + 8) == InfoChunk ? "Info" : "kein Info-Block"),
        NumberField("Info-Block: Größe", offset + 10, 4, U32(bytes + 10), "Bytes"),
        NumberField("Breite", offset + 16, 2, h.Width, PictureText(h.Width, h.Height)),
        NumberField("Höhe", offset + 18, 2, h.Height),
    };
    AddFieldsBefore(h, std::move(fields), offset + available);
}
} // namespace

const std::vector<std::string>& TRoqFormat::Signatures() const
{
    static const std::vector<std::string> signatures = {"\x84\x10\xFF\xFF\xFF\xFF"};
    return signatures;
}

TVideoHeader TRoqFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    uint8_t bytes[HeaderSize] = {};
    int64_t available = 0;
    TVideoHeader h = OpenHeader(Name(), source, offset, bytes, HeaderSize, available);
    h.Signature = HexBytesText(bytes, std::min(SignatureSize, available));
    h.FpsNum = U16(bytes + 6);
    h.FpsDen = h.FpsNum ? 1 : 0;
    h.Width = U16(bytes + 16);
    h.Height = U16(bytes + 18);
    const TVerdict verdict = Judge(source, offset, bytes, available, h);
    // A video begins with its info chunk: without it the signature is chance bytes.
    h.Chance = available >= 14 && (U16(bytes + 8) != InfoChunk || U32(bytes + 10) != 8);
    h.Problem = verdict.Problem;
    h.Valid = h.Problem.empty();
    if (detail == THeaderDetail::Verdict) return h;
    AddFields(h, offset, bytes, available);
    if (verdict.Field >= 0) MarkInvalid(h, offset + verdict.Field);
    return h;
}
