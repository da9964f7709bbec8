#include "SmackerFormat.h"

#include "ByteReader.h"
#include "FactText.h"
#include "HeaderFields.h"
#include "LittleEndian.h"
#include "PageBuffer.h"
#include "PictureLimits.h"
#include "TableReader.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {
constexpr int64_t HeaderSize = 104;
constexpr uint32_t MaxFrames = 0xFFFFFF;
constexpr int AudioSlots = 7;
constexpr uint32_t RingFrame = 1;    // header flag: one frame more, to loop back
constexpr uint32_t AudioPresent = 1u << 30; // in an audio rate field
constexpr uint8_t PaletteChunk = 1;  // frame type: the frame starts with a palette
// Frame sizes carry flags in their low two bits.
constexpr uint32_t SizeMask = ~3u;
// Of the frames, those in this many first bytes get their chunks checked:
// one small read, whatever the video's size.
constexpr int64_t CheckedFrameBytes = 64 * 1024;
// The start of the frame tables that the field list shows.
constexpr int64_t ShownFrames = 8;

// Frames the tables list: one more with a ring frame.
int64_t TableFrames(const TVideoHeader& h)
{
    return (int64_t)h.Frames + (h.Flags & RingFrame ? 1 : 0);
}

std::string FrameRateMeaning(int32_t rate, const TVideoHeader& h)
{
    if (rate == 0) return "";
    const std::string per =
        rate > 0 ? std::to_string(rate) + " ms pro Frame" : std::to_string(-(int64_t)rate) + " × 10 µs pro Frame";
    return per + ": " + FrameRateText(h.FpsNum, h.FpsDen);
}

// Frames per second from the rate field: 100000 / (its length in 10 µs).
void SetFrameRate(TVideoHeader& h, int32_t rate)
{
    const int64_t ticks = rate > 0 ? 100 * (int64_t)rate : -(int64_t)rate;
    if (ticks == 0) return;
    const int64_t common = std::gcd<int64_t>(100000, ticks);
    h.FpsNum = (uint32_t)(100000 / common);
    h.FpsDen = (uint32_t)(ticks / common);
}

// The palette and audio chunks of a frame lie inside it: a palette of 4 ×
// its first byte, then a chunk per audio track its type names, each starting
// with its own length. The frame is bytes[start, end); field is its size's.
TVerdict FrameVerdict(const uint8_t* bytes, int64_t start, int64_t end, uint8_t type, int64_t field)
{
    int64_t at = start;
    if (type & PaletteChunk) {
        const int64_t length = 4 * (int64_t)(at < end ? bytes[at] : 0);
        if (length == 0 || at + length > end) return {"Palette passt nicht in den Frame", field};
        at += length;
    }
    for (int track = 0; track < AudioSlots; ++track) {
        if (!(type & (2 << track))) continue;
        const int64_t length = at + 4 <= end ? U32(&bytes[at]) : 0;
        if (length < 4 || at + length > end) return {"Tonblock passt nicht in den Frame", field};
        at += length;
    }
    return {};
}

