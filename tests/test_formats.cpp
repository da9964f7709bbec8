// The video formats of the exact cut: which format a signature starts, each
// header's verdict and fields, and the made Smacker videos as FFmpeg reads
// them.
#include "BinkFormat.h"
#include "BinkMaker.h"
#include "ByteReader.h"
#include "TestSupport.h"
#include "VideoFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

namespace {
// Bytes in memory, as the viewer's document offers them.
class TMemoryReader : public TByteReader {
public:
    explicit TMemoryReader(std::vector<uint8_t> data) : FData(std::move(data)) {}
    int64_t Size() const override { return (int64_t)FData.size(); }
    void Read(int64_t offset, uint8_t* data, size_t count) const override
    {
        if (offset < 0 || offset + (int64_t)count > Size()) throw std::out_of_range("read beyond the end");
        std::memcpy(data, FData.data() + offset, count);
    }

private:
    std::vector<uint8_t> FData;
};

const TVideoFormat* FormatOf(const std::string& bytes)
{
    return FormatAt((const uint8_t*)bytes.data(), bytes.size());
}
} // namespace

TEST(VideoFormatTest, SignatureChoosesTheFormat)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"BIKi", "bink"}, {"KB2j", "bink"}, {"BIK", "bink"}, {"BI", ""}, {"KB3a", ""}, {"xBIK", ""},
    };
    for (const auto& [bytes, name] : cases) {
        SCOPED_TRACE(bytes);
        const TVideoFormat* format = FormatOf(bytes);
        EXPECT_EQ(format ? format->Name() : "", name);
    }
    ASSERT_EQ(ExactFormats().size(), 1u);
    EXPECT_STREQ(ExactFormats()[0]->Extension(), ".bik");
    const TMemoryReader reader(MakeBink({}));
    EXPECT_TRUE(ExactFormats()[0]->Check(reader, 0).Valid);
}

namespace {
const THeaderField* FieldNamed(const TVideoHeader& h, const std::string& name)
{
    for (const THeaderField& f : h.Fields)
        if (f.Name == name) return &f;
    return nullptr;
}

std::string InvalidName(const TVideoHeader& h)
{
    return h.InvalidField < 0 ? "" : h.Fields.at(h.InvalidField).Name;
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
    std::vector<uint8_t> data(100, 'x');
    const Bytes video = MakeBink(spec);
    data.insert(data.end(), video.begin(), video.end());
    const TVideoHeader h = TBinkFormat().Check(TMemoryReader(data), 100);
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
    EXPECT_EQ(rate->Offset, 128);
    EXPECT_EQ(rate->Value, "30000");
    EXPECT_EQ(rate->Meaning, "30000/1001 = 29,97 Bilder/s");
    EXPECT_EQ(FieldNamed(h, "Breite")->Meaning, "Bild: 320×240");
    const THeaderField* sampleRate = FieldNamed(h, "Tonspur 2: Abtastrate");
    ASSERT_TRUE(sampleRate);
    EXPECT_EQ(sampleRate->Offset, 100 + 48 + 8 + 4);
    EXPECT_EQ(sampleRate->Size, 2);
    EXPECT_EQ(sampleRate->Value, "22050");
    const THeaderField* first = FieldNamed(h, "Frame-Index 0");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Offset, 100 + 48 + 24);
    const uint32_t start = 48 + 24 + 4 * 21;
    EXPECT_EQ(first->Value, std::to_string(start | 1));
    EXPECT_EQ(first->Meaning, "Offset " + std::to_string(start) + ", Schlüsselbild");
    EXPECT_TRUE(FieldNamed(h, "Frame-Index 7"));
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
        Bytes video = MakeBink({});
        c.Change(video);
        const TVideoHeader h = TBinkFormat().Check(TMemoryReader(video), 0);
        EXPECT_EQ(InvalidName(h), c.Field);
        if (!c.Field.empty()) {
            EXPECT_EQ(h.Fields.back().Name == c.Field, c.Field == "Frame-Index 9");
        }
    }
}
