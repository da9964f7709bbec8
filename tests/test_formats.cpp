// The video formats of the exact cut: which format a signature starts, each
// header's verdict and fields, and the made Smacker videos as FFmpeg reads
// them.
#include "BinkFormat.h"
#include "BinkMaker.h"
#include "ByteReader.h"
#include "VideoFormat.h"

#include <gtest/gtest.h>

#include <cstring>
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