// The frame size table sets the length; the chunks of the frames in the first
// CheckedFrameBytes are checked as their sizes come by. The table is read
// only as far as the verdict needs: a candidate whose sizes run past the end
// of the file stops there, and its declared size is where they passed it.
// Memory stays small for any number of frames.
TVerdict TableVerdict(const TByteReader& source, int64_t offset, TVideoHeader& h, uint32_t trees)
{
    const int64_t frames = TableFrames(h);
    const int64_t typesAt = offset + HeaderSize + 4 * frames;
    const int64_t framesAt = HeaderSize + 5 * frames + trees;
    if (typesAt + frames > source.Size()) return {"Frame-Tabelle reicht über das Dateiende", 12};
    const int64_t room = source.Size() - (offset + framesAt); // for the frames; below 0 when the trees run past the end
    const int64_t checkedSize = std::clamp<int64_t>(room, 0, CheckedFrameBytes);
    const TPageBuffer checkedBuffer((size_t)checkedSize);
    uint8_t* const checked = checkedBuffer.At(offset + framesAt);
    if (checkedSize > 0) source.Read(offset + framesAt, checked, (size_t)checkedSize);
    TPageBuffer typesBuffer; // a piece of the type table, from typesFrom
    const uint8_t* types = nullptr;
    int64_t typesFrom = 0, typesCount = 0, total = 0;
    TVerdict verdict;
    VisitU32Table(source, offset + HeaderSize, frames, [&](int64_t f, uint32_t value) {
        const int64_t start = total;
        total += value & SizeMask;
        h.LargestFrame = std::max(h.LargestFrame, value & SizeMask);
        if (total > room) {
            verdict = {"deklarierte Größe reicht über das Dateiende"};
            return false;
        }
        if (total > checkedSize) return true; // a frame beyond the checked bytes
        if (f >= typesFrom + typesCount) {
            typesFrom = f;
            typesCount = std::min<int64_t>(frames - f, CheckedFrameBytes);
            typesBuffer.Reserve((size_t)typesCount);
            uint8_t* const read = typesBuffer.At(typesAt + f);
            source.Read(typesAt + f, read, (size_t)typesCount);
            types = read;
        }
        verdict = FrameVerdict(checked, start, total, types[(size_t)(f - typesFrom)], HeaderSize + 4 * f);
        return verdict.Problem.empty();
    });
    h.DeclaredSize = framesAt + total;
    return verdict;
}

TVerdict Judge(const TByteReader& source, int64_t offset, const uint8_t* bytes, int64_t available, TVideoHeader& h)
{
    if (available < 4) return {"Header reicht über das Dateiende"};
    if (std::memcmp(bytes, "SMK2", 4) != 0 && std::memcmp(bytes, "SMK4", 4) != 0) return {"unbekannte Revision", 0};
    if (available < HeaderSize) return {"Header reicht über das Dateiende"};
    if (h.Frames < 1 || h.Frames > MaxFrames) return {"Frames nicht zwischen 1 und 16777215", 12};
    if (const TVerdict picture = PictureVerdict(h.Width, h.Height, 4, 8); !picture.Problem.empty()) return picture;
    if (h.FpsNum == 0) return {"Bildrate 0", 16};
    return TableVerdict(source, offset, h, U32(bytes + 52));
}

THeaderField FrameSizeField(int64_t frame, int64_t at, uint32_t value)
{
    return NumberField("Frame-Größe " + std::to_string(frame), at, 4, value,
                       ByteCountText(value & SizeMask) + (value & 1 ? ", Schlüsselbild" : ""));
}

// The sample rate in the low 24 bits, the kind of audio in the top ones.
std::string AudioMeaning(uint32_t value)
{
    if (value == 0) return "keine";
    const std::string kind = FlagNames(value, {{1u << 31, "gepackt"}, {AudioPresent, "Daten vorhanden"},
                                               {1u << 29, "16 Bit"}, {1u << 28, "Stereo"}, {1u << 27, "Bink-Ton"},
                                               {1u << 26, "DCT"}});
    return std::to_string(value & 0xFFFFFF) + " Hz" + (kind.empty() ? "" : ", " + kind);
}

// The header's fields that lie in the file.
void AddHeaderFields(TVideoHeader& h, int64_t offset, const uint8_t* bytes, int64_t available)
{
    const int32_t rate = (int32_t)U32(bytes + 16);
    std::vector<THeaderField> fields = {
        {"Signatur", offset, 4, h.Signature,
         "Smacker, Version " + h.Signature.substr(std::min<size_t>(3, h.Signature.size()))},
        NumberField("Breite", offset + 4, 4, h.Width, PictureText(h.Width, h.Height)),
        NumberField("Höhe", offset + 8, 4, h.Height),
        NumberField("Frames", offset + 12, 4, h.Frames, h.Flags & RingFrame ? "und ein Ringframe" : ""),
        NumberField("Bildrate", offset + 16, 4, rate, FrameRateMeaning(rate, h)),
        HexField("Flags", offset + 20, 4, h.Flags,
                 FlagNames(h.Flags, {{RingFrame, "Ringframe"}, {2, "Zeilensprung"}, {4, "Zeilen verdoppelt"}})),
    };
    for (int t = 0; t < AudioSlots; ++t)
        fields.push_back(NumberField("Tonspur " + std::to_string(t + 1) + ": Puffergröße", offset + 24 + 4 * t, 4,
                                     U32(bytes + 24 + 4 * t), "Bytes"));
    fields.push_back(NumberField("Baumgröße", offset + 52, 4, U32(bytes + 52), "Bytes"));
    const char* trees[] = {"MMap", "MClr", "Full", "Type"};
    for (int t = 0; t < 4; ++t)
        fields.push_back(NumberField(std::string(trees[t]) + "-Baum entpackt", offset + 56 + 4 * t, 4,
                                     U32(bytes + 56 + 4 * t), "Bytes"));
    for (int t = 0; t < AudioSlots; ++t) {
        const uint32_t value = U32(bytes + 72 + 4 * t);
        fields.push_back(HexField("Tonspur " + std::to_string(t + 1) + ": Format", offset + 72 + 4 * t, 4, value,
                                  AudioMeaning(value)));
    }
    fields.push_back(NumberField("Reserviert", offset + 100, 4, U32(bytes + 100)));
    AddFieldsBefore(h, std::move(fields), offset + available);
}

