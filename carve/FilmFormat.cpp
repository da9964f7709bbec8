/*
 * Judges a Sega FILM candidate and measures how long the video is. Check reads up to 64 bytes,
 * HeaderVerdict tests the chunks in them, and only if that passes does TableVerdict walk the
 * sample table for the length, the pictures and the frame rate. The first refusal becomes the
 * Problem, and its place, if it has one, serves to mark the field at fault. The field list is
 * built last, and only when more than the verdict is asked for. DeclaredSize changes meaning on
 * the way: first the header's length, after the table the whole video's.
 */
#include "FilmFormat.h"

#include "BigEndian.h"
#include "FactText.h"
#include "ForwardReader.h"
#include "HeaderFields.h"
#include "PictureLimits.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {
constexpr int64_t FilmHead = 16;
constexpr int64_t Fdsc = FilmHead; // where the FDSC chunk begins
constexpr int64_t ShortFdsc = 20;  // version 0 (Lemmings on the 3DO): no sound fields
constexpr int64_t FullFdsc = 32;
constexpr int64_t StabHead = 16;
constexpr int64_t SampleEntry = 16;
constexpr uint32_t AudioSample = 0xFFFFFFFF; // in an entry's first info field
// The start of the sample table that the field list shows.
constexpr int64_t ShownSamples = 8;
// Room for the longer form, 16 + 32 + 16 = 64 bytes. With the two FDSC sizes that HeaderVerdict
// accepts, the STAB head ends at byte 52 or 64, so reading it stays inside a buffer of this size.
constexpr int64_t Head = FilmHead + FullFdsc + StabHead;

// Where the FDSC chunk says the STAB chunk begins, from the video's start.
int64_t StabAt(const uint8_t* bytes)
{
    // A size of 20 gives 36, one of 32 gives 48. Any other size comes through as it is, so the
    // result may index the bytes only after the size has been tested.
    return Fdsc + (int64_t)B32(bytes + Fdsc + 4);
}

TVerdict HeaderVerdict(const uint8_t* bytes, int64_t available, const TVideoHeader& h, int64_t stab)
{
    if (available < Fdsc + ShortFdsc) return {"Header reicht über das Dateiende"};
    if (std::memcmp(bytes + Fdsc, "FDSC", 4) != 0) return {"kein FDSC-Block", Fdsc};
    const uint32_t fdsc = B32(bytes + Fdsc + 4);
    if (fdsc != ShortFdsc && fdsc != FullFdsc) return {"FDSC-Block weder 20 noch 32 Bytes groß", Fdsc + 4};
    if (available < stab + StabHead) return {"Header reicht über das Dateiende"};
    if (std::memcmp(bytes + stab, "STAB", 4) != 0) return {"kein STAB-Block", stab};
    if (const TVerdict picture = PictureVerdict(h.Width, h.Height, Fdsc + 16, Fdsc + 12); !picture.Problem.empty())
        return picture;
    if (B32(bytes + stab + 8) == 0) return {"Basistakt 0", stab + 8};
    const int64_t samples = B32(bytes + stab + 12);
    if (samples == 0) return {"keine Samples", stab + 12};
    // With stab at 48, 100 samples need a header of at least 48 + 16 + 1600 = 1664 bytes.
    // TableVerdict counts on this: every entry it asks for lies inside the range it gives its
    // reader.
    if (stab + StabHead + SampleEntry * samples > (int64_t)B32(bytes + 4))
        return {"Sample-Tabelle reicht über die Header-Länge", stab + 12};
    return {};
}

