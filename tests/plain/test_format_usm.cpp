// CRI USM: the walk over its chunks checked against the directory's size,
// what it refuses, and the pictures' stream that decoding reads in place of
// the file.
#include "FormatCases.h"
#include "UsmFormat.h"
#include "UsmVideoStream.h"
#include "UsmWriter.h"

namespace {
// The cases below that encode their own video use the same size, picture count and seed 1, so they
// differ from this one only by the change they name.
Bytes Usm(uint32_t seed = 1)
{
    return EncodeUsm(UsmTestVideo(64, 48, 5, seed));
}

// The directory's "filesize", first in its row.
constexpr size_t FileSizeAt = 79;

// The offset of the last chunk, the end of the contents.
size_t LastChunk(const Bytes& v)
{
    // Searches backwards for the tag, so the first hit is the last one in the file. The buffer
    // needs at least 16 bytes, or the unsigned subtraction would wrap.
    for (size_t at = v.size() - 16; at > 0; --at)
        if (std::memcmp(&v[at], "@SFV", 4) == 0) return at;
    // The loop stops before offset 0, so 0 can only mean that no tag was found.
    return 0;
}
} // namespace

TEST(UsmFormatTest, WalksChunksToTheDirectorysSize)
{
    const Bytes usm = Usm();
    const int64_t size = (int64_t)usm.size();
    const TVideoHeader h = TUsmFormat().Check(TMemoryReader(usm), 0);
    ExpectFacts(h, 5, 64, 48, 30, 1, 0);
    EXPECT_EQ(h.Flags, UsmMpeg1);
    const size_t last = LastChunk(usm);
    // The size after an empty problem is the length expected even when more bytes follow: neither
    // a second video nor a stray chunk may lengthen the first. With the directory's size set to 0,
    // the walk itself has to stop at the 0xEE bytes. A directory size 8 too small ends inside the
    // last chunk and is refused, not rounded to a border.
    ExpectHeaderCases(TUsmFormat(), usm, {
        {"valid", [](Bytes&) {}, ""},
        {"a second video right after it", [&](Bytes& v) { v = Joined(v, usm); }, "", size},
        {"a chunk after its size", [&](Bytes& v) { v = Joined(v, Bytes(usm.begin() + (long)last, usm.end())); }, "", size},
        {"no size in the directory: the walk alone",
         [&](Bytes& v) { PutB32(v, FileSizeAt, 0); v = Joined(v, Bytes(100, 0xEE)); }, "", size},
        {"cut off inside its last chunk", [&](Bytes& v) { v.resize(last + 20); },
         "deklarierte Größe reicht über das Dateiende"},
        {"a chunk before its end is broken", [&](Bytes& v) { std::memcpy(&v[last], "XXXX", 4); },
         "Chunk bei 0x" + [&] { char t[16]; std::snprintf(t, sizeof t, "%zX", last); return std::string(t); }() +
             " passt nicht"},
        {"its size inside a chunk", [&](Bytes& v) { PutB32(v, FileSizeAt, (uint32_t)size - 8); },
         "Dateigröße der CRID-Tabelle ist keine Chunkgrenze"},
        {"no table in the directory", [](Bytes& v) { std::memcpy(&v[32], "@XYZ", 4); }, "CRID-Chunk ohne Tabelle"},
        {"the directory's size passes the file", [](Bytes& v) { PutB32(v, 4, 0x7FFFFFF0); }, "CRID-Chunk passt nicht"},
        {"header cut off", [](Bytes& v) { v.resize(20); }, "Header reicht über das Dateiende"},
        {"width 0", [&](Bytes& v) {
             TUsmVideo video = UsmTestVideo(64, 48, 5, 1);
             video.Width = 0;
             v = EncodeUsm(video);
         }, "Bildgröße nicht zwischen 1×1 und 7680×4800"},
        {"no picture channel", [&](Bytes& v) {
             TUsmVideo video = UsmTestVideo(64, 48, 5, 1);
             v = EncodeUsm(video);
             // Retags the picture chunks in place. Both tags have four bytes, so the chunk sizes
             // and the directory's file size still fit, and the absent picture channel is what
             // remains to be refused. The bound keeps the comparison inside the buffer.
             for (size_t at = 32; at + 4 < v.size(); ++at)
                 if (std::memcmp(&v[at], "@SFV", 4) == 0) std::memcpy(&v[at], "@SFA", 4);
         }, "kein Videostrom"},
    });
}

