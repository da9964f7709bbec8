/*
 * Recognises a THP video at a given offset, measures it and, on request, lists its fields. Check
 * reads the 48-byte header, fills the TVideoHeader from it and calls Judge, which tests plain
 * header values first, then the component table and last the chain of frames. The first problem
 * found ends the test and becomes the verdict. One optional field list is passed through these
 * steps; a null pointer means that only the verdict is wanted. Positions in verdicts count from
 * the video's start, so Check adds offset before it marks a field.
 */
#include "ThpFormat.h"

#include "BigEndian.h"
#include "FactText.h"
#include "ForwardReader.h"
#include "HeaderFields.h"
#include "PictureLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace {
constexpr int64_t HeaderSize = 0x30;
constexpr uint32_t Version11 = 0x00011000;
// The type table takes 16 bytes however few components are in use.
constexpr int Components = 16;
constexpr uint8_t VideoComponent = 0, AudioComponent = 1;
constexpr float LargestRate = 120;
constexpr int ShownFrames = 4;

// The header's fields, offsets from the video's start.
enum : int64_t {
    VersionAt = 4, LargestFrameAt = 8, AudioSamplesAt = 12, RateAt = 16, FramesAt = 20, FirstSizeAt = 24,
    DataSizeAt = 28, ComponentsAt = 32, OffsetsAt = 36, FirstFrameAt = 40, LastFrameAt = 44
};

// The bits are put in order as an integer and then copied, since a pointer cast would break the
// aliasing rules. NaN and infinity can come out, so the range is tested before any arithmetic.
float RateOf(const uint8_t* bytes)
{
    const uint32_t bits = B32(bytes + RateAt);
    float rate;
    std::memcpy(&rate, &bits, sizeof rate);
    return rate;
}

// Frames per second to a thousandth, as a fraction.
void SetFrameRate(TVideoHeader& h, float rate)
{
    // A negated range test also turns away NaN, for which both comparisons are false.
    if (!(rate > 0 && rate <= LargestRate)) return;
    // 29.97 gives 29970 thousandths; the common divisor 10 makes that 2997/100.
    const uint32_t thousandths = (uint32_t)std::lround(rate * 1000), common = std::gcd(thousandths, 1000u);
    h.FpsNum = thousandths / common;
    h.FpsDen = 1000 / common;
}

// The component table: which streams there are, and the picture's size.
struct TComponents {
    int64_t PictureAt = -1; // of the video component's width, from the video's start
    bool Audio = false;
};

// Goes through the types in table order while info steps over the data of the components it reads.
// With the table at 48, the data starts at 68, and audio after the picture lies at 76 in version
// 1.0 but at 80 in 1.1. Width and height go straight into h. If the table or the picture's data
// cannot be read, PictureAt stays -1, which Judge refuses.
TComponents ReadComponents(TForwardReader& reader, int64_t offset, uint32_t at, bool version11, TVideoHeader& h,
                           std::vector<THeaderField>* fields)
{
    TComponents found;
    uint8_t table[4 + Components];
    if (!reader.Get(offset + at, table, sizeof table)) return found;
    const uint32_t count = B32(table);
    if (fields) fields->push_back(NumberField("Komponenten", offset + at, 4, count));
    int64_t info = (int64_t)at + sizeof table; // each component's own fields, in table order
    // The count comes from the file and is capped at the 16 types that table holds.
    for (uint32_t c = 0; c < std::min<uint32_t>(count, Components); ++c) {
        uint8_t data[12];
        if (table[4 + c] == VideoComponent && found.PictureAt < 0 && reader.Get(offset + info, data, 8)) {
            found.PictureAt = info;
            h.Width = B32(data);
            h.Height = B32(data + 4);
            if (fields) {
                fields->push_back(NumberField("Breite", offset + info, 4, h.Width, PictureText(h.Width, h.Height)));
                fields->push_back(NumberField("Höhe", offset + info + 4, 4, h.Height));
            }
            // Version 1.1 has four more bytes here, stepped over unread.
            info += version11 ? 12 : 8;
        } else if (table[4 + c] == AudioComponent && reader.Get(offset + info, data, 12)) {
            found.Audio = true;
            if (fields) {
                fields->push_back(NumberField("Ton: Kanäle", offset + info, 4, B32(data)));
                fields->push_back(NumberField("Ton: Abtastrate", offset + info + 4, 4, B32(data + 4), "Hz"));
                fields->push_back(NumberField("Ton: Abtastwerte", offset + info + 8, 4, B32(data + 8)));
            }
            info += version11 ? 16 : 12;
        }
    }
    return found;
}

