#include "BinkEncoder.h"

#include "BinkMaker.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>

namespace {
// Packs bits from the low end of each byte, wider fields low bit first, as
// the decoder reads them.
class TBitWriter {
public:
    void Put(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i, ++FCount) {
            if (FCount % 8 == 0) FBytes.push_back(0);
            FBytes.back() |= (uint8_t)(((value >> i) & 1) << (FCount % 8));
        }
    }
    void AlignTo32() { Put(0, (int)((32 - FCount % 32) % 32)); }
    std::vector<uint8_t> Take() { return std::move(FBytes); }

private:
    std::vector<uint8_t> FBytes;
    size_t FCount = 0;
};

enum TBlockType : uint8_t { SkipBlock = 0, FillBlock = 6, RawBlock = 9 };

// Revision k stores a block-type count as this mask's xor with the count.
constexpr uint32_t KCountMask = 0xBB;

// The width of a stream's count field in a plane: the bits of the most
// values a row can need, plus 511.
int CountBits(int most)
{
    int bits = 0;
    for (int n = most + 511; n; n >>= 1) ++bits;
    return bits;
}

// One of the decoder's value streams in one plane, with the values each
// block row uses.
struct TStream {
    int CountBits = 0;
    std::vector<std::vector<uint8_t>> Rows;
    size_t Left = 0;
    bool Ended = false;
};

// The decoder reads a new count for a stream at a block row only when the
// values before are used up, and a count of 0 ends the stream for the plane.
// So a row whose values are used up writes the values of the next row that
// needs any, or 0 where none follows. Each value is one code, never a run.
template <class TPut>
void FeedStream(TBitWriter& out, TStream& stream, size_t row, uint32_t countMask, TPut put)
{
    if (!stream.Ended && stream.Left == 0) {
        size_t next = row;
        while (next < stream.Rows.size() && stream.Rows[next].empty()) ++next;
        if (next == stream.Rows.size()) {
            out.Put(0, stream.CountBits);
            stream.Ended = true;
        } else {
            const std::vector<uint8_t>& values = stream.Rows[next];
            out.Put((uint32_t)values.size() ^ countMask, stream.CountBits);
            out.Put(0, 1);
            for (uint8_t v : values) put(v);
            stream.Left = values.size();
        }
    }
    stream.Left -= stream.Rows[row].size();
}

// Before revision i a colour is stored as a signed distance from 0x80.
uint8_t StoredColour(uint8_t sample, char revision)
{
    if (revision >= 'i') return sample;
    return sample >= 0x80 ? (uint8_t)(sample - 0x80) : (uint8_t)(0x80 | (0x80 - sample));
}

void EncodePlane(TBitWriter& out, char revision, const std::vector<uint8_t>& plane,
                 const std::vector<uint8_t>* previous, int width, int height)
{
    if (revision == 'k') {
        const bool uniform = std::all_of(plane.begin(), plane.end(), [&](uint8_t v) { return v == plane[0]; });
        out.Put(uniform ? 1 : 0, 1);
        if (uniform) {
            out.Put(plane[0], 8);
            out.AlignTo32();
            return;
        }
    }
    const int bw = width / 8, bh = height / 8;
    // In the decoder's order: block types, 16x16 block types, colours,
    // patterns, motion x and y, intra and inter DC, runs. Only block types
    // and colours are used.
    std::vector<TStream> streams(9);
    const int most[9] = {bw, width / 16, bw * 64, bw * 8, bw, bw, bw, bw, bw * 48};
    for (int s = 0; s < 9; ++s) {
        streams[s].CountBits = CountBits(most[s]);
        streams[s].Rows.resize(bh);
    }
    TStream& types = streams[0];
    TStream& colours = streams[2];
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            std::vector<uint8_t> block;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) block.push_back(plane[(size_t)(8 * by + y) * width + 8 * bx + x]);
            bool same = previous != nullptr;
            for (int y = 0; y < 8 && same; ++y)
                same = std::equal(block.begin() + 8 * y, block.begin() + 8 * y + 8,
                                  previous->begin() + (std::ptrdiff_t)((8 * by + y) * width + 8 * bx));
            if (same) {
                types.Rows[by].push_back(SkipBlock);
            } else if (std::all_of(block.begin(), block.end(), [&](uint8_t v) { return v == block[0]; })) {
                types.Rows[by].push_back(FillBlock);
                colours.Rows[by].push_back(StoredColour(block[0], revision));
            } else {
                types.Rows[by].push_back(RawBlock);
                for (uint8_t v : block) colours.Rows[by].push_back(StoredColour(v, revision));
            }
        }

    // Each stream but the two DC streams names its code table, and colours
    // name 16 more, one for the high nibble after each high nibble: all take
    // the decoder's table 0, plain 4-bit codes.
    const int tables = 2 + (16 + 1) + 3 + 1;
    for (int t = 0; t < tables; ++t) out.Put(0, 4);
    const auto nibble = [&](uint8_t v) { out.Put(v, 4); };
    const auto colour = [&](uint8_t v) {
        out.Put(v >> 4, 4);
        out.Put(v & 15, 4);
    };
    for (int by = 0; by < bh; ++by)
        for (int s = 0; s < 9; ++s) {
            const uint32_t mask = (s < 2 && revision == 'k') ? KCountMask : 0;
            if (s == 2)
                FeedStream(out, streams[s], by, mask, colour);
            else
                FeedStream(out, streams[s], by, mask, nibble);
        }
    out.AlignTo32();
}

