// The Bink encoder of the tests, held against FFmpeg's decoder: every frame
// decodes to exactly the planes encoded, in every revision it writes.
#include "BinkEncoder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {
// Every frame FFmpeg decodes from file, as planar 4:2:0 samples one after
// the other. FFmpeg's probe knows no Bink revision j, so that one is named.
Bytes DecodedPlanes(const TempDir& dir, const std::string& file, char revision)
{
    const std::string command = std::string("ffmpeg -nostdin -v error ") + (revision == 'j' ? "-f bink " : "") +
                                "-i " + file +
                                " -f rawvideo -pix_fmt yuv420p - 2>" + dir.File("errors.txt");
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot start ffmpeg");
    Bytes out;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.insert(out.end(), buffer, buffer + n);
    ::pclose(pipe);
    return out;
}
} // namespace

TEST(BinkEncoderTest, FfmpegDecodesEveryFrameToThePlanesEncoded)
{
    struct Case {
        char Revision;
        int Width, Height, Frames;
        uint32_t Seed;
    };
    const Case cases[] = {
        {'f', 64, 48, 5, 1}, {'g', 64, 48, 5, 2}, {'h', 64, 48, 5, 3},
        {'i', 64, 48, 5, 4}, {'j', 64, 48, 5, 5}, {'k', 64, 48, 5, 6},
        {'i', 16, 16, 3, 7}, {'k', 48, 80, 7, 8},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("revision ") + c.Revision + " " + std::to_string(c.Width) + "x" +
                     std::to_string(c.Height));
        const TBinkMovie movie = BinkTestMovie(c.Width, c.Height, c.Frames, c.Seed, c.Revision);
        const Bytes decoded = DecodedPlanes(dir, dir.Write("v.bik", EncodeBink(movie)), c.Revision);
        EXPECT_EQ(ReadAll(dir.File("errors.txt")), Bytes());
        const size_t luma = (size_t)c.Width * c.Height, frameSize = luma * 3 / 2;
        ASSERT_EQ(decoded.size(), frameSize * c.Frames);
        for (int f = 0; f < c.Frames; ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const auto plane = [&](size_t offset, size_t size) {
                const auto start = decoded.begin() + (std::ptrdiff_t)(frameSize * f + offset);
                return Bytes(start, start + (std::ptrdiff_t)size);
            };
            const TBinkFrame& source = movie.Frames[f];
            EXPECT_EQ(plane(0, luma), source.Y);
            EXPECT_EQ(plane(luma, luma / 4), source.U);
            EXPECT_EQ(plane(luma * 5 / 4, luma / 4), source.V);
        }
    }
}

// The encoder refuses what it cannot store rather than write a video that
// decodes to other pictures.
TEST(BinkEncoderTest, RefusesWhatItCannotStore)
{
    TBinkMovie zero = BinkTestMovie(32, 32, 2, 1, 'h');
    zero.Frames[1].V[5] = 0;
    TBinkMovie odd = BinkTestMovie(32, 32, 1, 1, 'i');
    odd.Width = 24;
    TBinkMovie old = BinkTestMovie(32, 32, 1, 1, 'i');
    old.Revision = 'b';
    for (const TBinkMovie* movie : {&zero, &odd, &old}) EXPECT_THROW(EncodeBink(*movie), std::invalid_argument);
    zero.Revision = 'i';
    EXPECT_NO_THROW(EncodeBink(zero));
}
