/*
 * Turns palette frames into a complete VQA file held in memory. EncodeVqa checks the movie first,
 * because the helpers rely on its limits. It then builds each frame's payload with FrameChunk,
 * works out from the payload sizes where the chunks will land, and writes header, index and frames
 * in exactly that order. Chunks nest: PutChunk needs finished data, so the inner ones are built
 * before the FORM around them.
 */
#include "VqaEncoder.h"

#include <stdexcept>
#include <string>

namespace {
constexpr int BlockWidth = 4, BlockHeight = 2;
// Codebook entries below this index; the ones above are solid colours.
constexpr int CodebookEntries = 0xF00;
constexpr uint8_t EndOfData = 0x80;  // format 80: the data is complete
constexpr uint8_t Literal = 0x80;    // format 80: 0x80 | n, then n bytes as they are
constexpr int LongestLiteral = 63;

void PutBE32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((uint8_t)(value >> shift));
}

void PutLE16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back((uint8_t)value);
    out.push_back((uint8_t)(value >> 8));
}

// A chunk, padded to even as IFF wants.
void PutChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& data)
{
    out.insert(out.end(), tag, tag + 4);
    PutBE32(out, (uint32_t)data.size());
    out.insert(out.end(), data.begin(), data.end());
    // The size written above leaves out the pad byte, so code that adds up chunk positions has to
    // count it separately.
    if (data.size() % 2) out.push_back(0);
}

std::vector<uint8_t> Format80Literal(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    // n is 1 to 63 here, so a run's first byte is 0x81 to 0xBF and cannot be mistaken for the end
    // mark 0x80. 768 pointer bytes become twelve runs of 63 and one of 12, 782 bytes with the
    // marks; empty data gives the end mark alone.
    for (size_t at = 0; at < data.size(); at += LongestLiteral) {
        const size_t n = std::min<size_t>(LongestLiteral, data.size() - at);
        out.push_back((uint8_t)(Literal | n));
        out.insert(out.end(), data.begin() + (ptrdiff_t)at, data.begin() + (ptrdiff_t)(at + n));
    }
    out.push_back(EndOfData);
    return out;
}

// Block b's pixels are codebook entry b; the pointers are the low bytes of
// every block, then the high bytes.
std::vector<uint8_t> FrameChunk(const TVqaMovie& movie, const TPaletteFrame& frame)
{
    const int columns = movie.Width / BlockWidth, rows = movie.Height / BlockHeight, blocks = columns * rows;
    std::vector<uint8_t> codebook, pointers((size_t)2 * blocks);
    for (int b = 0; b < blocks; ++b) {
        for (int y = 0; y < BlockHeight; ++y) {
            // Indices must hold Width × Height entries, row after row. In a movie 64 wide there
            // are 16 blocks to a row, so block 300 starts at pixel row 36, column 48.
            const auto row = frame.Indices.begin() +
                             (ptrdiff_t)((b / columns) * BlockHeight + y) * movie.Width + (b % columns) * BlockWidth;
            codebook.insert(codebook.end(), row, row + BlockWidth);
        }
        pointers[(size_t)b] = (uint8_t)b;
        // Block 300 is 0x012C: 0x2C goes to place 300 and 0x01 to place blocks + 300.
        pointers[(size_t)(blocks + b)] = (uint8_t)(b >> 8);
    }
    std::vector<uint8_t> out;
    PutChunk(out, "CBF0", codebook);
    PutChunk(out, "CPL0", std::vector<uint8_t>(frame.Palette.begin(), frame.Palette.end()));
    PutChunk(out, "VPTZ", Format80Literal(pointers));
    return out;
}

std::vector<uint8_t> Header(const TVqaMovie& movie)
{
    const int blocks = movie.Width / BlockWidth * (movie.Height / BlockHeight);
    std::vector<uint8_t> v;
    PutLE16(v, 2); // version
    PutLE16(v, 0); // flags: no sound
    PutLE16(v, (uint32_t)movie.Frames.size());
    PutLE16(v, (uint32_t)movie.Width);
    PutLE16(v, (uint32_t)movie.Height);
    v.push_back(BlockWidth);
    v.push_back(BlockHeight);
    v.push_back((uint8_t)movie.FramesPerSecond);
    v.push_back(1);   // frames a codebook lasts
    PutLE16(v, 256);  // colours
    PutLE16(v, (uint32_t)blocks);
    // The fields so far take 18 bytes; the zeros bring the header to the 42 that EncodeVqa counts
    // on for its offsets.
    v.resize(42, 0);  // position, largest frame, audio: none
    return v;
}
} // namespace

std::vector<uint8_t> EncodeVqa(const TVqaMovie& movie)
{
    // The block limit also keeps width, height and block count within their 16-bit header fields,
    // as 0xFFFF does for the frame count.
    if (movie.Width <= 0 || movie.Height <= 0 || movie.Width % BlockWidth || movie.Height % BlockHeight ||
        movie.Width / BlockWidth * (movie.Height / BlockHeight) > CodebookEntries || movie.FramesPerSecond < 1 ||
        movie.FramesPerSecond > 30 || movie.Frames.empty() || movie.Frames.size() > 0xFFFF)
        throw std::invalid_argument("VQA movie off the block grid or too large for one codebook");
    std::vector<std::vector<uint8_t>> frames;
    for (const TPaletteFrame& frame : movie.Frames) frames.push_back(FrameChunk(movie, frame));
    // The frame index: each VQFR chunk's offset in the file, in 16-bit words.
    std::vector<uint8_t> index;
    // FORM with its type takes 12 bytes, VQHD 8 + 42, FINF 8 and 4 per frame. Two frames put the
    // first VQFR at 78, stored as 39 words. Padding keeps every offset even, so halving loses
    // nothing.
    uint32_t at = 12 + 8 + 42 + 8 + 4 * (uint32_t)frames.size();
    for (const std::vector<uint8_t>& frame : frames) {
        PutLE16(index, (at / 2) & 0xFFFF);
        PutLE16(index, (at / 2) >> 16);
        at += 8 + (uint32_t)frame.size() + (uint32_t)(frame.size() % 2);
    }
    std::vector<uint8_t> body = {'W', 'V', 'Q', 'A'};
    PutChunk(body, "VQHD", Header(movie));
    PutChunk(body, "FINF", index);
    for (const std::vector<uint8_t>& frame : frames) PutChunk(body, "VQFR", frame);
    std::vector<uint8_t> out;
    PutChunk(out, "FORM", body);
    return out;
}

TVqaMovie VqaTestMovie(int width, int height, int frames, uint32_t seed)
{
    return {width, height, 15, PaletteTestFrames(width, height, frames, seed)};
}
