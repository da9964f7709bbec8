/*
 * Checks whether an ASF video begins at an offset and measures its length. Check hands the first
 * 30 bytes to Judge, which rejects chance matches on them, loads the whole header object for
 * ReadHeader to pick out picture size, streams and times, then walks the objects behind it to find
 * the end. Check assembles the fields and applies the verdict last, so a rejected header still
 * gets its fields listed.
 */
#include "AsfFormat.h"

#include "FactText.h"
#include "ForwardReader.h"
#include "HeaderFields.h"
#include "LittleEndian.h"
#include "PictureLimits.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {
// GUIDs as they lie in the file.
using TGuid = uint8_t[16];
constexpr TGuid HeaderGuid = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                              0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr TGuid DataGuid = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                            0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr TGuid IndexGuids[] = {
    {0x90, 0x08, 0x00, 0x33, 0xB1, 0xE5, 0xCF, 0x11, 0x89, 0xF4, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xCB}, // simple index
    {0xD3, 0x29, 0xE2, 0xD6, 0xDA, 0x35, 0xD1, 0x11, 0x90, 0x34, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xBE}, // index
    {0xF8, 0x03, 0xB1, 0xFE, 0xAD, 0x12, 0x64, 0x4C, 0x84, 0x0F, 0x2A, 0x1D, 0x2F, 0x7A, 0xD4, 0x8C}, // media objects
    {0xD0, 0x3F, 0xB7, 0x3C, 0x4A, 0x0C, 0x03, 0x48, 0x95, 0x3D, 0xED, 0xF7, 0xB6, 0x22, 0x8F, 0x0C}, // timecodes
};
constexpr TGuid FilePropertiesGuid = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                      0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr TGuid StreamPropertiesGuid = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                        0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr TGuid HeaderExtensionGuid = {0xB5, 0x03, 0xBF, 0x5F, 0x2E, 0xA9, 0xCF, 0x11,
                                       0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr TGuid ExtendedStreamGuid = {0xCB, 0xA5, 0xE6, 0x14, 0x72, 0xC6, 0x32, 0x43,
                                      0x83, 0x99, 0xA9, 0x69, 0x52, 0x06, 0x5B, 0x5A};
constexpr TGuid VideoMediaGuid = {0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11,
                                  0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
constexpr TGuid AudioMediaGuid = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11,
                                  0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
constexpr int64_t ObjectHeader = 24;     // GUID and size
constexpr int64_t HeaderObjectSize = 30; // with the count of objects and two reserved bytes
constexpr int64_t DataObjectSize = 50;   // with the file ID, packet count and reserved bytes
// The header object is read whole up to this size; real ones are a few KiB.
constexpr int64_t LargestHeader = 1024 * 1024;
constexpr uint32_t BroadcastFlag = 1;

bool Is(const uint8_t* guid, const TGuid& expected)
{
    return std::memcmp(guid, expected, 16) == 0;
}

// Calls visit(object, its size) for each object in [from, to) of bytes
// while they fit.
void VisitObjects(const std::vector<uint8_t>& bytes, size_t from, size_t to,
                  const std::function<void(const uint8_t*, size_t)>& visit)
{
    for (size_t at = from; at + ObjectHeader <= to;) {
        const uint64_t size = U64(&bytes[at + 16]);
        // The lower bound keeps the loop moving, as a size of 0 would visit the same object for
        // ever. The upper one is compared with what is left rather than added to at, so a huge
        // 64-bit size cannot overflow.
        if (size < ObjectHeader || size > to - at) return;
        visit(&bytes[at], (size_t)size);
        at += (size_t)size;
    }
}

struct TFacts {
    bool Video = false;
    // -1 matches no entry, so without a video stream no time per frame is taken over.
    int VideoStream = -1;
    uint64_t PlayDuration = 0, Preroll = 0; // 100 ns, ms
    uint64_t TimePerFrame = 0;              // 100 ns, of the video stream
};

// The header's objects: file properties, each stream's properties and the
// extended ones with a video stream's time per frame.
void ReadHeader(const std::vector<uint8_t>& header, int64_t base, TFacts& f, TVideoHeader& h,
                std::vector<THeaderField>* fields)
{
    // Kept until the whole header has been read, since an extended object may come before the
    // stream properties that tell which stream is the video.
    std::vector<std::pair<int, uint64_t>> framesTimes; // stream number, time per frame
    VisitObjects(header, HeaderObjectSize, header.size(), [&](const uint8_t* o, size_t size) {
        const int64_t at = base + (o - header.data());
        if (Is(o, FilePropertiesGuid) && size >= 104) {
            const uint32_t flags = U32(o + 88);
            f.PlayDuration = U64(o + 64);
            f.Preroll = U64(o + 80);
            if (fields) {
                fields->push_back(NumberField("Dateigröße", at + 40, 8, (int64_t)U64(o + 40),
                                              flags & BroadcastFlag ? "ungültig (Sendung)" : ByteCountText((int64_t)U64(o + 40))));
                fields->push_back(NumberField("Datenpakete", at + 56, 8, (int64_t)U64(o + 56)));
                fields->push_back(NumberField("Spieldauer", at + 64, 8, (int64_t)U64(o + 64), "× 100 ns"));
            }
        } else if (Is(o, StreamPropertiesGuid) && size >= 78) {
            const int number = U16(o + 72) & 0x7F;
            if (Is(o + 24, AudioMediaGuid)) ++h.AudioTracks;
            // Only the first video stream sets the picture size, and its object must hold 11 bytes
            // beyond the fixed 78, of which width and height take the first 8. The return ends
            // just this visit; the walk goes on, so audio streams further on are still counted.
            if (!Is(o + 24, VideoMediaGuid) || f.Video || size < 78 + 11) return;
            f.Video = true;
            f.VideoStream = number;
            h.Width = U32(o + 78);
            h.Height = U32(o + 82);
            if (fields) {
                fields->push_back(NumberField("Videostrom " + std::to_string(number) + ": Breite", at + 78, 4, h.Width,
                                              PictureText(h.Width, h.Height)));
                fields->push_back(NumberField("Videostrom " + std::to_string(number) + ": Höhe", at + 82, 4, h.Height));
            }
        } else if (Is(o, HeaderExtensionGuid) && size >= 46) {
            // The extension's own objects begin 46 bytes in and are bounded by its size, so a
            // nested one cannot run into the header's next object.
            VisitObjects(header, (size_t)(o - header.data()) + 46, (size_t)(o - header.data()) + size,
                         [&](const uint8_t* e, size_t extended) {
                             if (Is(e, ExtendedStreamGuid) && extended >= 84)
                                 framesTimes.emplace_back(U16(e + 72), U64(e + 76));
                         });
        }
    });
    for (const auto& [number, time] : framesTimes)
        if (number == f.VideoStream) f.TimePerFrame = time;
}

// Returns the first reason against the header; h keeps what was filled in before it. Rejections
// from the header's fit in the file onwards leave Chance false.
TVerdict Judge(const TByteReader& source, int64_t offset, const uint8_t* b, int64_t available, TVideoHeader& h,
               std::vector<THeaderField>* fields)
{
    // Chance bytes until the header object's size and reserved bytes fit.
    h.Chance = true;
    if (available < HeaderObjectSize) return {"Header reicht über das Dateiende"};
    const uint64_t headerSize = U64(b + 16);
    // The upper bound also caps the buffer allocated below at 1 MiB, whatever the 64-bit field
    // claims.
    if (headerSize < HeaderObjectSize || headerSize > LargestHeader) return {"Header-Größe ungültig", 16};
    if (b[28] != 1 || b[29] != 2) return {"reservierte Bytes des Headers nicht 1 und 2", 28};
    h.Chance = false;
    if ((int64_t)headerSize > source.Size() - offset) return {"Header reicht über das Dateiende", 16};
    std::vector<uint8_t> header((size_t)headerSize);
    source.Read(offset, header.data(), header.size());
    TFacts f;
    ReadHeader(header, offset, f, h, fields);
    // The top-level objects after the header: data first, then indexes.
    int64_t at = offset + (int64_t)headerSize;
    TForwardReader reader(source, at, source.Size());
    // Until data is true only the data object is accepted, afterwards only index objects. The
    // first object of another kind ends the walk uncounted, as it may belong to whatever follows
    // the video.
    for (bool data = false;;) {
        const uint8_t* o = reader.Bytes(at, ObjectHeader);
        if (!o || !(data ? std::any_of(std::begin(IndexGuids), std::end(IndexGuids),
                                       [&](const TGuid& g) { return Is(o, g); })
                         : Is(o, DataGuid)))
            break;
        const uint64_t size = U64(o + 16);
        // A data object that does not fit rejects the video, while an index that does not fit only
        // ends the walk in front of it. Each accepted object fits, so at stays within the source
        // and the subtraction cannot go negative.
        if (size < (uint64_t)(data ? ObjectHeader : DataObjectSize) || size > (uint64_t)(source.Size() - at)) {
            if (!data) return {"Datenobjekt passt nicht in die Datei"};
            break;
        }
        if (fields)
            fields->push_back(NumberField(data ? "Indexobjekt: Größe" : "Datenobjekt: Größe", at + 16, 8,
                                          (int64_t)size, ByteCountText((int64_t)size)));
        data = true;
        at += (int64_t)size;
    }
    // A header of 5,000 bytes, data of 1,000,000 and an index of 2,000 give 1,007,000.
    h.DeclaredSize = at - offset;
    if (h.DeclaredSize == (int64_t)headerSize) return {"kein Datenobjekt nach dem Header"};
    if (!f.Video) return {"kein Videostrom"};
    // Zero, where no time was found or the file gives none, would divide by zero below.
    if (f.TimePerFrame) {
        SetReducedFrameRate(h, 10000000, f.TimePerFrame);
        // The play duration includes the preroll, which is in ms, hence the factor to 100 ns
        // units. A duration of 130,000,000 with 3,000 ms of preroll leaves 100,000,000, which at
        // 400,000 per frame is 250 frames. One no longer than the preroll would wrap in the
        // subtraction, so Frames is left alone.
        const uint64_t preroll = f.Preroll * 10000;
        if (f.PlayDuration > preroll)
            h.Frames = (uint32_t)std::min<uint64_t>((f.PlayDuration - preroll) / f.TimePerFrame, UINT32_MAX);
    }
    return PictureVerdict(h.Width, h.Height, -1, -1);
}
} // namespace

const std::vector<std::string>& TAsfFormat::Signatures() const
{
    // The length is given because the GUID's eleventh byte is zero, where a plain C string would
    // end.
    static const std::vector<std::string> signatures = {std::string((const char*)HeaderGuid, sizeof HeaderGuid)};
    return signatures;
}

TVideoHeader TAsfFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    uint8_t bytes[HeaderObjectSize] = {};
    int64_t available = 0;
    TVideoHeader h = OpenHeader(Name(), source, offset, bytes, HeaderObjectSize, available);
    h.Signature = "ASF";
    std::vector<THeaderField> fields;
    const TVerdict verdict =
        Judge(source, offset, bytes, available, h, detail == THeaderDetail::Fields ? &fields : nullptr);
    if (detail == THeaderDetail::Fields) {
        h.Fields = {{"Signatur", offset, 16, "Header-GUID", "ASF-Header"}};
        // With fewer bytes these fields would show values that the file does not hold.
        if (available >= HeaderObjectSize) {
            h.Fields.push_back(NumberField("Header-Größe", offset + 16, 8, (int64_t)U64(bytes + 16), "Bytes"));
            h.Fields.push_back(NumberField("Header-Objekte", offset + 24, 4, U32(bytes + 24)));
        }
        // Judge's fields lie further on in the file, so they are gathered apart and added behind.
        h.Fields.insert(h.Fields.end(), fields.begin(), fields.end());
    }
    ApplyVerdict(h, verdict, offset);
    return h;
}