// Walks the frames from the first: each starts with the size of the next,
// the size of the one before and its picture's size (then its sound's, with
// audio). They must follow each other to the end of the data exactly, the
// last where the header says. One small read a frame; a hostile count ends
// where the frames leave the data.
TVerdict WalkFrames(TForwardReader& reader, int64_t offset, const uint8_t* header, bool audio,
                    std::vector<THeaderField>* fields)
{
    // Summed in 64 bits, as two 32-bit values from the file could wrap.
    const int64_t first = B32(header + FirstFrameAt), end = first + B32(header + DataSizeAt);
    const int64_t frames = B32(header + FramesAt);
    const int64_t head = audio ? 16 : 12;
    // size is that of the frame at the current position: from the header for the first, from the
    // frame before for the rest. before is -1 while there is no earlier frame to compare with.
    int64_t at = first, size = B32(header + FirstSizeAt), before = -1;
    for (int64_t f = 0; f < frames; ++f) {
        uint8_t frame[16];
        if (at + head > end || !reader.Get(offset + at, frame, (size_t)head))
            return {"Frames passen nicht in die Datengröße", f == 0 ? FirstFrameAt : DataSizeAt};
        if (fields && f < ShownFrames) {
            const std::string name = "Frame " + std::to_string(f);
            fields->push_back(NumberField(name + ": Größe des nächsten", offset + at, 4, B32(frame), "Bytes"));
            fields->push_back(NumberField(name + ": Größe des vorigen", offset + at + 4, 4, B32(frame + 4), "Bytes"));
            fields->push_back(NumberField(name + ": Bildgröße", offset + at + 8, 4, B32(frame + 8), "Bytes"));
        }
        const int64_t content = head + B32(frame + 8) + (audio ? B32(frame + 12) : 0);
        // A size of at least head makes each step move forward, so even a count of four billion
        // ends at the end of the data. The content may be smaller than the frame, not larger.
        if (size < head || content > size || at + size > end) return {"Frame größer als angegeben", at + 8};
        if (before >= 0 && B32(frame + 4) != before) return {"Größe des vorigen Frames stimmt nicht", at + 4};
        if (f + 1 == frames && at != B32(header + LastFrameAt)) return {"letzter Frame nicht beim angegebenen Offset", LastFrameAt};
        before = size;
        at += size;
        // After the last frame this value is not used, so its "next size" may be anything.
        size = B32(frame);
    }
    // With the first frame at 96, sizes 100 and 60 and a data size of 160, the frames start at 96
    // and 196 and the walk ends at 256, which is end.
    if (at != end) return {"Frames füllen die Datengröße nicht", DataSizeAt};
    return {};
}

// The order matters: ReadComponents must run before PictureVerdict, as it fills in width and
// height, and before WalkFrames, whose frame heads are 16 bytes with audio and 12 without.
TVerdict Judge(TForwardReader& reader, int64_t offset, const uint8_t* bytes, int64_t available, int64_t room,
               TVideoHeader& h, std::vector<THeaderField>* fields)
{
    if (available < HeaderSize) return {"Header reicht über das Dateiende"};
    const float rate = RateOf(bytes);
    if (!(rate > 0 && rate <= LargestRate)) return {"Bildrate nicht zwischen 0 und 120", RateAt};
    if (h.Frames == 0) return {"keine Frames", FramesAt};
    const uint32_t components = B32(bytes + ComponentsAt);
    if (components < HeaderSize) return {"Komponenten im Header", ComponentsAt};
    const TComponents found = ReadComponents(reader, offset, components, B32(bytes + VersionAt) == Version11, h, fields);
    // A flag rather than a count: several audio components still give 1.
    h.AudioTracks = found.Audio ? 1 : 0;
    if (found.PictureAt < 0) return {"keine Bildkomponente", ComponentsAt};
    if (const TVerdict picture = PictureVerdict(h.Width, h.Height, found.PictureAt, found.PictureAt + 4);
        !picture.Problem.empty())
        return picture;
    if (B32(bytes + FirstFrameAt) < HeaderSize) return {"erster Frame im Header", FirstFrameAt};
    // Tested before the walk, so that the end it works towards lies inside the file.
    if (h.DeclaredSize > room) return {"deklarierte Größe reicht über das Dateiende", DataSizeAt};
    return WalkFrames(reader, offset, bytes, found.Audio, fields);
}

