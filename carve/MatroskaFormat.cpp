/*
 * Decides whether the bytes at an offset begin a Matroska or WebM video and collects its facts.
 * Judge checks the EBML header, its document type and the Segment behind it, then has WalkSegment
 * step over the top-level elements through a forward reader. Info and Tracks are loaded whole and
 * parsed in memory by VisitElements, whose callbacks fill TFacts and the header. Element offsets
 * handed to those callbacks are absolute in the source, so that fields can be shown and a fault
 * located.
 */
#include "MatroskaFormat.h"

#include "BigEndian.h"
#include "FactText.h"
#include "ForwardReader.h"
#include "HeaderFields.h"
#include "PictureLimits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace {
enum : uint32_t {
    EbmlId = 0x1A45DFA3, DocTypeId = 0x4282, SegmentId = 0x18538067,
    SeekHeadId = 0x114D9B74, InfoId = 0x1549A966, TracksId = 0x1654AE6B, ClusterId = 0x1F43B675,
    CuesId = 0x1C53BB6B, AttachmentsId = 0x1941A469, ChaptersId = 0x1043A770, TagsId = 0x1254C367,
    VoidId = 0xEC, CrcId = 0xBF,
    TimecodeScaleId = 0x2AD7B1, DurationId = 0x4489,
    TrackEntryId = 0xAE, TrackTypeId = 0x83, DefaultDurationId = 0x23E383, VideoId = 0xE0, PixelWidthId = 0xB0,
    PixelHeightId = 0xBA,
};
// An ID outside this list stops WalkSegment, which for a Segment of unknown size also sets where
// the video ends.
constexpr uint32_t TopLevelIds[] = {SeekHeadId, InfoId, TracksId, ClusterId, CuesId, AttachmentsId, ChaptersId,
                                    TagsId, VoidId, CrcId};
// An ID outside this list ends a cluster of unknown size in ClusterEnd.
constexpr uint32_t ClusterChildIds[] = {0xE7, 0x5854, 0xA7, 0xAB, 0xA3, 0xA0, 0xAF, VoidId, CrcId};
constexpr uint64_t VideoTrack = 1;
constexpr int64_t LargestEbmlHeader = 1024;
// Info and Tracks are read whole up to this size; larger ones give no facts.
constexpr int64_t LargestReadElement = 1024 * 1024;
// An element's ID (1 to 4 bytes) and size (1 to 8 bytes).
constexpr int64_t LargestElementHeader = 12;

template <size_t N>
bool OneOf(uint32_t id, const uint32_t (&ids)[N])
{
    return std::find(ids, ids + N, id) != ids + N;
}

// An element at At: its ID, its contents from From to To (To unknown, -1,
// for an unknown size).
struct TElement {
    uint32_t Id = 0;
    int64_t At = 0, From = 0, To = -1;
};

// Length of the variable-size number beginning with first: 1 to max, or 0.
int VintLength(uint8_t first, int max)
{
    // The place of the first set bit is the length: 0x80 and above give 1, 0x42 gives 2, 0x1A
    // (binary 00011010) gives 4. With no bit set among the first max, the result is 0.
    for (int length = 1; length <= max; ++length)
        if (first & (0x80 >> (length - 1))) return length;
    return 0;
}

// The element whose header b holds (available bytes of it) at at.
std::optional<TElement> ElementAt(const uint8_t* b, int64_t available, int64_t at)
{
    const int idLength = available > 0 ? VintLength(b[0], 4) : 0;
    // One byte more than the ID is needed, because the size's first byte tells its length.
    if (idLength == 0 || available < idLength + 1) return std::nullopt;
    const int sizeLength = VintLength(b[idLength], 8);
    if (sizeLength == 0 || available < idLength + sizeLength) return std::nullopt;
    TElement e;
    // The ID keeps its length bit, so that it compares directly with the constants: bytes 42 82
    // give 0x4282.
    for (int i = 0; i < idLength; ++i) e.Id = e.Id << 8 | b[i];
    // The size, unlike the ID, drops its length bit: 0x85 is size 5 in one byte, and 40 02 is size
    // 2 in two.
    uint64_t size = b[idLength] & (0xFF >> sizeLength);
    // A size with all value bits set means unknown: FF in one byte, or 01 followed by seven FF.
    // Every further byte must therefore be FF as well.
    bool unknown = size == (0xFFu >> sizeLength);
    for (int i = 1; i < sizeLength; ++i) {
        size = size << 8 | b[idLength + i];
        unknown = unknown && b[idLength + i] == 0xFF;
    }
    e.At = at;
    e.From = at + idLength + sizeLength;
    if (!unknown) e.To = e.From + (int64_t)size; // below 2^56: no overflow
    return e;
}

