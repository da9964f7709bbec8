/*
 * Recognises an Ogg file at a given offset, finds its length and judges whether it holds video.
 * Check hands its header record to Judge, which walks from page to page and accepts a page once
 * its checksum and its place among the streams are right. The list of stream serials carries the
 * state between pages: first pages open streams, last pages close them, and the walk ends when
 * none is open or a page does not belong. Theora facts come from that stream's first packet, the
 * frame count from the last granule position seen.
 */
#include "OggFormat.h"

#include "BigEndian.h"
#include "FactText.h"
#include "ForwardReader.h"
#include "HeaderFields.h"
#include "LittleEndian.h"
#include "PictureLimits.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
constexpr int64_t PageHeader = 27;
constexpr uint8_t Continued = 1, FirstPage = 2, LastPage = 4;
// All 64 bits set: no packet ends on the page, so it has no position to offer.
constexpr uint64_t NoGranule = ~0ull;
constexpr int ShownPages = 8;
// A Theora identification header up to its keyframe shift.
constexpr int64_t TheoraHeader = 42;

// The first bytes of a stream's first packet that make it a video stream.
const std::array<std::string, 4> VideoCodecs = {std::string("\x80theora", 7), std::string("BBCD\0", 5),
                                               std::string("\x01video\0\0\0", 9), "OVP80"};
} // namespace

// Ogg's page checksum: polynomial 04C11DB7, highest bit first, starting at 0 and without a final
// inversion, so the common reflected CRC-32 gives other values. The page must be passed whole,
// header included.
uint32_t OggPageCrc(const uint8_t* page, size_t size)
{
    // One entry per value of the top byte, built on the first call. Entry 1 shifts up to 80000000
    // in seven steps, and the eighth leaves 04C11DB7.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) r = r & 0x80000000u ? r << 1 ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        // The CRC field itself counts as zeros.
        const uint8_t byte = i >= 22 && i < 26 ? 0 : page[i];
        crc = crc << 8 ^ table[(crc >> 24 ^ byte) & 0xFF];
    }
    return crc;
}

