// Ogg in the exact cut: its videos as ffmpeg writes them, the walk over the
// pages with their CRCs, where a video ends, sound alone, truncations.
#include "ContainerTesting.h"
#include "LittleEndian.h"
#include "OggFormat.h"

#include <cstring>

namespace {
// Where each page begins.
std::vector<size_t> Pages(const Bytes& b)
{
    std::vector<size_t> pages;
    // A page has a 27-byte header whose last byte counts the segments, then one size byte per
    // segment, then the data. Two segments of 255 and 10 bytes make 27 + 2 + 265 = 294. The bytes
    // must be whole pages from the start on.
    for (size_t at = 0; at + 27 <= b.size();) {
        pages.push_back(at);
        size_t size = 27 + b[at + 26];
        for (int i = 0; i < b[at + 26]; ++i) size += b[at + 27 + i];
        at += size;
    }
    return pages;
}

// Changes the page at at and gives it the CRC of its new bytes.
void Reseal(Bytes& b, size_t at, const std::function<void(uint8_t*)>& change)
{
    // Found before the change, while the size bytes still lead from page to page. The change must
    // keep the page's length, or the end used for the CRC would be wrong.
    const std::vector<size_t> pages = Pages(b);
    const auto next = std::upper_bound(pages.begin(), pages.end(), at);
    const size_t end = next == pages.end() ? b.size() : *next;
    change(&b[at]);
    // The CRC comes after the change, as it has to cover the new bytes. It stands at 22 in the
    // page header, little-endian.
    PutU32(b, at + 22, OggPageCrc(&b[at], end - at));
}
} // namespace

TEST(OggFormatTest, FindsEachCodecsVideoWhole)
{
    ExpectVideosFound("ogg");
}

TEST(OggFormatTest, HeaderCases)
{
    const Bytes video = FirstVideoOf("ogg");
    const std::vector<size_t> pages = Pages(video);
    ASSERT_GE(pages.size(), 4u);
    const size_t third = pages[2], last = pages.back();
    // The resealed cases have a right CRC, so the walk must judge the serial number at 14 or the
    // flags at 5 (2 first page, 4 last page) and can't stop at the checksum. The first page has
    // one segment, so its packet begins at 28: the codec's name follows at 29 and Theora's three
    // width bytes at 28 + 14. Damage to the first page refuses the video, damage to the third ends
    // it there.
    ExpectHeaderCases(FormatNamed("ogg"), video, {
        {"unchanged", [](Bytes&) {}, ""},
        {"first page's CRC wrong", [](Bytes& b) { b[22] ^= 1; }, "Prüfsumme der ersten Seite falsch", -1, "Seite 1: Prüfsumme", true},
        {"a later page's CRC wrong", [&](Bytes& b) { b[third + 30] ^= 1; }, "", (int64_t)third},
        {"a page of another stream", [&](Bytes& b) { Reseal(b, third, [](uint8_t* p) { p[14] ^= 1; }); }, "", (int64_t)third},
        {"a first page among the others", [&](Bytes& b) { Reseal(b, third, [](uint8_t* p) { p[5] |= 2; }); }, "", (int64_t)third},
        {"the stream never ends", [&](Bytes& b) {
             Reseal(b, last, [](uint8_t* p) { p[5] &= ~4; });
             const Bytes more = RandomBytes(500, 4);
             b.insert(b.end(), more.begin(), more.end());
         }, "", (int64_t)video.size()},
        {"no video codec", [](Bytes& b) { Reseal(b, 0, [](uint8_t* p) { p[29] = 'x'; }); }, "kein Videostrom"},
        {"width 0", [](Bytes& b) { Reseal(b, 0, [](uint8_t* p) { p[28 + 14] = p[28 + 15] = p[28 + 16] = 0; }); },
         "Bildgröße nicht zwischen 1×1 und 7680×4800"},
    });
}

TEST(OggFormatTest, SoundBesideTheVideoAndAlone)
{
    ExpectSoundBesideAndAlone("ogg", {"ogg", "-c:v libtheora -c:a libvorbis", 64, 48, 10},
                              {"ogg", "-vn -c:a libvorbis", 64, 48, 10}, "kein Videostrom");
}

TEST(OggFormatTest, TruncatedAndBackToBack)
{
    // Cutting and joining both start from whole videos, so an end found too early or too late is
    // the walk's doing.
    ExpectTruncationsFit("ogg", FirstVideoOf("ogg"));
    ExpectBackToBack("ogg", FirstVideoOf("ogg"));
}