// The element at at in the reader, nullopt when its header does not fit.
std::optional<TElement> ReadElement(TForwardReader& reader, int64_t at)
{
    // Near the end fewer than 12 bytes may be left, which can still hold a short header. Calls
    // must not go back in position, as Bytes only moves forward.
    const int64_t available = std::min(LargestElementHeader, reader.End() - at);
    const uint8_t* b = available > 0 ? reader.Bytes(at, (size_t)available) : nullptr;
    return b ? ElementAt(b, available, at) : std::nullopt;
}

// Calls visit for each element of known size within data, offsets from base.
void VisitElements(const uint8_t* data, int64_t size, int64_t base,
                   const std::function<void(const TElement&, const uint8_t*)>& visit)
{
    for (int64_t at = 0; at < size;) {
        const std::optional<TElement> e = ElementAt(data + at, std::min(LargestElementHeader, size - at), at);
        // The first element that is broken, of unknown size or longer than the data ends the
        // visit; those before it have been handed on already.
        if (!e || e->To < 0 || e->To > size) return;
        visit({e->Id, base + e->At, base + e->From, base + e->To}, data + e->From);
        // An element's header takes at least two bytes, so even an empty element moves the walk
        // forward.
        at = e->To;
    }
}

uint64_t UnsignedValue(const TElement& e, const uint8_t* value)
{
    uint64_t v = 0;
    // Highest byte first: 04 38 gives 1080. An empty element gives 0, and bytes after the eighth
    // are ignored.
    for (int64_t i = 0; i < std::min<int64_t>(8, e.To - e.From); ++i) v = v << 8 | value[i];
    return v;
}

