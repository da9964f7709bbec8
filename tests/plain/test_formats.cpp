// The video formats of the exact cut: which format a signature starts, each
// header's verdict and fields, and the made Smacker videos as FFmpeg reads
// them.
#include "BinkFormat.h"
#include "BinkMaker.h"
#include "ByteReader.h"
#include "LittleEndian.h"
#include "MemoryReader.h"
#include "SmackerFormat.h"
#include "SmackerMaker.h"
#include "TestSupport.h"
#include "VideoFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

namespace {
// Passes the string's own length, so zero bytes inside a signature count. Returns null when no
// format matches.
const TVideoFormat* FormatOf(const std::string& bytes)
{
    return FormatAt((const uint8_t*)bytes.data(), bytes.size());
}
} // namespace

TEST(VideoFormatTest, SignatureChoosesTheFormat)
{
    // An empty name means that no format may claim the bytes. Signatures with zero bytes are built
    // with an explicit length, since a plain literal would end at the first zero: the MVE one has
    // 18 letters and spaces plus 0x1A and 0, which makes 20. The near misses cover a short
    // signature, a wrong version, a shifted start and a FORM of another type.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"BIKi", "bink"}, {"KB2j", "bink"}, {"BIK", "bink"}, {"BI", ""}, {"KB3a", ""}, {"xBIK", ""},
        {"SMK2", "smacker"}, {"SMK4", "smacker"}, {"SMK3", ""}, {"SMK", ""},
        {std::string("Interplay MVE File\x1A\0", 20), "mve"}, {"Interplay MVE File", ""},
        {std::string("FORM\0\0\0\0WVQAVQHD", 16), "vqa"}, {std::string("FORM\0\0\0\0AIFFCOMM", 16), ""}, {"WVQAVQHD", ""},
        {std::string("THP\0\0\1\0\0", 8), "thp"}, {std::string("THP\0\0\1\x10\0", 8), "thp"},
        {std::string("THP\0\0\2\0\0", 8), ""},
        {"SCHl", "ea"}, {"MVhd", "ea"}, {"MPCh", "ea"}, {"TGQs", ""},
    };
    for (const auto& [bytes, name] : cases) {
        SCOPED_TRACE(bytes);
        const TVideoFormat* format = FormatOf(bytes);
        EXPECT_EQ(format ? format->Name() : "", name);
    }
    // Guards the two indexed accesses below; the order of the first two formats is part of what is
    // tested.
    ASSERT_GE(ExactFormats().size(), 2u);
    EXPECT_STREQ(ExactFormats()[0]->Extension(), ".bik");
    EXPECT_STREQ(ExactFormats()[1]->Extension(), ".smk");
    EXPECT_TRUE(ExactFormats()[0]->Check(TMemoryReader(MakeBink({})), 0).Valid);
    EXPECT_TRUE(ExactFormats()[1]->Check(TMemoryReader(MakeSmacker({})), 0).Valid);
}

namespace {
// Returns the first field of that name, or null. The pointer leads into the header's own list, so
// the header has to outlive it.
const THeaderField* FieldNamed(const TVideoHeader& h, const std::string& name)
{
    for (const THeaderField& f : h.Fields)
        if (f.Name == name) return &f;
    return nullptr;
}

std::string InvalidName(const TVideoHeader& h)
{
    // A negative index means that no field is at fault. at() throws if the index points beyond the
    // list, so a wrong one fails the test instead of reading foreign memory.
    return h.InvalidField < 0 ? "" : h.Fields.at(h.InvalidField).Name;
}

// The cut's quick check: the same verdict and facts, no fields.
void ExpectSameVerdictWithoutFields(const TVideoHeader& quick, const TVideoHeader& full)
{
    EXPECT_EQ(quick.Problem, full.Problem);
    EXPECT_EQ(quick.DeclaredSize, full.DeclaredSize);
    // The largest frame is compared as well, so the quick check may not save work at the cost of
    // this fact.
    EXPECT_EQ(quick.LargestFrame, full.LargestFrame);
    EXPECT_TRUE(quick.Fields.empty());
    // Without a list an index has nothing to point into, so it stays -1 even where the full check
    // names a field.
    EXPECT_EQ(quick.InvalidField, -1);
}
} // namespace