TEST(UsmFormatTest, ShowsItsTablesNumbersWhereTheyLie)
{
    const Bytes usm = Usm();
    const TVideoHeader h = TUsmFormat().Check(TMemoryReader(usm), 0, THeaderDetail::Fields);
    std::vector<std::string> names;
    for (const THeaderField& f : h.Fields) {
        names.push_back(f.Name);
        if (f.Name == "Breite") {
            EXPECT_EQ(f.Value, "64");
            // The number is stored with its highest byte first, so a width of 64 shows in the last
            // of its four bytes. This ties the reported offset to the real place in the file.
            EXPECT_EQ(usm[(size_t)f.Offset + 3], 64);
        }
    }
    // Comparing the whole list fixes the order and also proves that \"Breite\" occurred, without
    // which the checks in the loop would have been skipped silently.
    EXPECT_EQ(names, (std::vector<std::string>{"Signatur", "Dateigröße", "Breite", "Höhe", "Frames",
                                               "Bildrate (Zähler)", "Bildrate (Nenner)", "Codec"}));
}

TEST(UsmFormatTest, ThePicturesStreamIsWhatFfmpegDecodes)
{
    const TUsmVideo video = UsmTestVideo(64, 48, 5, 2);
    Bytes expected;
    for (const auto& picture : video.Pictures) expected.insert(expected.end(), picture.begin(), picture.end());
    // The 37 bytes in front make the video start at an uneven place, so a stream that forgot to
    // add its start would deliver the wrong bytes.
    const Bytes usm = Joined(Bytes(37, 0xAB), EncodeUsm(video));
    const TMemoryReader reader(usm);
    const TUsmVideoStream stream(reader, 37, (int64_t)usm.size() - 37);
    // Stops here on a wrong size, because the reads below take their range from the expected
    // length.
    ASSERT_EQ(stream.Size(), (int64_t)expected.size());
    Bytes read(expected.size());
    // Across the chunks' borders, in uneven pieces.
    for (size_t at = 0; at < read.size(); at += 777)
        stream.Read((int64_t)at, &read[at], std::min<size_t>(777, read.size() - at));
    EXPECT_EQ(read, expected);
    EXPECT_EQ(FfmpegFrames(read, "mpegvideo"), 5);
    // The first of the two bytes exists and the second does not: a read that crosses the end has
    // to throw, not deliver a part.
    EXPECT_THROW(stream.Read(stream.Size() - 1, read.data(), 2), std::out_of_range);
}

TEST(UsmFormatTest, EncryptedPicturesAreToldFromDamagedOnes)
{
    TUsmVideo video = UsmTestVideo(64, 48, 5, 1);
    const auto undecodable = [](const Bytes& usm) {
        return TUsmFormat().Undecodable(TMemoryReader(usm), 0, (int64_t)usm.size());
    };
    // Has to come before the masking, which changes the pictures in place. It shows that the
    // unmasked video raises no complaint.
    EXPECT_EQ(undecodable(EncodeUsm(video)), "");
    // CRI's mask leaves a payload's first 64 bytes as they are.
    for (auto& picture : video.Pictures)
        for (size_t i = 0x40; i < picture.size(); ++i) picture[i] ^= (uint8_t)(0xA5 + 13 * i);
    // The mask varies with the position: byte 64 is changed by 0xA5 + 13 * 64 = 997, which is 0xE5
    // in eight bits. The start of each picture stays readable, so the verdict has to come from
    // what follows it.
    EXPECT_EQ(undecodable(EncodeUsm(video)), "verschlüsselt");
}