double FloatValue(const TElement& e, const uint8_t* value)
{
    // A float element holds 4 or 8 bytes, whose bit pattern is copied unchanged; any other length
    // counts as 0.
    if (e.To - e.From == 4) {
        const uint32_t bits = B32(value);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    if (e.To - e.From != 8) return 0;
    const uint64_t bits = B64(value);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// The contents of an element, when it is small enough to read whole.
std::optional<std::vector<uint8_t>> Contents(const TByteReader& source, const TElement& e)
{
    // Callers must have checked that the size is known and the end lies within the source. The
    // limit bounds the memory that a declared size can claim.
    if (e.To - e.From > LargestReadElement) return std::nullopt;
    std::vector<uint8_t> bytes((size_t)(e.To - e.From));
    source.Read(e.From, bytes.data(), bytes.size());
    return bytes;
}

// Gathered during the walk and evaluated by Judge afterwards. Info and Tracks record that the
// element was met, even when it was too large to read, so a second one of its kind is not parsed.
struct TFacts {
    uint64_t TimecodeScale = 1000000; // ns
    double Duration = 0;              // in TimecodeScale
    bool Info = false, Tracks = false, Video = false;
    uint64_t DefaultDuration = 0;     // ns per frame of the video track
};

void ReadTracks(const std::vector<uint8_t>& tracks, int64_t base, TFacts& f, TVideoHeader& h,
                std::vector<THeaderField>* fields)
{
    int number = 0;
    // The values of an entry are collected first and judged after the inner visit, because its
    // elements may come in any order.
    VisitElements(tracks.data(), (int64_t)tracks.size(), base, [&](const TElement& entry, const uint8_t* data) {
        if (entry.Id != TrackEntryId) return;
        ++number;
        uint64_t type = 0, defaultDuration = 0;
        uint32_t width = 0, height = 0;
        int64_t typeAt = -1, widthAt = -1, heightAt = -1;
        VisitElements(data, entry.To - entry.From, entry.From, [&](const TElement& e, const uint8_t* value) {
            if (e.Id == TrackTypeId) type = UnsignedValue(e, value), typeAt = e.From;
            else if (e.Id == DefaultDurationId) defaultDuration = UnsignedValue(e, value);
            else if (e.Id == VideoId)
                VisitElements(value, e.To - e.From, e.From, [&](const TElement& v, const uint8_t* pixels) {
                    if (v.Id == PixelWidthId) width = (uint32_t)UnsignedValue(v, pixels), widthAt = v.From;
                    else if (v.Id == PixelHeightId) height = (uint32_t)UnsignedValue(v, pixels), heightAt = v.From;
                });
        });
        if (fields && typeAt >= 0)
            fields->push_back(NumberField("Spur " + std::to_string(number) + ": Art", typeAt, 1, (int64_t)type,
                                          type == 1 ? "Bild" : type == 2 ? "Ton" : type == 17 ? "Untertitel" : ""));
        if (type == 2) ++h.AudioTracks;
        // The first video track alone sets picture size and frame duration. Audio tracks are
        // counted before this return, so each of them is included.
        if (type != VideoTrack || f.Video) return;
        f.Video = true;
        h.Width = width;
        h.Height = height;
        f.DefaultDuration = defaultDuration;
        if (!fields) return;
        if (widthAt >= 0) fields->push_back(NumberField("Breite", widthAt, 2, width, PictureText(width, height)));
        if (heightAt >= 0) fields->push_back(NumberField("Höhe", heightAt, 2, height));
    });
}

void ReadInfo(const std::vector<uint8_t>& info, int64_t base, TFacts& f)
{
    // Elements that are absent leave the defaults in TFacts as they are.
    VisitElements(info.data(), (int64_t)info.size(), base, [&](const TElement& e, const uint8_t* value) {
        if (e.Id == TimecodeScaleId) f.TimecodeScale = UnsignedValue(e, value);
        else if (e.Id == DurationId) f.Duration = FloatValue(e, value);
    });
}

// A cluster of unknown size ends where an element that is none of its own
// begins; that position, or nullopt where its own elements do not fit.
std::optional<int64_t> ClusterEnd(TForwardReader& reader, int64_t at)
{
    // Where no further header can be read, as at the end of the data, the loop ends and the
    // cluster is taken to end there.
    for (std::optional<TElement> e; (e = ReadElement(reader, at));) {
        if (!OneOf(e->Id, ClusterChildIds)) return at;
        if (e->To < 0 || e->To > reader.End()) return std::nullopt;
        at = e->To;
    }
    return at;
}

// Walks the Segment's top-level elements from from: for Info and Tracks, and
// where the size is unknown, for the end. Returns the end of the last
// element that fits.
int64_t WalkSegment(const TByteReader& source, TForwardReader& reader, int64_t from, TFacts& f, TVideoHeader& h,
                    std::vector<THeaderField>* fields, bool sizeKnown)
{
    int64_t at = from;
    // With a known size the walk can stop once Info and Tracks have been met. With an unknown one
    // it must go on, since the returned position becomes the end of the video.
    while (!(sizeKnown && f.Info && f.Tracks)) {
        const std::optional<TElement> e = ReadElement(reader, at);
        if (!e || !OneOf(e->Id, TopLevelIds)) break;
        if (e->To < 0) {
            // Only a cluster may leave its size open, as a live recording does.
            if (e->Id != ClusterId) break;
            const std::optional<int64_t> end = ClusterEnd(reader, e->From);
            // at still points to the start of this cluster, so a cluster that does not fit is left
            // out of the video.
            if (!end) break;
            at = *end;
            continue;
        }
        if (e->To > reader.End()) break;
        if (e->Id == InfoId && !f.Info) {
            // Read from the source directly, so the reader's window need not hold the whole
            // element; the next ReadElement skips ahead past it.
            if (const auto info = Contents(source, *e)) ReadInfo(*info, e->From, f);
            f.Info = true;
        } else if (e->Id == TracksId && !f.Tracks) {
            if (const auto tracks = Contents(source, *e)) ReadTracks(*tracks, e->From, f, h, fields);
            f.Tracks = true;
        }
        at = e->To;
    }
    return at;
}

std::string DocType(const TByteReader& source, const TElement& header, int64_t& at)
{
    std::string type;
    if (const auto contents = Contents(source, header))
        VisitElements(contents->data(), (int64_t)contents->size(), header.From,
                      [&](const TElement& e, const uint8_t* value) {
                          if (e.Id != DocTypeId) return;
                          type.assign((const char*)value, (size_t)(e.To - e.From));
                          at = e.From;
                      });
    // Drops everything from the first zero byte on, since the string may be padded; without one,
    // find returns npos and the whole text stays.
    return type.substr(0, type.find('\0'));
}

TVerdict Judge(const TByteReader& source, int64_t offset, TVideoHeader& h, std::vector<THeaderField>* fields)
{
    // Chance bytes until the EBML header names a Matroska document.
    h.Chance = true;
    TForwardReader reader(source, offset, source.Size());
    const std::optional<TElement> header = ReadElement(reader, offset);
    if (!header || header->Id != EbmlId) return {"Header reicht über das Dateiende"};
    if (fields)
        fields->push_back({"EBML-Header: Größe", offset + 4, (int)(header->From - offset - 4),
                           header->To < 0 ? "unbekannt" : std::to_string(header->To - header->From), "Bytes"});
    // These checks come before DocType, which loads the contents into memory. The 4 is the size's
    // place from the video's start, behind the four ID bytes, and lets ApplyVerdict find the field
    // added above.
    if (header->To < 0 || header->To - header->From > LargestEbmlHeader || header->To > source.Size())
        return {"EBML-Header mit ungültiger Größe", 4};
    int64_t typeAt = -1;
    const std::string type = DocType(source, *header, typeAt);
    if (fields && typeAt >= 0) fields->push_back({"Dokumenttyp", typeAt, (int)type.size(), type, ""});
    if (type != "matroska" && type != "webm") return {"kein Matroska-Dokument", typeAt >= 0 ? typeAt - offset : -1};
    h.Chance = false;
    const std::optional<TElement> segment = ReadElement(reader, header->To);
    if (!segment || segment->Id != SegmentId) return {"kein Segment nach dem EBML-Header"};
    if (fields)
        fields->push_back({"Segment: Größe", segment->At + 4, (int)(segment->From - segment->At - 4),
                           segment->To < 0 ? "unbekannt" : std::to_string(segment->To - segment->From),
                           segment->To < 0 ? "bis zum letzten Cluster" : "Bytes"});
    // A Segment of unknown size has To at -1 and passes this test; its end comes from the walk.
    if (segment->To > source.Size()) return {"deklarierte Größe reicht über das Dateiende", segment->At + 4 - offset};
    TFacts f;
    // A second reader bounded by the Segment, so that no element is accepted past a declared end.
    TForwardReader inside(source, segment->From, segment->To < 0 ? source.Size() : segment->To);
    const int64_t walked = WalkSegment(source, inside, segment->From, f, h, fields, segment->To >= 0);
    // Counts from the start of the EBML header. A declared end is used as it stands, because the
    // walk may have stopped long before it.
    h.DeclaredSize = (segment->To < 0 ? walked : segment->To) - offset;
    if (!f.Tracks) return {"keine Spurliste"};
    if (!f.Video) return {"keine Videospur"};
    // A second in nanoseconds over the duration of a frame: 40000000 gives 25/1, while 0 leaves
    // the rate unset.
    SetReducedFrameRate(h, 1000000000, f.DefaultDuration);
    // Total time over frame time: a Duration of 5000 at a scale of 1000000 ns is 5 s, and with
    // 40000000 ns per frame gives 125 frames. The condition avoids a division by zero, and the
    // minimum keeps the count within 32 bits.
    if (f.DefaultDuration)
        h.Frames = (uint32_t)std::min<double>(UINT32_MAX, std::llround(f.Duration * (double)f.TimecodeScale / (double)f.DefaultDuration));
    return PictureVerdict(h.Width, h.Height, -1, -1);
}
} // namespace

const std::vector<std::string>& TMatroskaFormat::Signatures() const
{
    // The bytes of EbmlId in file order.
    static const std::vector<std::string> signatures = {"\x1A\x45\xDF\xA3"};
    return signatures;
}

TVideoHeader TMatroskaFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    TVideoHeader h;
    h.Format = Name();
    h.Signature = "EBML";
    // A null list turns off the gathering of fields, while the verdict is reached the same way.
    // ApplyVerdict has to follow, as it sets Valid and orders the fields.
    const TVerdict verdict = Judge(source, offset, h, detail == THeaderDetail::Fields ? &h.Fields : nullptr);
    ApplyVerdict(h, verdict, offset);
    return h;
}
