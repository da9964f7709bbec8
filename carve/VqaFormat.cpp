/*
 * Checks a Westwood VQA video in two stages: Judge looks at the fixed 62-byte header, then Walk
 * follows the chunks behind it to the end of the FORM. Check copies the header's values into the
 * shared form first, since Judge reads them from there. The walk is left out when the header is
 * already refused and no fields are wanted. Sizes in the IFF structure are big-endian, the values
 * inside the VQHD header little-endian.
 */
#include "VqaFormat.h"

#include "BigEndian.h"
#include "ForwardReader.h"
#include "HeaderFields.h"
#include "LittleEndian.h"
#include "PictureLimits.h"

#include <cstring>

namespace {
constexpr int64_t HeadSize = 20;        // FORM, its size, WVQA, VQHD, its size
constexpr int64_t VqhdSize = 42;
constexpr int64_t HeaderSize = HeadSize + VqhdSize;
constexpr int64_t ChunkHead = 8;
constexpr uint32_t HasSound = 1;        // header flag
// Fields are shown for this many chunks; the walk itself goes on to the end.
constexpr int ShownChunks = 4;          // the frame index and the first frames

// A chunk's tag as IFF writes them: capitals, digits, spaces.
bool IsTag(const uint8_t* tag)
{
    for (int i = 0; i < 4; ++i)
        if (!((tag[i] >= 'A' && tag[i] <= 'Z') || (tag[i] >= '0' && tag[i] <= '9') || tag[i] == ' ')) return false;
    return true;
}

std::string TagText(const uint8_t* tag)
{
    return std::string((const char*)tag, 4);
}

// What the walk over the chunks after the header finds.
struct TWalk {
    bool Fits = true; // every chunk inside the FORM, the last one ending at its end
    bool Sound = false;
};

// Positions here count from the video's start, and offset is added for each read. Without fields
// (nullptr) it only checks the chunks and looks for sound.
TWalk Walk(TForwardReader& reader, int64_t offset, int64_t formEnd, std::vector<THeaderField>* fields)
{
    TWalk walk;
    uint8_t head[ChunkHead];
    int64_t at = HeaderSize;
    for (int chunk = 0; at < formEnd; ++chunk) {
        // Fewer than 8 bytes left, a failed read or a tag of other characters ends the walk as not
        // fitting.
        if (at + ChunkHead > formEnd || !reader.Get(offset + at, head, ChunkHead) || !IsTag(head)) {
            walk.Fits = false;
            break;
        }
        const int64_t size = B32(head + 4);
        if (fields && chunk < ShownChunks) {
            const std::string name = "Block " + std::to_string(chunk);
            fields->push_back({name + ": Kennung", offset + at, 4, TagText(head), ""});
            fields->push_back(NumberField(name + ": Größe", offset + at + 4, 4, size, "Bytes"));
        }
        // Three characters are compared, so that SND0, SND1 and SND2 all count as sound.
        if (std::memcmp(head, "SND", 3) == 0) walk.Sound = true;
        // IFF chunks begin at even offsets, so an odd size is followed by a padding byte. The sum
        // is 64 bits wide, so even the largest size merely jumps past formEnd and ends the loop.
        at += ChunkHead + size + (size & 1);
    }
    // The last chunk's padding may lie beyond an odd FORM size.
    if (at > formEnd + (formEnd & 1)) walk.Fits = false;
    return walk;
}

// Tests in an order that lets the first fault found name the field. The header's length comes
// first, as the bytes beyond available are just zeros. h must already hold the frames, picture
// size, rate and declared size.
TVerdict Judge(const uint8_t* bytes, int64_t available, int64_t fileRoom, const TVideoHeader& h)
{
    if (available < HeaderSize) return {"Header reicht über das Dateiende"};
    if (std::memcmp(bytes, "FORM", 4) != 0) return {"kein FORM vor WVQA", 0};
    if (B32(bytes + 16) != VqhdSize) return {"VQHD-Größe nicht 42", 16};
    const uint16_t version = U16(bytes + HeadSize);
    if (version < 1 || version > 3) return {"Version nicht 1, 2 oder 3", HeadSize};
    if (h.Frames == 0) return {"keine Frames", HeadSize + 4};
    if (const TVerdict picture = PictureVerdict(h.Width, h.Height, HeadSize + 6, HeadSize + 8); !picture.Problem.empty())
        return picture;
    // Blocks are 4 pixels wide and 2 or 4 high; either value at fault marks the width's field.
    if (bytes[HeadSize + 10] != 4 || (bytes[HeadSize + 11] != 2 && bytes[HeadSize + 11] != 4))
        return {"Blockgröße nicht 4×2 oder 4×4", HeadSize + 10};
    if (h.FpsNum < 1 || h.FpsNum > 30) return {"Bildrate nicht zwischen 1 und 30", HeadSize + 12};
    if (h.DeclaredSize < HeaderSize) return {"FORM-Größe kleiner als der Header", 4};
    if (h.DeclaredSize > fileRoom) return {"deklarierte Größe reicht über das Dateiende", 4};
    return {};
}

// Needs all 62 header bytes. It replaces the whole list, so it has to run before Walk appends its
// chunks.
void AddHeaderFields(std::vector<THeaderField>& fields, int64_t offset, const uint8_t* b)
{
    const uint8_t* v = b + HeadSize;
    const int64_t at = offset + HeadSize;
    const uint16_t flags = U16(v + 2);
    fields = {
        {"Signatur", offset, 4, TagText(b), "IFF-Datei"},
        NumberField("FORM-Größe", offset + 4, 4, B32(b + 4), "Bytes nach diesem Feld"),
        {"Typ", offset + 8, 4, TagText(b + 8), "Westwood VQA"},
        {"Header-Kennung", offset + 12, 4, TagText(b + 12), ""},
        NumberField("Header-Größe", offset + 16, 4, B32(b + 16), "Bytes"),
        NumberField("Version", at, 2, U16(v)),
        HexField("Flags", at + 2, 2, flags, FlagNames(flags, {{HasSound, "Ton"}})),
        NumberField("Frames", at + 4, 2, U16(v + 4)),
        NumberField("Breite", at + 6, 2, U16(v + 6), PictureText(U16(v + 6), U16(v + 8))),
        NumberField("Höhe", at + 8, 2, U16(v + 8)),
        NumberField("Blockbreite", at + 10, 1, v[10], "Pixel"),
        NumberField("Blockhöhe", at + 11, 1, v[11], "Pixel"),
        NumberField("Bildrate", at + 12, 1, v[12], "Bilder/s"),
        NumberField("Frames je Codebuch", at + 13, 1, v[13]),
        NumberField("Farben", at + 14, 2, U16(v + 14)),
        NumberField("Codebuch-Einträge", at + 16, 2, U16(v + 16)),
        NumberField("X", at + 18, 2, U16(v + 18)),
        NumberField("Y", at + 20, 2, U16(v + 20)),
        NumberField("Größter Frame", at + 22, 2, U16(v + 22), "Bytes"),
        NumberField("Abtastrate", at + 24, 2, U16(v + 24), "Hz"),
        NumberField("Kanäle", at + 26, 1, v[26]),
        NumberField("Bits je Abtastwert", at + 27, 1, v[27]),
    };
}
} // namespace

