// Every format's header check against hostile bytes, table-driven over the
// test videos: thousands of seeded mutations of each video's first bytes,
// truncations, and numbers at their extremes wherever a size may lie. No
// check crashes, reads outside the file or more than a few times its bytes;
// what one accepts lies within the file, and its first bytes pass the
// search's test of a start.
#include "ByteReader.h"
#include "TestVideos.h"
#include "VideoFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {
using TBytes = std::vector<uint8_t>;

// The file's bytes, counting what is read and recording any read beyond them
// (a check must ask for none; ASan sees the buffer's exact end too).
class TCountingReader : public TByteReader {
public:
    explicit TCountingReader(const TBytes& data) : FData(data.begin(), data.end()) {}
    int64_t Size() const override { return (int64_t)FData.size(); }
    void Read(int64_t offset, uint8_t* data, size_t count) const override
    {
        ++Reads;
        BytesRead += count;
        if (offset < 0 || offset > Size() || count > (uint64_t)(Size() - offset)) {
            ++Outside;
            throw std::out_of_range("read outside the file");
        }
        if (count > 0) std::memcpy(data, FData.data() + offset, count); // a read of nothing may come with no buffer
    }
    mutable uint64_t Reads = 0, BytesRead = 0, Outside = 0;

private:
    const TBytes FData;
};

const TVideoFormat* FormatNamed(const std::string& name)
{
    for (const TVideoFormat* format : ExactFormats())
        if (name == format->Name()) return format;
    return nullptr;
}

// Byte positions a mutation reaches: the header and the first chunk or
// table after it.
constexpr size_t Reach = 256;

void PutNumber(TBytes& bytes, size_t at, uint64_t value, int width, bool bigEndian)
{
    for (int i = 0; i < width && at + (size_t)i < bytes.size(); ++i)
        bytes[at + (size_t)i] = (uint8_t)(value >> 8 * (bigEndian ? width - 1 - i : i));
}

// The index-th mutation of video: bytes changed at random, the file cut
// short, or a 16-, 32- or 64-bit number at its extremes in either order.
TBytes Mutated(const TBytes& video, uint32_t index)
{
    std::mt19937 random(index);
    TBytes bytes = video;
    const size_t reach = std::min(video.size(), Reach);
    switch (index % 4) {
    case 0: // a few random bytes
        for (int n = 1 + (int)(random() % 8); n > 0; --n) bytes[random() % reach] = (uint8_t)random();
        break;
    case 1: // cut short, somewhere in the header or anywhere
        bytes.resize(index % 8 == 1 ? random() % (reach + 1) : random() % (video.size() + 1));
        break;
    default: { // a number at an extreme, anywhere a size field may be
        static const uint64_t extremes[] = {0, 1, 0x7f, 0xff, 0x7fff, 0xffff, 0x7fffffff, 0x80000000, 0xffffffff,
                                            (uint64_t)video.size(), (uint64_t)video.size() + 1,
                                            0x7fffffffffffffffull, ~0ull};
        static const int widths[] = {2, 4, 8};
        PutNumber(bytes, random() % reach, extremes[random() % std::size(extremes)], widths[random() % 3],
                  random() % 2 == 0);
        if (index % 3 == 0) bytes.resize(video.size() - random() % (video.size() / 2 + 1));
        break;
    }
    }
    return bytes;
}
} // namespace

TEST(HostileHeadersTest, NoCheckCrashesReadsOutsideOrRunsOn)
{
    constexpr uint32_t Mutations = 3000;
    const TBytes prefix = {'x', 'y', 'z'}; // the video does not begin the file
    for (const TTestVideo& video : EveryFormatTestVideo(5)) {
        SCOPED_TRACE(video.Format);
        const TVideoFormat* format = FormatNamed(video.Format);
        ASSERT_NE(format, nullptr);
        int accepted = 0;
        for (uint32_t m = 0; m < Mutations; ++m) {
            TBytes file = prefix;
            const TBytes body = m == 0 ? video.Bytes : Mutated(video.Bytes, m);
            file.insert(file.end(), body.begin(), body.end());
            const int64_t start = (int64_t)prefix.size();
            for (const THeaderDetail detail : {THeaderDetail::Verdict, THeaderDetail::Fields}) {
                const TCountingReader reader(file);
                TVideoHeader header;
                try {
                    header = format->Check(reader, start, detail);
                } catch (const std::out_of_range&) {
                }
                ASSERT_EQ(reader.Outside, 0u) << "mutation " << m;
                // One pass over the file and its header's tables, at most.
                ASSERT_LE(reader.BytesRead, 4 * file.size() + 4096) << "mutation " << m;
                ASSERT_LE(reader.Reads, file.size() + 64) << "mutation " << m;
                if (!header.Valid) {
                    EXPECT_FALSE(header.Problem.empty()) << "mutation " << m;
                    continue;
                }
                ASSERT_GT(header.DeclaredSize, 0) << "mutation " << m;
                ASSERT_LE(start + header.DeclaredSize, (int64_t)file.size()) << "mutation " << m;
                const size_t head = std::min(SignatureSpan, file.size() - (size_t)start);
                EXPECT_TRUE(format->MayBegin(file.data() + start, head)) << "mutation " << m;
                accepted += detail == THeaderDetail::Verdict;
            }
        }
        // The unmutated video is accepted: the mutations test a real header.
        EXPECT_GE(accepted, 1);
    }
}