// The first entries of the frame size and type tables, as far as they lie in
// the file.
void AddTableFields(TVideoHeader& h, const TByteReader& source, int64_t offset)
{
    if (h.Frames < 1 || h.Frames > MaxFrames) return;
    const int64_t frames = TableFrames(h);
    const int64_t shown = std::min(ShownFrames, frames);
    const int64_t room = source.Size() - (offset + HeaderSize);
    uint8_t bytes[4 * ShownFrames];
    const int64_t sizes = std::min(shown, room / 4);
    if (sizes > 0) source.Read(offset + HeaderSize, bytes, (size_t)(4 * sizes));
    for (int64_t f = 0; f < sizes; ++f)
        h.Fields.push_back(FrameSizeField(f, offset + HeaderSize + 4 * f, U32(bytes + 4 * f)));
    const int64_t types = std::min(shown, room - 4 * frames);
    if (types > 0) source.Read(offset + HeaderSize + 4 * frames, bytes, (size_t)types);
    static const std::vector<std::pair<uint32_t, const char*>> contents = {
        {PaletteChunk, "Palette"}, {2, "Ton 1"},  {4, "Ton 2"},  {8, "Ton 3"},
        {16, "Ton 4"},             {32, "Ton 5"}, {64, "Ton 6"}, {128, "Ton 7"}};
    for (int64_t f = 0; f < types; ++f)
        h.Fields.push_back(HexField("Frame-Typ " + std::to_string(f), offset + HeaderSize + 4 * frames + f, 1, bytes[f],
                                    FlagNames(bytes[f], contents)));
}
} // namespace

const std::vector<std::string>& TSmackerFormat::Signatures() const
{
    static const std::vector<std::string> signatures = {"SMK2", "SMK4"};
    return signatures;
}

TVideoHeader TSmackerFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    uint8_t bytes[HeaderSize] = {};
    int64_t available = 0;
    TVideoHeader h = OpenHeader("smacker", source, offset, bytes, HeaderSize, available);
    h.Width = U32(bytes + 4);
    h.Height = U32(bytes + 8);
    h.Frames = U32(bytes + 12);
    SetFrameRate(h, (int32_t)U32(bytes + 16));
    h.Flags = U32(bytes + 20);
    for (int t = 0; t < AudioSlots; ++t) h.AudioTracks += U32(bytes + 72 + 4 * t) & AudioPresent ? 1 : 0;
    const TVerdict verdict = Judge(source, offset, bytes, available, h);
    h.Problem = verdict.Problem;
    h.Valid = h.Problem.empty();
    if (detail == THeaderDetail::Verdict) return h;
    AddHeaderFields(h, offset, bytes, available);
    if (available >= HeaderSize) AddTableFields(h, source, offset);
    if (verdict.Field >= 0) {
        MarkInvalid(h, offset + verdict.Field);
        // A frame at fault beyond the shown ones: show its size after them.
        if (h.InvalidField < 0) {
            uint8_t size[4];
            source.Read(offset + verdict.Field, size, 4);
            h.Fields.push_back(FrameSizeField((verdict.Field - HeaderSize) / 4, offset + verdict.Field, U32(size)));
            h.InvalidField = (int)h.Fields.size() - 1;
        }
    }
    return h;
}
