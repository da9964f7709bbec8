/*
 * Writes a signature and then a row of chunks, each gathered in a TChunk as opcodes and copied out
 * behind its length and type. The set-up chunk comes first, as it gives the decoder its timer,
 * buffers and picture size; one chunk a frame follows, then shutdown and end. The frame builder is
 * handed the frame before, because a palette stays in force until another is set.
 */
#include "MveEncoder.h"

#include <stdexcept>
#include <string>

namespace {
enum : uint16_t { InitVideoChunk = 2, VideoChunk = 3, ShutdownChunk = 4, EndChunk = 5 };
enum : uint8_t {
    EndOfStream = 0x00, EndOfChunk = 0x01, CreateTimer = 0x02, InitVideoBuffers = 0x05, SendBuffer = 0x07,
    InitVideoMode = 0x0A, SetPalette = 0x0C, SetDecodingMap = 0x0F, VideoData = 0x11
};
constexpr uint8_t RawBlock = 0xB; // a block's 64 pixels as they are
constexpr size_t VideoDataHead = 14; // bytes before the blocks, which the decoder passes over

void PutU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back((uint8_t)value);
    out.push_back((uint8_t)(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// A chunk of opcodes, each a type and its contents.
class TChunk {
public:
    void Add(uint8_t type, const std::vector<uint8_t>& data, uint8_t version = 0)
    {
        // The size covers the data alone, not the 4 bytes of size, type and version.
        PutU16(FBytes, (uint32_t)data.size());
        FBytes.push_back(type);
        FBytes.push_back(version);
        FBytes.insert(FBytes.end(), data.begin(), data.end());
    }
    void WriteTo(std::vector<uint8_t>& out, uint16_t type) const
    {
        // The length field has 16 bits. A 320×200 frame with a palette takes 65310 bytes and fits;
        // 640×480 does not. An opcode too long for its own 16-bit size is caught here too, as its
        // data alone passes the limit.
        if (FBytes.size() > 0xFFFF) throw std::invalid_argument("MVE frame larger than a chunk");
        PutU16(out, (uint32_t)FBytes.size());
        PutU16(out, type);
        out.insert(out.end(), FBytes.begin(), FBytes.end());
    }

private:
    std::vector<uint8_t> FBytes;
};

std::vector<uint8_t> Words(std::initializer_list<uint32_t> values)
{
    std::vector<uint8_t> out;
    for (uint32_t v : values) PutU16(out, v);
    return out;
}

TChunk FrameChunk(const TMveMovie& movie, const TPaletteFrame& frame, const TPaletteFrame* before)
{
    TChunk chunk;
    if (!before || before->Palette != frame.Palette) {
        // The first entry to set and the number of entries, before the colours themselves.
        std::vector<uint8_t> palette = Words({0, 256});
        palette.insert(palette.end(), frame.Palette.begin(), frame.Palette.end());
        chunk.Add(SetPalette, palette);
    }
    // The map's length is rounded up to whole bytes, so 15 blocks take 8.
    const int columns = movie.Width / 8, rows = movie.Height / 8;
    // Four bits a block, the first block in the low half of a byte.
    chunk.Add(SetDecodingMap, std::vector<uint8_t>((size_t)(columns * rows + 1) / 2, RawBlock << 4 | RawBlock));
    std::vector<uint8_t> data(VideoDataHead, 0);
    // Pixels are stored block by block, not in picture rows: at width 16 the second line of the
    // second block starts at index 16 + 8 = 24.
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx)
            for (int y = 0; y < 8; ++y) {
                const auto row = frame.Indices.begin() + (ptrdiff_t)(8 * by + y) * movie.Width + 8 * bx;
                data.insert(data.end(), row, row + 8);
            }
    chunk.Add(VideoData, data);
    // Shows the picture, so it has to follow the video data.
    chunk.Add(SendBuffer, Words({0, 0}));
    chunk.Add(EndOfChunk, {});
    return chunk;
}
} // namespace

std::vector<uint8_t> EncodeMve(const TMveMovie& movie)
{
    // 25 frames a second make 40000 µs each; 30 are refused, as 1000000 leaves a remainder of 10.
    if (movie.Width <= 0 || movie.Height <= 0 || movie.Width % 8 || movie.Height % 8 || movie.FramesPerSecond <= 0 ||
        1000000 % movie.FramesPerSecond)
        throw std::invalid_argument("MVE size off the grid of 8, or a frame rate the timer cannot count");
    // The length is given because the signature contains zero bytes, at which a plain C string
    // would end.
    const std::string magic("Interplay MVE File\x1A\0\x1A\0\0\x01\x33\x11", 26);
    std::vector<uint8_t> out(magic.begin(), magic.end());
    TChunk setup;
    std::vector<uint8_t> timer;
    PutU32(timer, 1000000 / movie.FramesPerSecond);
    PutU16(timer, 1);
    setup.Add(CreateTimer, timer);
    // The buffers are measured in blocks of 8, so 320 pixels become 40, while the mode below takes
    // pixels.
    setup.Add(InitVideoBuffers, Words({(uint32_t)movie.Width / 8, (uint32_t)movie.Height / 8, 1}), 1);
    setup.Add(InitVideoMode, Words({(uint32_t)movie.Width, (uint32_t)movie.Height, 0}));
    setup.Add(EndOfChunk, {});
    setup.WriteTo(out, InitVideoChunk);
    // The first frame has none before it, so its palette is always written.
    for (size_t f = 0; f < movie.Frames.size(); ++f)
        FrameChunk(movie, movie.Frames[f], f ? &movie.Frames[f - 1] : nullptr).WriteTo(out, VideoChunk);
    TChunk shutdown;
    shutdown.Add(EndOfChunk, {});
    shutdown.WriteTo(out, ShutdownChunk);
    TChunk end;
    end.Add(EndOfStream, {});
    end.Add(EndOfChunk, {});
    end.WriteTo(out, EndChunk);
    return out;
}

TMveMovie MveTestMovie(int width, int height, int frames, uint32_t seed)
{
    return {width, height, 10, PaletteTestFrames(width, height, frames, seed)};
}