void CheckMovie(const TBinkMovie& movie)
{
    const auto fail = [](const std::string& why) { throw std::invalid_argument("EncodeBink: " + why); };
    if (movie.Revision < 'f' || movie.Revision > 'k') fail("revision outside f..k");
    if (movie.Width <= 0 || movie.Height <= 0 || movie.Width % 16 || movie.Height % 16)
        fail("width and height must be positive multiples of 16");
    // A row's block-type count of 187 would read as the end in revision k.
    if (movie.Revision == 'k' && (movie.Width / 8 == KCountMask || movie.Width / 16 == KCountMask))
        fail("revision k cannot store 187 blocks in a row");
    const size_t luma = (size_t)movie.Width * movie.Height;
    for (const TBinkFrame& f : movie.Frames) {
        if (f.Y.size() != luma || f.U.size() != luma / 4 || f.V.size() != luma / 4) fail("a plane has the wrong size");
        for (const std::vector<uint8_t>* plane : {&f.Y, &f.U, &f.V})
            if (movie.Revision < 'i' && std::find(plane->begin(), plane->end(), 0) != plane->end())
                fail("samples of 0 need revision i or later");
    }
}
} // namespace

std::vector<uint8_t> EncodeBink(const TBinkMovie& movie)
{
    CheckMovie(movie);
    std::vector<std::vector<uint8_t>> packets;
    for (size_t f = 0; f < movie.Frames.size(); ++f) {
        const TBinkFrame& frame = movie.Frames[f];
        const TBinkFrame* previous = f ? &movie.Frames[f - 1] : nullptr;
        TBitWriter out;
        if (movie.Revision >= 'i') out.Put(0, 32); // skipped by the decoder
        EncodePlane(out, movie.Revision, frame.Y, previous ? &previous->Y : nullptr, movie.Width, movie.Height);
        // From revision h on, V comes before U.
        const bool swapped = movie.Revision >= 'h';
        const auto chroma = [&](bool v) {
            EncodePlane(out, movie.Revision, v ? frame.V : frame.U,
                        previous ? (v ? &previous->V : &previous->U) : nullptr, movie.Width / 2, movie.Height / 2);
        };
        chroma(swapped);
        chroma(!swapped);
        packets.push_back(out.Take());
    }
    TBinkSpec spec;
    spec.Signature = std::string("BIK") + movie.Revision;
    spec.Width = (uint32_t)movie.Width;
    spec.Height = (uint32_t)movie.Height;
    spec.FpsNum = (uint32_t)movie.FpsNum;
    spec.FpsDen = (uint32_t)movie.FpsDen;
    return BinkContainer(spec, packets);
}

TBinkMovie BinkTestMovie(int width, int height, int frames, uint32_t seed, char revision)
{
    TBinkMovie movie;
    movie.Revision = revision;
    movie.Width = width;
    movie.Height = height;
    std::mt19937 random(seed);
    const auto level = [&] { return (uint8_t)(16 + random() % 220); };
    // A background that stays, half of its blocks flat and half textured:
    // skips after the first frame.
    const auto background = [&](int w, int h) {
        std::vector<uint8_t> plane((size_t)w * h);
        for (int by = 0; by < h; by += 8)
            for (int bx = 0; bx < w; bx += 8) {
                const bool flat = random() % 2;
                const uint8_t base = level();
                for (int y = by; y < by + 8; ++y)
                    for (int x = bx; x < bx + 8; ++x) plane[(size_t)y * w + x] = flat ? base : level();
            }
        return plane;
    };
    const int cw = width / 2;
    const TBinkFrame still{background(width, height), background(cw, height / 2), background(cw, height / 2)};
    for (int f = 0; f < frames; ++f) {
        TBinkFrame frame = still;
        // A flat bar of blocks that changes its level every frame: fills that are no skips.
        const uint8_t bar = level();
        const int barY = 8 * (f % (height / 8));
        for (int y = barY; y < barY + 8; ++y)
            std::fill_n(frame.Y.begin() + (std::ptrdiff_t)y * width, width / 2, bar);
        // A textured square that moves off the block grid, in all three planes: raw blocks.
        const int size = 16;
        const int x0 = (int)((f * 5 + seed % 11) % (uint32_t)(width - size + 1));
        const int y0 = (int)((f * 3 + seed % 7) % (uint32_t)(height - size + 1));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                frame.Y[(size_t)(y0 + y) * width + x0 + x] = (uint8_t)(16 + (x * 13 + y * 7 + f * 29) % 220);
        for (int y = 0; y < size / 2; ++y)
            for (int x = 0; x < size / 2; ++x) {
                const size_t at = (size_t)(y0 / 2 + y) * cw + x0 / 2 + x;
                frame.U[at] = (uint8_t)(16 + (x * 5 + y * 11 + f * 3) % 220);
                frame.V[at] = (uint8_t)(235 - (x * 9 + y * 3 + f * 17) % 220);
            }
        // One colour over a whole plane, which revision k fills at once.
        if (f % 3 == 2) std::fill(frame.U.begin(), frame.U.end(), level());
        movie.Frames.push_back(std::move(frame));
    }
    return movie;
}