namespace {
struct TStream {
    uint32_t Serial = 0;
    // Cleared by the stream's last page; a later page with this serial ends the walk.
    bool Open = true;
};

struct TTheora {
    uint32_t Serial = 0;
    bool Found = false;
    int Shift = 0;
    bool CountsFromOne = true; // granules count frames from 1 since Theora 3.2.1
    uint64_t LastGranule = NoGranule;
};

bool IsVideo(const uint8_t* packet, int64_t size)
{
    return std::any_of(VideoCodecs.begin(), VideoCodecs.end(), [&](const std::string& codec) {
        // The size test comes first, so a short packet is not read past its end.
        return size >= (int64_t)codec.size() && std::memcmp(packet, codec.data(), codec.size()) == 0;
    });
}

// The facts of a Theora identification header at packetAt.
void ReadTheora(const uint8_t* p, int64_t packetAt, TTheora& t, TVideoHeader& h, std::vector<THeaderField>* fields)
{
    // Reads up to p[41], so the caller must have checked for TheoraHeader bytes.
    t.Found = true;
    t.CountsFromOne = B24(p + 7) >= 0x030201;
    // The visible picture's size; the coded size in macroblocks lies before it, at byte 10.
    h.Width = B24(p + 14);
    h.Height = B24(p + 17);
    SetReducedFrameRate(h, B32(p + 22), B32(p + 26));
    // Five bits across two bytes: p[40] ending in 00 and p[41] = C0 give 6. The result is at most
    // 31.
    t.Shift = (p[40] & 3) << 3 | p[41] >> 5;
    if (!fields) return;
    fields->push_back({"Theora-Version", packetAt + 7, 3,
                       std::to_string(p[7]) + "." + std::to_string(p[8]) + "." + std::to_string(p[9]), ""});
    fields->push_back(NumberField("Breite", packetAt + 14, 3, h.Width, PictureText(h.Width, h.Height)));
    fields->push_back(NumberField("Höhe", packetAt + 17, 3, h.Height));
    fields->push_back(NumberField("Bildrate Zähler", packetAt + 22, 4, B32(p + 22),
                                  h.FpsDen ? FrameRateText(h.FpsNum, h.FpsDen) : ""));
    fields->push_back(NumberField("Bildrate Nenner", packetAt + 26, 4, B32(p + 26)));
}

void AddPageFields(std::vector<THeaderField>& fields, int64_t at, const uint8_t* page, int number)
{
    const std::string name = "Seite " + std::to_string(number) + ": ";
    fields.push_back(HexField(name + "Art", at + 5, 1, page[5],
                              FlagNames(page[5], {{Continued, "Fortsetzung"}, {FirstPage, "Stromanfang"},
                                                  {LastPage, "Stromende"}})));
    fields.push_back(HexField(name + "Strom", at + 14, 4, U32(page + 14)));
    fields.push_back(HexField(name + "Prüfsumme", at + 22, 4, U32(page + 22)));
    fields.push_back(NumberField(name + "Segmente", at + 26, 1, page[26]));
}

// Fills h while walking and returns the verdict. Leaving the loop by break keeps the pages
// accepted so far, since the position moves on only after a page has passed its tests.
TVerdict Judge(const TByteReader& source, int64_t offset, TVideoHeader& h, std::vector<THeaderField>* fields)
{
    // Chance bytes until the first page is whole and its CRC right.
    h.Chance = true;
    TForwardReader reader(source, offset, source.Size());
    std::vector<TStream> streams;
    TTheora theora;
    bool video = false, beginning = true;
    int64_t at = offset;
    for (int number = 0;; ++number) {
        const uint8_t* header = reader.Bytes(at, PageHeader);
        if (!header || std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) break;
        // The header's last byte says how many lacing values follow, so the page is fetched in
        // three growing steps: header, lacing table, body. The largest page is 27 + 255 + 255 *
        // 255 = 65307 bytes.
        const uint8_t* lacing = reader.Bytes(at, (size_t)(PageHeader + header[26]));
        if (!lacing) break;
        int64_t size = PageHeader + lacing[26];
        for (int i = 0; i < lacing[26]; ++i) size += lacing[PageHeader + i];
        const uint8_t* page = reader.Bytes(at, (size_t)size);
        if (!page || OggPageCrc(page, (size_t)size) != U32(page + 22)) {
            // A bad page later on just ends the video before it; a bad first page refuses the
            // whole find.
            if (at > offset) break;
            if (!page) return {"erste Seite reicht über das Dateiende"};
            if (fields) AddPageFields(*fields, at, page, 1);
            return {"Prüfsumme der ersten Seite falsch", 22};
        }
        h.Chance = false;
        const uint32_t serial = U32(page + 14);
        const auto stream =
            std::find_if(streams.begin(), streams.end(), [&](const TStream& s) { return s.Serial == serial; });
        if (page[5] & FirstPage) {
            // First pages all come first; one after others begins a new video.
            if (!beginning || stream != streams.end()) break;
            streams.push_back({serial});
            const uint8_t* packet = page + PageHeader + page[26];
            const int64_t packetSize = size - PageHeader - page[26];
            const bool isVideo = IsVideo(packet, packetSize);
            video = video || isVideo;
            // Of the codecs listed, Theora's packet alone begins with 80. The first such stream
            // supplies the facts, and later ones leave them unchanged.
            if (isVideo && !theora.Found && packetSize >= TheoraHeader && packet[0] == 0x80) {
                theora.Serial = serial;
                ReadTheora(packet, at + PageHeader + page[26], theora, h, fields);
            } else if (!isVideo && packetSize >= 8 && std::memcmp(packet, "fishead", 7) != 0) {
                ++h.AudioTracks;
            }
        } else {
            // A serial that was never opened, or is already closed, belongs to something else.
            if (stream == streams.end() || !stream->Open) break;
            beginning = false;
        }
        if (fields && number < ShownPages) AddPageFields(*fields, at, page, number + 1);
        if (theora.Found && serial == theora.Serial && U64(page + 6) != NoGranule) theora.LastGranule = U64(page + 6);
        // Before the test for the last page, so that the closing page counts towards the length.
        at += size;
        if (page[5] & LastPage) {
            // Searched anew, because the iterator found above does not point to a stream added by
            // this very page.
            std::find_if(streams.begin(), streams.end(), [&](const TStream& s) { return s.Serial == serial; })->Open =
                false;
            if (std::none_of(streams.begin(), streams.end(), [](const TStream& s) { return s.Open; })) break;
        }
    }
    // A stream cut short ends with its last whole page, as players end it.
    h.DeclaredSize = at - offset;
    if (!video) return {"kein Videostrom"};
    if (theora.Found && theora.LastGranule != NoGranule) {
        const uint64_t g = theora.LastGranule;
        // The upper part numbers the last keyframe, the lower Shift bits count the frames since.
        // With a shift of 6, granule 6405 is 100 and 5: 105 frames, or 106 where counting starts
        // at 0.
        const uint64_t frames = (g >> theora.Shift) + (g & ((1ull << theora.Shift) - 1)) + (theora.CountsFromOne ? 0 : 1);
        h.Frames = (uint32_t)std::min<uint64_t>(frames, UINT32_MAX);
    }
    // Other codecs' headers are not read for a picture size, so there is none to test.
    return theora.Found ? PictureVerdict(h.Width, h.Height, -1, -1) : TVerdict{};
}
} // namespace

const std::vector<std::string>& TOggFormat::Signatures() const
{
    // Version 0 and the flag for a first page alone, so a page from the middle of a stream is no
    // start. The explicit length keeps the zero byte in the string.
    static const std::vector<std::string> signatures = {std::string("OggS\0\x02", 6)};
    return signatures;
}

TVideoHeader TOggFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    TVideoHeader h;
    h.Format = Name();
    h.Signature = "OggS";
    const TVerdict verdict = Judge(source, offset, h, detail == THeaderDetail::Fields ? &h.Fields : nullptr);
    ApplyVerdict(h, verdict, offset);
    return h;
}
