/*
 * Judges a FLIC candidate by its 128-byte header and the head of its first frame chunk. MayBegin
 * is the cheap test on the first 14 bytes. Check fills the facts into a TVideoHeader and then
 * calls Judge, which reads size, frames and picture from there and so has to come after them.
 * Judge also tells chance bytes from a FLIC that is refused for its length. The video's length is
 * the declared one; the frames are not walked.
 */
#include "FlicFormat.h"

#include "ByteReader.h"
#include "HeaderFields.h"
#include "LittleEndian.h"
#include "PictureLimits.h"

#include <algorithm>
#include <numeric>

namespace {
constexpr int64_t HeaderSize = 128;
constexpr int64_t FrameHead = 16;
constexpr int64_t ChunkHead = 6; // size, type
constexpr uint16_t FliMagic = 0xAF11; // speed in 1/70 s
constexpr uint16_t FlcMagic = 0xAF12; // speed in ms, first frame at oframe1
constexpr uint16_t FrameChunk = 0xF1FA;
constexpr uint16_t PrefixChunk = 0xF100;
// FFmpeg's player uses this speed where the header has none.
constexpr uint32_t DefaultSpeed = 5;

// Colour depths a player draws; some writers put 0 for 8.
bool KnownDepth(uint16_t depth)
{
    return depth == 0 || depth == 8 || depth == 15 || depth == 16 || depth == 24;
}

int64_t FirstFrame(const uint8_t* bytes)
{
    // Only an FLC header gives the first frame's place; a 0 there means right behind the header,
    // at 128.
    const uint32_t oframe1 = U32(bytes + 80);
    return U16(bytes + 4) == FlcMagic && oframe1 != 0 ? oframe1 : HeaderSize;
}

void SetFrameRate(TVideoHeader& h, uint16_t magic, uint32_t speed)
{
    // The rate is ticks per second over ticks per frame: an FLI speed of 5 gives 70/5 = 14/1, an
    // FLC speed of 40 gives 1000/40 = 25/1.
    const uint32_t ticks = magic == FliMagic ? 70 : 1000;
    // Left at 0, the speed would make the denominator 0.
    if (speed == 0) speed = DefaultSpeed;
    const uint32_t common = std::gcd(ticks, speed);
    h.FpsNum = ticks / common;
    h.FpsDen = speed / common;
}

// The header and the first frame chunk; a refusal before that chunk is
// found marks chance bytes.
TVerdict Judge(const TByteReader& source, int64_t offset, const uint8_t* bytes, int64_t available, TVideoHeader& h)
{
    h.Chance = true;
    if (available < HeaderSize) return {"Header reicht über das Dateiende"};
    // The least size is 128 + 16 = 144 bytes. MayBegin holds the same bound; if it were stricter
    // there, candidates that pass here would be lost.
    if (h.DeclaredSize < HeaderSize + FrameHead) return {"Größe kleiner als Header und ein Frame", 0};
    if (h.Frames < 1) return {"keine Frames", 6};
    if (const TVerdict picture = PictureVerdict(h.Width, h.Height, 8, 10); !picture.Problem.empty()) return picture;
    if (!KnownDepth(U16(bytes + 12))) return {"Farbtiefe unbekannt", 12};
    const int64_t first = FirstFrame(bytes);
    if (first < HeaderSize || first + FrameHead > h.DeclaredSize) return {"erster Frame außerhalb der Datei", 80};
    // The declared size may exceed the source, so the six bytes read next need a test of their
    // own.
    if (offset + first + ChunkHead > source.Size()) return {"erster Frame reicht über das Dateiende", 80};
    uint8_t chunk[ChunkHead];
    source.Read(offset + first, chunk, ChunkHead);
    const uint16_t type = U16(chunk + 4);
    const uint32_t size = U32(chunk);
    // The chunk has to hold its own 6-byte head and end within the declared size: beginning at 128
    // of 10000 bytes, it may be up to 9872 long.
    if ((type != FrameChunk && type != PrefixChunk) || size < ChunkHead || first + size > h.DeclaredSize)
        return {"kein Frame-Block, wo der erste Frame beginnen soll", 80};
    // With a frame chunk in place the bytes count as a real FLIC: one cut short is still refused,
    // but no longer as chance.
    h.Chance = false;
    if (offset + h.DeclaredSize > source.Size()) return {"deklarierte Größe reicht über das Dateiende", 0};
    return {};
}

void AddFields(TVideoHeader& h, int64_t offset, const uint8_t* bytes, int64_t available)
{
    const uint16_t magic = U16(bytes + 4);
    const uint32_t speed = U32(bytes + 16);
    std::vector<THeaderField> fields = {
        NumberField("Größe", offset, 4, h.DeclaredSize, "Bytes, die ganze Datei"),
        HexField("Signatur", offset + 4, 2, magic, magic == FliMagic ? "FLI" : "FLC"),
        NumberField("Frames", offset + 6, 2, h.Frames),
        NumberField("Breite", offset + 8, 2, h.Width, PictureText(h.Width, h.Height)),
        NumberField("Höhe", offset + 10, 2, h.Height),
        NumberField("Farbtiefe", offset + 12, 2, U16(bytes + 12), "Bits pro Pixel"),
        HexField("Flags", offset + 14, 2, U16(bytes + 14)),
        NumberField("Geschwindigkeit", offset + 16, 4, speed,
                    std::string(magic == FliMagic ? "1/70 s" : "ms") + " pro Frame: " + FrameRateText(h.FpsNum, h.FpsDen)),
    };
    if (magic == FlcMagic)
        fields.push_back(NumberField("Erster Frame", offset + 80, 4, U32(bytes + 80),
                                     U32(bytes + 80) ? "Offset" : "0: gleich nach dem Header"));
    AddFieldsBefore(h, std::move(fields), offset + available);
}
} // namespace

const std::vector<std::string>& TFlicFormat::Signatures() const
{
    // The magics as they lie in the file, low byte first. They stand 4 bytes into the header, so
    // the video begins 4 bytes before a match.
    static const std::vector<std::string> signatures = {"\x11\xAF", "\x12\xAF"};
    return signatures;
}

// The 14 bytes reach to the end of the depth field at 12; a shorter start is turned down.
bool TFlicFormat::MayBegin(const uint8_t* start, size_t count) const
{
    // The header's first refusals, as Judge makes them, at the cost of a
    // few loads: chance bytes fail here by the million.
    return count >= 14 && U32(start) >= HeaderSize + FrameHead && U16(start + 6) >= 1 &&
           PictureFits(U16(start + 8), U16(start + 10)) && KnownDepth(U16(start + 12));
}

TVideoHeader TFlicFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    uint8_t bytes[HeaderSize] = {};
    int64_t available = 0;
    TVideoHeader h = OpenHeader(Name(), source, offset, bytes, HeaderSize, available);
    h.Signature = U16(bytes + 4) == FliMagic ? "AF11" : "AF12";
    h.DeclaredSize = U32(bytes);
    h.Frames = U16(bytes + 6);
    h.Width = U16(bytes + 8);
    h.Height = U16(bytes + 10);
    // Set before the verdict, so that a refused header carries its rate as well.
    SetFrameRate(h, U16(bytes + 4), U32(bytes + 16));
    const TVerdict verdict = Judge(source, offset, bytes, available, h);
    h.Problem = verdict.Problem;
    h.Valid = h.Problem.empty();
    if (detail == THeaderDetail::Verdict) return h;
    AddFields(h, offset, bytes, available);
    if (verdict.Field >= 0) MarkInvalid(h, offset + verdict.Field);
    return h;
}