// The list the viewer's header panel shows: every field with its place in
// the container, its value and what it means.
TEST(BinkHeaderFieldsTest, ListsHeaderTablesAndIndexStart)
{
    TBinkSpec spec;
    spec.Signature = "KB2j";
    spec.FpsNum = 30000;
    spec.FpsDen = 1001;
    spec.AudioTracks = 2;
    spec.Frames = 20;
    // 100 bytes of filler before the video: the offsets in the list have to count from the
    // container's start, not from the video's.
    std::vector<uint8_t> data(100, 'x');
    const Bytes video = MakeBink(spec);
    data.insert(data.end(), video.begin(), video.end());
    const TVideoHeader h = TBinkFormat().Check(TMemoryReader(data), 100, THeaderDetail::Fields);
    ASSERT_TRUE(h.Valid) << h.Problem;
    EXPECT_EQ(h.InvalidField, -1);
    // 12 fixed fields (with the extra one of KB2j), 4 per audio track, 8 index entries.
    EXPECT_EQ(h.Fields.size(), 12u + 4 * 2 + 8);
    for (size_t i = 1; i < h.Fields.size(); ++i) EXPECT_GT(h.Fields[i].Offset, h.Fields[i - 1].Offset);
    const THeaderField* signature = FieldNamed(h, "Signatur");
    ASSERT_TRUE(signature);
    EXPECT_EQ(signature->Offset, 100);
    EXPECT_EQ(signature->Value, "KB2j");
    EXPECT_EQ(signature->Meaning, "Bink 2, Revision j");
    const THeaderField* rate = FieldNamed(h, "Bildrate Zähler");
    ASSERT_TRUE(rate);
    // 100 bytes of filler plus 28 inside the header.
    EXPECT_EQ(rate->Offset, 128);
    EXPECT_EQ(rate->Value, "30000");
    EXPECT_EQ(rate->Meaning, "30000/1001 = 29,97 Bilder/s");
    EXPECT_EQ(FieldNamed(h, "Breite")->Meaning, "Bild: 320 × 240");
    const THeaderField* sampleRate = FieldNamed(h, "Tonspur 2: Abtastrate");
    ASSERT_TRUE(sampleRate);
    // After the 48 bytes of the fixed header comes a table with 4 bytes for each of the two
    // tracks, then the table with the sample rates. Its first entry belongs to track 1, so track 2
    // lies 4 bytes further, at 160.
    EXPECT_EQ(sampleRate->Offset, 100 + 48 + 8 + 4);
    EXPECT_EQ(sampleRate->Size, 2);
    EXPECT_EQ(sampleRate->Value, "22050");
    const THeaderField* first = FieldNamed(h, "Frame-Index 0");
    ASSERT_TRUE(first);
    // The audio tables take 12 bytes per track, 24 for two, so the index begins at 72 in the video
    // and at 172 in the container.
    EXPECT_EQ(first->Offset, 100 + 48 + 24);
    // 20 frames have 21 index entries, the last one marking the end. The first frame follows
    // directly: 48 + 24 + 84 = 156.
    const uint32_t start = 48 + 24 + 4 * 21;
    // The lowest bit marks a key frame and is no part of the offset: the stored number is 157, and
    // the meaning below gives 156 again.
    EXPECT_EQ(first->Value, std::to_string(start | 1));
    EXPECT_EQ(first->Meaning, "Offset " + std::to_string(start) + ", Schlüsselbild");
    EXPECT_TRUE(FieldNamed(h, "Frame-Index 7"));
    // The index has 21 entries, but the list stops after the first eight, 0 to 7.
    EXPECT_FALSE(FieldNamed(h, "Frame-Index 8"));
}