// The sample table sets the length: the header's, and the furthest sample
// behind it; the pictures are counted, the first one's duration gives the
// frame rate.
TVerdict TableVerdict(const TByteReader& source, int64_t offset, int64_t stab, uint32_t clock, TVideoHeader& h)
{
    const int64_t header = h.DeclaredSize;
    if (offset + header > source.Size()) return {"Header reicht über das Dateiende", 4};
    uint8_t count[4];
    source.Read(offset + stab + 12, count, 4);
    const int64_t samples = B32(count);
    TForwardReader reader(source, offset + stab + StabHead, offset + header);
    int64_t furthest = header;
    uint32_t duration = 0;
    for (int64_t i = 0; i < samples; ++i) {
        const int64_t at = offset + stab + StabHead + SampleEntry * i;
        const uint8_t* entry = reader.Bytes(at, SampleEntry);
        // Sample offsets count from the header's end: behind a header of 1664 bytes, a sample of
        // 300 bytes at 5000 ends at 6964. The sum is taken in 64 bits, as the 32-bit parts may add
        // up to more than 32 bits hold.
        const int64_t end = header + (int64_t)B32(entry) + (int64_t)B32(entry + 4);
        if (offset + end > source.Size()) return {"Sample reicht über das Dateiende", at - offset};
        furthest = std::max(furthest, end);
        // Sound samples have counted towards the length by now, but they are no pictures.
        if (B32(entry + 8) == AudioSample) continue;
        if (h.Frames++ == 0) duration = B32(entry + 12);
    }
    // The length grows only once every sample was found inside the source; a refusal in the loop
    // leaves the header's length.
    h.DeclaredSize = furthest;
    // A clock of 600 and a duration of 40 share the divisor 40, giving 15/1. If the first
    // picture's duration is 0, the frame rate stays as it was.
    if (duration > 0) {
        const uint32_t common = std::gcd(clock, duration);
        h.FpsNum = clock / common;
        h.FpsDen = duration / common;
    }
    if (h.Frames == 0) return {"kein Bild"};
    return {};
}

THeaderField SampleField(int64_t sample, int64_t at, const uint8_t* entry)
{
    // The low 31 bits are the picture's time, and the top bit is set where it is no key frame:
    // 0x80000028 reads as a picture at 40, 0x00000028 as a key frame at 40.
    const uint32_t info = B32(entry + 8);
    return NumberField("Sample " + std::to_string(sample), at, 16, B32(entry),
                       ByteCountText(B32(entry + 4)) +
                           (info == AudioSample ? ", Ton"
                                                : ", Bild bei " + std::to_string(info & 0x7FFFFFFF) +
                                                      (info & 0x80000000 ? "" : ", Schlüsselbild")));
}

void AddFields(TVideoHeader& h, const TByteReader& source, int64_t offset, const uint8_t* bytes, int64_t available,
               int64_t stab)
{
    const uint32_t fdsc = B32(bytes + Fdsc + 4);
    std::vector<THeaderField> fields = {
        {"Signatur", offset, 4, h.Signature, "Sega FILM"},
        NumberField("Header-Länge", offset + 4, 4, B32(bytes + 4), "Bytes; die Samples folgen"),
        {"Version", offset + 8, 4, SignatureText(bytes + 8, 4), ""},
        {"FDSC", offset + Fdsc, 4, SignatureText(bytes + Fdsc, 4), "Beschreibung"},
        NumberField("FDSC-Größe", offset + Fdsc + 4, 4, fdsc, "Bytes"),
        {"Video-Codec", offset + Fdsc + 8, 4, SignatureText(bytes + Fdsc + 8, 4),
         std::memcmp(bytes + Fdsc + 8, "cvid", 4) == 0 ? "Cinepak"
         : std::memcmp(bytes + Fdsc + 8, "raw ", 4) == 0 ? "unkomprimiert" : ""},
        NumberField("Höhe", offset + Fdsc + 12, 4, h.Height),
        NumberField("Breite", offset + Fdsc + 16, 4, h.Width, PictureText(h.Width, h.Height)),
        NumberField("Bits pro Pixel", offset + Fdsc + 20, 1, bytes[Fdsc + 20]),
    };
    if (fdsc == FullFdsc) {
        fields.push_back(NumberField("Tonkanäle", offset + Fdsc + 21, 1, bytes[Fdsc + 21]));
        fields.push_back(NumberField("Bits pro Tonwert", offset + Fdsc + 22, 1, bytes[Fdsc + 22]));
        fields.push_back(NumberField("Tonkompression", offset + Fdsc + 23, 1, bytes[Fdsc + 23],
                                     bytes[Fdsc + 23] == 2 ? "ADX" : "PCM"));
        fields.push_back(NumberField("Abtastrate", offset + Fdsc + 24, 2, B16(bytes + Fdsc + 24), "Hz"));
    }
    const bool known = fdsc == ShortFdsc || fdsc == FullFdsc; // else stab is no place to read
    if (known && stab + StabHead <= available) {
        fields.push_back({"STAB", offset + stab, 4, SignatureText(bytes + stab, 4), "Sample-Tabelle"});
        fields.push_back(NumberField("STAB-Größe", offset + stab + 4, 4, B32(bytes + stab + 4), "Bytes"));
        const uint32_t clock = B32(bytes + stab + 8);
        fields.push_back(NumberField("Basistakt", offset + stab + 8, 4, clock, "Ticks pro Sekunde"));
        fields.push_back(NumberField("Samples", offset + stab + 12, 4, B32(bytes + stab + 12)));
    }
    AddFieldsBefore(h, std::move(fields), offset + available);
    if (!known || stab + StabHead > available) return;
    const int64_t table = offset + stab + StabHead;
    // Refused headers are listed too, so the sample count may promise more than the file holds:
    // with 40 bytes left behind the STAB head, two entries are shown.
    const int64_t shown = std::min<int64_t>({ShownSamples, B32(bytes + stab + 12), (source.Size() - table) / SampleEntry});
    for (int64_t i = 0; i < shown; ++i) {
        uint8_t entry[SampleEntry];
        source.Read(table + SampleEntry * i, entry, SampleEntry);
        h.Fields.push_back(SampleField(i, table + SampleEntry * i, entry));
    }
}
} // namespace