const std::vector<std::string>& TVqaFormat::Signatures() const
{
    static const std::vector<std::string> signatures = {"WVQAVQHD"};
    return signatures;
}

TVideoHeader TVqaFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    TForwardReader reader(source, 0, source.Size());
    uint8_t bytes[HeaderSize] = {};
    int64_t available = 0;
    TVideoHeader h = OpenHeader(Name(), source, offset, bytes, HeaderSize, available);
    const uint32_t form = B32(bytes + 4);
    // The size field does not count its own 8-byte head, and an odd size gets a padding byte: 101
    // gives 8 + 101 + 1 = 110.
    h.DeclaredSize = ChunkHead + (int64_t)form + (form & 1);
    h.Frames = U16(bytes + HeadSize + 4);
    h.Width = U16(bytes + HeadSize + 6);
    h.Height = U16(bytes + HeadSize + 8);
    h.FpsNum = bytes[HeadSize + 12];
    // The header stores a whole number of pictures per second.
    h.FpsDen = 1;
    h.Flags = U16(bytes + HeadSize + 2);
    TVerdict verdict = Judge(bytes, available, source.Size() - offset, h);
    std::vector<THeaderField> fields;
    const bool withFields = detail == THeaderDetail::Fields;
    if (withFields && available >= HeaderSize) AddHeaderFields(fields, offset, bytes);
    // A refused candidate costs no walk unless its fields are to be shown; AudioTracks is then not
    // worked out either.
    if (verdict.Problem.empty() || withFields) {
        // The walk needs a whole header and a FORM that reaches beyond it. The end is cut to the
        // file, as a refused header shown with its fields may declare more than there is.
        // Otherwise the default TWalk stands in, which reports no fault.
        const TWalk walk = available >= HeaderSize && h.DeclaredSize >= HeaderSize
                               ? Walk(reader, offset, std::min<int64_t>(ChunkHead + form, source.Size() - offset),
                                      withFields ? &fields : nullptr)
                               : TWalk{};
        // Either sign is enough, the header's flag or a sound chunk met on the walk; the count is
        // 1 at most.
        h.AudioTracks = (h.Flags & HasSound) || walk.Sound ? 1 : 0;
        // A fault in the header takes precedence over one in the chunks.
        if (verdict.Problem.empty() && !walk.Fits) verdict = {"Blöcke passen nicht in die FORM-Größe", 4};
    }
    h.Problem = verdict.Problem;
    h.Valid = h.Problem.empty();
    if (!withFields) return h;
    h.Fields = std::move(fields);
    // The fields have to be in h by now, as InvalidField is an index into them.
    if (verdict.Field >= 0) MarkInvalid(h, offset + verdict.Field);
    return h;
}