// The field at fault is the one the viewer marks; a fault deep in the index
// adds its entry to the list.
TEST(BinkHeaderFieldsTest, PointsAtTheFieldAtFault)
{
    struct TCase {
        const char* Name;
        std::function<void(Bytes&)> Change;
        std::string Field; // empty: none
    };
    const size_t index = 44; // BIKi, no audio
    // The changes write to fixed places of the default video. Index entry n lies at 44 + 4 * n, so
    // entry 3 is at 56 and entry 9 at 80. The value 100 lies below the offsets before it and
    // breaks the rising order there, while the 1 in entry 0 is offset 0 with the key frame bit
    // set.
    const std::vector<TCase> cases = {
        {"valid", [](Bytes&) {}, ""},
        {"unknown revision", [](Bytes& v) { v[3] = 'z'; }, "Signatur"},
        {"height", [](Bytes& v) { PutU32(v, 24, 0); }, "Höhe"},
        {"fps denominator", [](Bytes& v) { PutU32(v, 32, 0); }, "Bildrate Nenner"},
        {"declared beyond the file", [](Bytes& v) { v.resize(v.size() - 1); }, "Größe − 8"},
        {"index falls early", [](Bytes& v) { PutU32(v, index + 4 * 3, 100); }, "Frame-Index 3"},
        {"first frame inside the index", [](Bytes& v) { PutU32(v, index, 1); }, "Frame-Index 0"},
        {"index falls late", [](Bytes& v) { PutU32(v, index + 4 * 9, 100); }, "Frame-Index 9"},
        {"header cut off", [](Bytes& v) { v.resize(30); }, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Made anew for each case, because the change works on it directly.
        Bytes video = MakeBink({});
        c.Change(video);
        const TMemoryReader reader(video);
        const TVideoHeader h = TBinkFormat().Check(reader, 0, THeaderDetail::Fields);
        EXPECT_EQ(InvalidName(h), c.Field);
        ExpectSameVerdictWithoutFields(TBinkFormat().Check(reader, 0), h);
        // Without a field at fault there is nothing to look for, and back() may not be called on
        // an empty list.
        if (!c.Field.empty()) {
            // Compares two truths: the field at fault is last in the list exactly when it is entry
            // 9. That one lies beyond the eight entries listed and is appended, while entry 3 is
            // marked in its place with entry 7 behind it.
            EXPECT_EQ(h.Fields.back().Name == c.Field, c.Field == "Frame-Index 9");
        }
    }
}

namespace {
// A Smacker video of 12 frames with one audio track: frame f starts with
// its audio chunk, frame 0 with the palette before it.
constexpr size_t SmackerFrames = 12;
constexpr size_t SizesAt = 104;
// One type byte per frame follows the table of sizes: 104 + 4 * 12 = 152.
constexpr size_t TypesAt = SizesAt + 4 * SmackerFrames;

// The frame count has to stay SmackerFrames, because TypesAt and FrameAt() are worked out from it.
TSmackerSpec SmallSmacker()
{
    TSmackerSpec spec;
    spec.Frames = SmackerFrames;
    spec.AudioTracks = 1;
    return spec;
}

// Where frame f starts in a video made from SmallSmacker().
size_t FrameAt(const Bytes& v, size_t f)
{
    // The first frame lies behind the 12 type bytes and a block whose length stands at 52: 152 +
    // 12 = 164 plus that length.
    size_t at = TypesAt + SmackerFrames + U32(&v[52]);
    // The two lowest bits of a size are flags and are masked out, so a stored 0x105 moves the
    // position by 0x104. For frame 0 nothing is added.
    for (size_t i = 0; i < f; ++i) at += U32(&v[SizesAt + 4 * i]) & ~3u;
    return at;
}
} // namespace

// Each rule, with the field the viewer marks; the length holds wherever the
// video lies in its container.
TEST(SmackerHeaderTest, JudgesEachRule)
{
    // Made adjusts the recipe and Change the finished bytes. Either may stay empty, so the loop
    // tests both before calling them; an empty std::function would throw.
    struct TCase {
        const char* Name;
        std::function<void(TSmackerSpec&)> Made; // how it is made, beside SmallSmacker()
        std::function<void(Bytes&)> Change;      // then broken
        std::string Problem; // empty: valid
        std::string Field;   // at fault; empty: none
    };
    // The cases that call FrameAt() leave the recipe alone, since another frame count would move
    // the tables. An audio chunk's length includes its own 4 bytes, so a length of 2 is
    // impossible. In a type byte, bit 1 stands for the first track and bit 2 for the second:
    // setting 4 for frame 5 announces a chunk that its data does not contain. A cut to 103 bytes
    // ends one byte before the table of sizes.
    const std::vector<TCase> cases = {
        {"as made", {}, {}, "", ""},
        {"ring frame", [](TSmackerSpec& s) { s.RingFrame = true; }, {}, "", ""},
        {"SMK4, 10 µs units, no audio",
         [](TSmackerSpec& s) { s.Signature = "SMK4", s.FrameRate = -6667, s.AudioTracks = 0; }, {}, "", ""},
        {"unknown version", {}, [](Bytes& v) { v[3] = '3'; }, "unbekannte Revision", "Signatur"},
        {"header cut off", {}, [](Bytes& v) { v.resize(103); }, "Header reicht über das Dateiende", ""},
        {"no frames", {}, [](Bytes& v) { PutU32(v, 12, 0); }, "Frames nicht zwischen 1 und 16777215", "Frames"},
        {"too many frames", {}, [](Bytes& v) { PutU32(v, 12, 0x1000000); },
         "Frames nicht zwischen 1 und 16777215", "Frames"},
        {"width 0", {}, [](Bytes& v) { PutU32(v, 4, 0); }, "Bildgröße nicht zwischen 1×1 und 7680×4800", "Breite"},
        {"height 4801", {}, [](Bytes& v) { PutU32(v, 8, 4801); }, "Bildgröße nicht zwischen 1×1 und 7680×4800",
         "Höhe"},
        {"frame rate 0", {}, [](Bytes& v) { PutU32(v, 16, 0); }, "Bildrate 0", "Bildrate"},
        {"table beyond the file", {}, [](Bytes& v) { PutU32(v, 12, 1000000); },
         "Frame-Tabelle reicht über das Dateiende", "Frames"},
        {"frames beyond the file", {}, [](Bytes& v) { v.resize(v.size() - 4); },
         "deklarierte Größe reicht über das Dateiende", ""},
        {"palette longer than its frame", {}, [](Bytes& v) { v[FrameAt(v, 0)] = 255; },
         "Palette passt nicht in den Frame", "Frame-Größe 0"},
        {"palette of no bytes", {}, [](Bytes& v) { v[FrameAt(v, 0)] = 0; },
         "Palette passt nicht in den Frame", "Frame-Größe 0"},
        {"audio chunk longer than its frame", {}, [](Bytes& v) { PutU32(v, FrameAt(v, 3), 100000); },
         "Tonblock passt nicht in den Frame", "Frame-Größe 3"},
        {"audio chunk shorter than its length", {}, [](Bytes& v) { PutU32(v, FrameAt(v, 10), 2); },
         "Tonblock passt nicht in den Frame", "Frame-Größe 10"},
        {"a second audio chunk the frame lacks", {}, [](Bytes& v) { v[TypesAt + 5] |= 4; },
         "Tonblock passt nicht in den Frame", "Frame-Größe 5"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSmackerSpec spec = SmallSmacker();
        if (c.Made) c.Made(spec);
        Bytes video = MakeSmacker(spec);
        // Taken before the change, to be the expected length later and to show whether the change
        // cut the video.
        const size_t length = video.size();
        if (c.Change) c.Change(video);
        // Behind the video what follows is no part of it, unless the change cut it.
        Bytes data(100 + video.size() + (video.size() == length ? 50 : 0), 'x');
        std::memcpy(&data[100], video.data(), video.size());
        const TMemoryReader reader(data);
        // The start of 100 matches the filler in front, so a check that mixed up places in the
        // video and in the container would fail here.
        const TVideoHeader h = TSmackerFormat().Check(reader, 100, THeaderDetail::Fields);
        ExpectSameVerdictWithoutFields(TSmackerFormat().Check(reader, 100), h);
        EXPECT_EQ(h.Problem, c.Problem);
        EXPECT_EQ(h.Valid, c.Problem.empty());
        EXPECT_EQ(InvalidName(h), c.Field);
        if (h.Valid) {
            // The 50 bytes of filler behind the video may not count towards its size.
            EXPECT_EQ(h.DeclaredSize, (int64_t)length);
            EXPECT_EQ(h.Frames, spec.Frames);
        }
    }
}

// FFmpeg's reader, an independent check of the made videos and of the facts
// the check reports. FFmpeg counts the ring frame as one more packet.
TEST(SmackerMakerTest, FfprobeReadsWhatTheCheckReports)
{
    TempDir dir;
    const std::vector<std::function<void(TSmackerSpec&)>> specs = {
        [](TSmackerSpec&) {},
        [](TSmackerSpec& s) { s.Signature = "SMK4", s.RingFrame = true, s.AudioTracks = 2, s.Frames = 37; },
        [](TSmackerSpec& s) { s.FrameRate = -6667, s.AudioTracks = 7, s.Width = 640, s.Height = 480, s.Seed = 3; },
    };
    for (size_t i = 0; i < specs.size(); ++i) {
        SCOPED_TRACE(i);
        TSmackerSpec spec;
        specs[i](spec);
        const Bytes video = MakeSmacker(spec);
        const TVideoHeader h = TSmackerFormat().Check(TMemoryReader(video), 0);
        ASSERT_TRUE(h.Valid) << h.Problem;
        const std::string file = dir.Write("v.smk", video);
        // Prints one bare line of values per stream. Error messages go into the same pipe, so a
        // complaint from ffprobe changes the lines and fails the test.
        const std::string command = "ffprobe -v error -count_packets -of csv=p=0 -show_entries "
                                    "stream=codec_type,width,height,r_frame_rate,nb_read_packets " + file + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::vector<std::string> lines;
        // fgets keeps the line break, which is why the expected lines below end in one.
        for (char line[256]; std::fgets(line, sizeof line, pipe);) lines.push_back(line);
        ::pclose(pipe);
        const std::string packets = std::to_string(h.Frames + (spec.RingFrame ? 1 : 0));
        // Has to hold before lines[0] is read: one line for the picture and one for each audio
        // track.
        ASSERT_EQ(lines.size(), 1 + h.AudioTracks);
        EXPECT_EQ(lines[0], "video," + std::to_string(h.Width) + "," + std::to_string(h.Height) + "," +
                                std::to_string(h.FpsNum) + "/" + std::to_string(h.FpsDen) + "," + packets + "\n");
        // Audio streams have no width or height to print, and their frame rate reads 0/0. Each
        // track is expected to have as many packets as the video.
        for (size_t a = 1; a < lines.size(); ++a) EXPECT_EQ(lines[a], "audio,0/0," + packets + "\n");
    }
}