// Assigns the list instead of appending, so it must run before Judge, whose steps add component
// and frame fields behind these.
void AddHeaderFields(std::vector<THeaderField>& fields, int64_t offset, const uint8_t* b, const TVideoHeader& h)
{
    const uint32_t version = B32(b + VersionAt);
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", (double)RateOf(b));
    std::string rateText = rate;
    // The texts are German, so 29.97 is shown as 29,97.
    std::replace(rateText.begin(), rateText.end(), '.', ',');
    fields = {
        {"Signatur", offset, 4, "THP", "Nintendo THP"},
        HexField("Version", offset + VersionAt, 4, version, version == Version11 ? "1.1" : "1.0"),
        NumberField("Größter Frame", offset + LargestFrameAt, 4, B32(b + LargestFrameAt), "Bytes"),
        NumberField("Größter Tonblock", offset + AudioSamplesAt, 4, B32(b + AudioSamplesAt), "Abtastwerte"),
        {"Bildrate", offset + RateAt, 4, rateText, h.FpsNum ? FrameRateText(h.FpsNum, h.FpsDen) : ""},
        NumberField("Frames", offset + FramesAt, 4, B32(b + FramesAt)),
        NumberField("Größe des ersten Frames", offset + FirstSizeAt, 4, B32(b + FirstSizeAt), "Bytes"),
        NumberField("Datengröße", offset + DataSizeAt, 4, B32(b + DataSizeAt), "Bytes ab dem ersten Frame"),
        HexField("Komponenten-Offset", offset + ComponentsAt, 4, B32(b + ComponentsAt)),
        HexField("Offsettabelle", offset + OffsetsAt, 4, B32(b + OffsetsAt), B32(b + OffsetsAt) ? "" : "keine"),
        HexField("Erster Frame", offset + FirstFrameAt, 4, B32(b + FirstFrameAt)),
        HexField("Letzter Frame", offset + LastFrameAt, 4, B32(b + LastFrameAt)),
    };
}
} // namespace

const std::vector<std::string>& TThpFormat::Signatures() const
{
    // The lengths are explicit because the zero bytes would otherwise end each string after "THP".
    static const std::vector<std::string> signatures = {std::string("THP\0\0\1\0\0", 8),
                                                        std::string("THP\0\0\1\x10\0", 8)};
    return signatures;
}

TVideoHeader TThpFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    TForwardReader reader(source, 0, source.Size());
    uint8_t bytes[HeaderSize] = {};
    int64_t available = 0;
    TVideoHeader h = OpenHeader(Name(), source, offset, bytes, HeaderSize, available);
    h.Frames = B32(bytes + FramesAt);
    h.LargestFrame = B32(bytes + LargestFrameAt);
    h.DeclaredSize = (int64_t)B32(bytes + FirstFrameAt) + B32(bytes + DataSizeAt);
    SetFrameRate(h, RateOf(bytes));
    const bool withFields = detail == THeaderDetail::Fields;
    std::vector<THeaderField> fields;
    // With a short header the rest of the buffer is zeros that are not in the file, so no fields
    // are listed.
    if (withFields && available >= HeaderSize) AddHeaderFields(fields, offset, bytes, h);
    const TVerdict verdict =
        Judge(reader, offset, bytes, available, source.Size() - offset, h, withFields ? &fields : nullptr);
    h.Problem = verdict.Problem;
    h.Valid = h.Problem.empty();
    if (!withFields) return h;
    h.Fields = std::move(fields);
    // Comes after the list has moved into h, whose fields are the ones to mark.
    if (verdict.Field >= 0) MarkInvalid(h, offset + verdict.Field);
    return h;
}