const std::vector<std::string>& TFilmFormat::Signatures() const
{
    static const std::vector<std::string> signatures = {"FILM"};
    return signatures;
}

TVideoHeader TFilmFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    // Zeroed because the facts below are taken from it before available is tested.
    uint8_t bytes[Head] = {};
    int64_t available = 0;
    TVideoHeader h = OpenHeader(Name(), source, offset, bytes, Head, available);
    h.DeclaredSize = B32(bytes + 4);
    h.Height = B32(bytes + Fdsc + 12);
    h.Width = B32(bytes + Fdsc + 16);
    h.AudioTracks = B32(bytes + Fdsc + 4) == FullFdsc && bytes[Fdsc + 21] > 0 ? 1 : 0;
    const int64_t stab = StabAt(bytes);
    TVerdict verdict = HeaderVerdict(bytes, available, h, stab);
    // "FILM" without "FDSC" 16 bytes on is a word in a text, not a video.
    h.Chance = available >= Fdsc + 4 && std::memcmp(bytes + Fdsc, "FDSC", 4) != 0;
    // The walk needs what HeaderVerdict has established: a stab inside bytes, a clock above 0 and
    // a sample count that fits the header.
    if (verdict.Problem.empty()) verdict = TableVerdict(source, offset, stab, B32(bytes + stab + 8), h);
    h.Problem = verdict.Problem;
    h.Valid = h.Problem.empty();
    if (detail == THeaderDetail::Verdict) return h;
    AddFields(h, source, offset, bytes, available, stab);
    // A negative Field means that the refusal has no place to mark.
    if (verdict.Field >= 0) {
        MarkInvalid(h, offset + verdict.Field);
        // A sample at fault beyond the shown ones: show it after them.
        if (h.InvalidField < 0 && verdict.Field >= stab + StabHead) {
            uint8_t entry[SampleEntry];
            source.Read(offset + verdict.Field, entry, SampleEntry);
            // The entry's place gives its number: with stab at 48, a fault at 384 is sample (384 -
            // 48 - 16) / 16 = 20.
            h.Fields.push_back(SampleField((verdict.Field - stab - StabHead) / SampleEntry, offset + verdict.Field, entry));
            h.InvalidField = (int)h.Fields.size() - 1;
        }
    }
    return h;
}
