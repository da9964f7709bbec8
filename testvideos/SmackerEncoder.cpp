#include "SmackerEncoder.h"

#include "BinkMaker.h"
#include "SmackerMaker.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

namespace {
// The four trees, in the order the file holds them.
enum ETree { MonoMapTree, MonoColourTree, FullTree, TypeTree, TreeCount };
// A block type's low two bits.
enum EBlock { MonoBlock = 0, FullBlock = 1, SkipBlock = 2, FillBlock = 3 };
// The full-block layouts of version 4: every pixel, 2×2 squares, or row pairs.
enum EFullMode { EveryPixel, Squares, RowPairs };

// The run lengths a block type's 6-bit run index names.
constexpr int RunLengths[64] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,  12,  13,  14,   15,  16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,  28,  29,  30,   31,  32,
                                33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,  44,  45,  46,   47,  48,
                                49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 128, 256, 512, 1024, 2048};

// Bits go into each byte from its low end up; a wider field goes lowest bit first.
class TBitWriter {
public:
    void Put(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (FUsed == 0) FBytes.push_back(0);
            FBytes.back() |= (uint8_t)(((value >> i) & 1) << FUsed);
            FUsed = (FUsed + 1) % 8;
        }
    }
    const std::vector<uint8_t>& Bytes() const { return FBytes; }

private:
    std::vector<uint8_t> FBytes;
    int FUsed = 0;
};

// A leaf's path from the root, its first step in the lowest bit: 0 left, 1 right.
struct TCode {
    uint32_t Bits = 0;
    int Length = 0;
};

// The shape of a balanced tree over count leaves, root first: 1 for a node,
// then its left and right halves; 0 for a leaf, then what leaf() writes.
// Balanced trees keep every code short, well inside what readers accept.
template <class TLeaf>
void PutTree(TBitWriter& out, size_t first, size_t count, TCode path, const TLeaf& leaf)
{
    if (count == 1) {
        out.Put(0, 1);
        leaf(first, path);
        return;
    }
    out.Put(1, 1);
    const size_t left = count / 2;
    PutTree(out, first, left, {path.Bits, path.Length + 1}, leaf);
    PutTree(out, first + left, count - left, {path.Bits | 1u << path.Length, path.Length + 1}, leaf);
}

// A tree of byte values: a bit for present, the shape with 8 bits a leaf,
// and a closing bit. A tree of one leaf costs no bits to read.
std::array<TCode, 256> PutByteTree(TBitWriter& out, const std::set<uint8_t>& symbols)
{
    const std::vector<uint8_t> sorted(symbols.begin(), symbols.end());
    std::array<TCode, 256> codes{};
    out.Put(1, 1);
    PutTree(out, 0, sorted.size(), {}, [&](size_t i, TCode code) {
        out.Put(sorted[i], 8);
        codes[sorted[i]] = code;
    });
    out.Put(0, 1);
    return codes;
}

struct TValueTree {
    std::map<uint16_t, TCode> Codes;
    uint32_t Nodes = 0;
};

// One of the four trees of 16-bit values: a bit for present, the byte trees
// of the leaves' low and high bytes, three escape values, the shape with each
// leaf through the byte trees, and a closing bit. A leaf that equals an escape
// value would stand for a recently used value instead of its own, so the
// escapes are values no leaf has.
TValueTree PutValueTree(TBitWriter& out, const std::set<uint16_t>& values)
{
    TValueTree tree;
    if (values.empty()) {
        out.Put(0, 1);
        return tree;
    }
    if (values.size() > 0xFFFF - 3) throw std::invalid_argument("too many different values for one tree");
    out.Put(1, 1);
    std::set<uint8_t> lows, highs;
    for (uint16_t v : values) {
        lows.insert((uint8_t)v);
        highs.insert((uint8_t)(v >> 8));
    }
    const std::array<TCode, 256> low = PutByteTree(out, lows);
    const std::array<TCode, 256> high = PutByteTree(out, highs);
    int escapes = 0;
    for (uint32_t v = 0; escapes < 3; ++v)
        if (!values.count((uint16_t)v)) {
            out.Put(v, 16);
            ++escapes;
        }
    const std::vector<uint16_t> sorted(values.begin(), values.end());
    PutTree(out, 0, sorted.size(), {}, [&](size_t i, TCode code) {
        out.Put(low[sorted[i] & 0xFF].Bits, low[sorted[i] & 0xFF].Length);
        out.Put(high[sorted[i] >> 8].Bits, high[sorted[i] >> 8].Length);
        tree.Codes[sorted[i]] = code;
    });
    out.Put(0, 1);
    tree.Nodes = 2 * (uint32_t)sorted.size() - 1;
    return tree;
}

// One step of a frame's picture data: a value through a tree, or raw bits.
struct TSymbol {
    int Tree; // TreeCount: Value's low RawBits bits as they are
    uint16_t Value;
    int RawBits;
};

// The 16 pixels of a 4×4 block, row by row.
using TBlock = std::array<uint8_t, 16>;

TBlock BlockAt(const TSmackerMovie& movie, const std::vector<uint8_t>& indices, int column, int row)
{
    TBlock block;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) block[4 * y + x] = indices[(size_t)(4 * row + y) * movie.Width + 4 * column + x];
    return block;
}

uint16_t Pair(uint8_t low, uint8_t high)
{
    return (uint16_t)(low | high << 8);
}

// How a block is coded: its type's low bits, and the fill colour or the full
// mode that a run of such blocks shares.
struct TBlockKind {
    int Type;
    int Shared;
    bool operator==(const TBlockKind& other) const { return Type == other.Type && Shared == other.Shared; }
};

TBlockKind KindOf(const TBlock& block, const TBlock* previous, bool version4)
{
    if (previous && block == *previous) return {SkipBlock, 0};
    std::set<uint8_t> colours(block.begin(), block.end());
    if (colours.size() == 1) return {FillBlock, block[0]};
    if (colours.size() == 2) return {MonoBlock, 0};
    if (version4) {
        const auto row = [&](int y) { return std::equal(&block[4 * y], &block[4 * y + 4], &block[4 * y + 4]); };
        const bool rowPairs = row(0) && row(2);
        const bool squares = rowPairs && block[0] == block[1] && block[2] == block[3] && block[8] == block[9] &&
                             block[10] == block[11];
        if (squares) return {FullBlock, Squares};
        if (rowPairs) return {FullBlock, RowPairs};
    }
    return {FullBlock, EveryPixel};
}

// A block's own values, after the type that starts its run.
void PutBlock(std::vector<TSymbol>& out, const TBlock& block, TBlockKind kind)
{
    const auto put = [&](int tree, uint16_t value) { out.push_back({tree, value, 0}); };
    if (kind.Type == MonoBlock) {
        const uint8_t low = *std::min_element(block.begin(), block.end());
        const uint8_t high = *std::max_element(block.begin(), block.end());
        uint16_t map = 0;
        for (int i = 0; i < 16; ++i)
            if (block[i] == high) map |= (uint16_t)(1u << i);
        put(MonoColourTree, Pair(low, high));
        put(MonoMapTree, map);
    } else if (kind.Type == FullBlock && kind.Shared == Squares) {
        put(FullTree, Pair(block[0], block[2]));
        put(FullTree, Pair(block[8], block[10]));
    } else if (kind.Type == FullBlock && kind.Shared == RowPairs) {
        for (int y : {0, 2}) {
            put(FullTree, Pair(block[4 * y + 2], block[4 * y + 3]));
            put(FullTree, Pair(block[4 * y], block[4 * y + 1]));
        }
    } else if (kind.Type == FullBlock) {
        for (int y = 0; y < 4; ++y) {
            put(FullTree, Pair(block[4 * y + 2], block[4 * y + 3]));
            put(FullTree, Pair(block[4 * y], block[4 * y + 1]));
        }
    }
}

// The picture data of one frame as symbols: runs of blocks of one kind, each
// run split into the lengths a type can say.
std::vector<TSymbol> FrameSymbols(const TSmackerMovie& movie, size_t f)
{
    const int columns = movie.Width / 4;
    const int rows = movie.Height / 4;
    std::vector<TBlock> blocks;
    std::vector<TBlockKind> kinds;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            blocks.push_back(BlockAt(movie, movie.Frames[f].Indices, column, row));
            const TBlock previous = f > 0 ? BlockAt(movie, movie.Frames[f - 1].Indices, column, row) : TBlock{};
            kinds.push_back(KindOf(blocks.back(), f > 0 ? &previous : nullptr, movie.Version == '4'));
        }
    std::vector<TSymbol> out;
    for (size_t b = 0; b < blocks.size();) {
        size_t run = 1;
        while (b + run < blocks.size() && kinds[b + run] == kinds[b]) ++run;
        int index = 63;
        while (RunLengths[index] > (int)run) --index;
        const TBlockKind kind = kinds[b];
        out.push_back({TypeTree, (uint16_t)(kind.Type | index << 2 | (kind.Type == FillBlock ? kind.Shared << 8 : 0)), 0});
        if (kind.Type == FullBlock && movie.Version == '4')
            out.push_back({TreeCount, (uint16_t)(kind.Shared == Squares ? 1 : kind.Shared == RowPairs ? 2 : 0),
                           kind.Shared == Squares ? 1 : 2});
        for (int i = 0; i < RunLengths[index]; ++i) PutBlock(out, blocks[b + i], kind);
        b += RunLengths[index];
    }
    return out;
}

bool SamePalette(const TSmackerFrame& a, const TSmackerFrame& b)
{
    return std::equal(a.Palette.begin(), a.Palette.end(), b.Palette.begin(),
                      [](uint8_t x, uint8_t y) { return x >> 2 == y >> 2; });
}

// A full palette: its length in units of 4, then each colour's three 6-bit
// channels.
void PutPalette(std::vector<uint8_t>& out, const TSmackerFrame& frame)
{
    const size_t length = (1 + frame.Palette.size() + 3) / 4 * 4;
    const size_t start = out.size();
    out.push_back((uint8_t)(length / 4));
    for (uint8_t c : frame.Palette) out.push_back(c >> 2);
    out.resize(start + length);
}

// Where each frame's audio ends: spread evenly on whole 4-byte units, which
// hold whole samples in every layout. FFmpeg wants 4 bytes at least in an
// 8-bit chunk, so a shorter last chunk joins the one before.
std::vector<size_t> AudioEnds(size_t total, size_t frames)
{
    std::vector<size_t> ends(frames);
    for (size_t f = 0; f < frames; ++f) ends[f] = total * (f + 1) / frames / 4 * 4;
    ends.back() = total;
    if (frames > 1 && total - ends[frames - 2] < 4) ends[frames - 2] = frames > 2 ? ends[frames - 3] : 0;
    return ends;
}

// A packet of packed sound that unpacks to movie.AudioUnpacked bytes: their
// count, then the bits for data present, stereo and 16 bits, a tree of one
// leaf (0) for each byte of each channel's samples, and each channel's first
// sample; every later sample adds the leaf's 0 and costs no bits.
std::vector<uint8_t> PackedSound(const TSmackerMovie& movie)
{
    const bool stereo = movie.AudioChannels == 2, wide = movie.AudioBits == 16;
    TBitWriter bits;
    bits.Put(1, 1);
    bits.Put(stereo, 1);
    bits.Put(wide, 1);
    for (int tree = 0; tree < 1 << (stereo + wide); ++tree) PutByteTree(bits, {0});
    for (int channel = 0; channel < movie.AudioChannels; ++channel) bits.Put(wide ? 0 : 0x80, wide ? 16 : 8);
    std::vector<uint8_t> packet(4);
    PutU32(packet, 0, movie.AudioUnpacked);
    packet.insert(packet.end(), bits.Bytes().begin(), bits.Bytes().end());
    return packet;
}

void Check(const TSmackerMovie& movie)
{
    const auto require = [](bool ok, const char* problem) {
        if (!ok) throw std::invalid_argument(problem);
    };
    require(movie.Version == '2' || movie.Version == '4', "version is neither 2 nor 4");
    require(movie.Width > 0 && movie.Height > 0, "no picture");
    require(movie.FramesPerSecond > 0, "no frame rate");
    require(!movie.Frames.empty(), "no frames");
    for (const TSmackerFrame& frame : movie.Frames)
        require(frame.Indices.size() == (size_t)movie.Width * movie.Height, "a frame's indices miss the picture size");
    if (movie.AudioRate == 0) return;
    require((movie.AudioChannels == 1 || movie.AudioChannels == 2) && (movie.AudioBits == 8 || movie.AudioBits == 16),
            "audio is neither mono nor stereo, 8 nor 16 bits");
    const size_t sample = (size_t)movie.AudioChannels * movie.AudioBits / 8;
    require(movie.AudioPcm.size() % sample == 0 && movie.AudioUnpacked % sample == 0, "audio ends inside a sample");
}
} // namespace

std::vector<uint8_t> EncodeSmacker(const TSmackerMovie& movie)
{
    Check(movie);
    const size_t frames = movie.Frames.size();
    std::vector<std::vector<TSymbol>> symbols(frames);
    std::array<std::set<uint16_t>, TreeCount> values;
    for (size_t f = 0; f < frames; ++f) {
        symbols[f] = FrameSymbols(movie, f);
        for (const TSymbol& s : symbols[f])
            if (s.Tree != TreeCount) values[s.Tree].insert(s.Value);
    }
    // A reader refuses a video without trees; one without whole blocks gets a
    // type tree of one leaf.
    if (values[TypeTree].empty()) values[TypeTree].insert(SkipBlock);
    TBitWriter trees;
    std::array<TValueTree, TreeCount> codes;
    for (int t = 0; t < TreeCount; ++t) codes[t] = PutValueTree(trees, values[t]);

    const bool audio = movie.AudioRate != 0;
    const bool packed = audio && movie.AudioUnpacked != 0;
    const std::vector<uint8_t> packedSound = packed ? PackedSound(movie) : std::vector<uint8_t>();
    const std::vector<size_t> audioEnds = AudioEnds(audio && !packed ? movie.AudioPcm.size() : 0, frames);
    std::vector<std::vector<uint8_t>> bodies(frames);
    std::vector<uint8_t> types(frames);
    uint32_t largestAudio = 0;
    for (size_t f = 0; f < frames; ++f) {
        std::vector<uint8_t>& body = bodies[f];
        if (f == 0 || !SamePalette(movie.Frames[f], movie.Frames[f - 1])) {
            types[f] |= 1;
            PutPalette(body, movie.Frames[f]);
        }
        const size_t audioStart = f > 0 ? audioEnds[f - 1] : 0;
        if (audioEnds[f] > audioStart) {
            types[f] |= 2;
            const uint32_t length = (uint32_t)(audioEnds[f] - audioStart);
            largestAudio = std::max(largestAudio, length);
            body.resize(body.size() + 4);
            PutU32(body, body.size() - 4, 4 + length);
            body.insert(body.end(), movie.AudioPcm.begin() + audioStart, movie.AudioPcm.begin() + audioEnds[f]);
        } else if (packed) {
            types[f] |= 2;
            largestAudio = movie.AudioUnpacked;
            body.resize(body.size() + 4);
            PutU32(body, body.size() - 4, (uint32_t)(4 + packedSound.size()));
            body.insert(body.end(), packedSound.begin(), packedSound.end());
        }
        TBitWriter picture;
        for (const TSymbol& s : symbols[f]) {
            const TCode code = s.Tree == TreeCount ? TCode{s.Value, s.RawBits} : codes[s.Tree].Codes.at(s.Value);
            picture.Put(code.Bits, code.Length);
        }
        body.insert(body.end(), picture.Bytes().begin(), picture.Bytes().end());
        // A reader wants a byte of picture at least; sizes are whole units of
        // 4, as their low two bits are flags.
        if (picture.Bytes().empty()) body.push_back(0);
        body.resize((body.size() + 3) / 4 * 4);
    }

    TSmackerHeader header;
    header.Signature = std::string("SMK") + movie.Version;
    header.Width = (uint32_t)movie.Width;
    header.Height = (uint32_t)movie.Height;
    header.Frames = (uint32_t)frames;
    header.FrameRate = -(100000 / movie.FramesPerSecond); // in units of 10 µs
    if (audio) {
        header.AudioSizes[0] = largestAudio;
        header.AudioFormats[0] = (uint32_t)movie.AudioRate | 1u << 30 | (movie.AudioBits == 16 ? 1u << 29 : 0) |
                                 (movie.AudioChannels == 2 ? 1u << 28 : 0) | (packed ? 1u << 31 : 0);
    }
    header.TreeBytes = (uint32_t)trees.Bytes().size();
    // Readers unpack each tree into 4 bytes a node, and 3 more for the values
    // the escapes recall.
    for (int t = 0; t < TreeCount; ++t) header.TreeSizes[t] = codes[t].Nodes ? 4 * (codes[t].Nodes + 3) : 0;

    std::vector<uint8_t> data(SmackerHeaderSize + 5 * frames);
    PutSmackerHeader(data, header);
    for (size_t f = 0; f < frames; ++f) {
        PutU32(data, SmackerHeaderSize + 4 * f, (uint32_t)bodies[f].size() | (f == 0 ? 1 : 0)); // a keyframe
        data[SmackerHeaderSize + 4 * frames + f] = types[f];
    }
    data.insert(data.end(), trees.Bytes().begin(), trees.Bytes().end());
    for (const std::vector<uint8_t>& body : bodies) data.insert(data.end(), body.begin(), body.end());
    return data;
}

TSmackerMovie SmackerTestMovie(int width, int height, int frames, uint32_t seed, bool withAudio)
{
    std::mt19937 random(seed);
    TSmackerMovie movie;
    movie.Width = width;
    movie.Height = height;
    // Only whole blocks are coded; the rest stays 0, as a decoder leaves it.
    const int codedWidth = width / 4 * 4;
    const int codedHeight = height / 4 * 4;
    const int side = std::max(4, std::min(codedWidth, codedHeight) / 3);
    std::vector<uint8_t> fine(side * side), coarse(side * side);
    for (uint8_t& c : fine) c = (uint8_t)(40 + random() % 40);
    for (uint8_t& c : coarse) c = (uint8_t)(80 + random() % 40);
    std::array<uint8_t, 768> palette;
    for (uint8_t& c : palette) c = (uint8_t)random();
    const int barStart = (int)(random() % 7);
    for (int f = 0; f < frames; ++f) {
        if (f % 3 == 2)
            for (int i = 0; i < 16; ++i) palette[random() % palette.size()] = (uint8_t)random();
        TSmackerFrame frame;
        frame.Palette = palette;
        frame.Indices.assign((size_t)width * height, 0);
        const auto set = [&](int x, int y, uint8_t colour) {
            if (x >= 0 && y >= 0 && x < codedWidth && y < codedHeight) frame.Indices[(size_t)y * width + x] = colour;
        };
        // Bands of 8 rows: fill, and skip once they stand still.
        for (int y = 0; y < codedHeight; ++y)
            for (int x = 0; x < codedWidth; ++x) set(x, y, (uint8_t)(1 + y / 8 % 8));
        // A bar 6 pixels wide moving 3 a frame: its edges cut blocks in two colours.
        const int bar = (barStart + 3 * f) % std::max(1, codedWidth);
        for (int y = codedHeight / 4; y < codedHeight * 3 / 4; ++y)
            for (int x = bar; x < bar + 6; ++x) set(x, y, 20);
        // A square of noise moving 2 pixels a frame: full blocks.
        const int fineX = (2 * f) % std::max(1, codedWidth - side + 1);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) set(fineX + x, codedHeight - side + y, fine[y * side + x]);
        // A square of noise in 2×2 pixels moving 1 pixel a frame: full blocks of
        // 2×2 squares or of row pairs, as it stands on even or odd columns.
        const int coarseX = codedWidth - side - f % std::max(1, codedWidth - side + 1);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) set(coarseX + x, y, coarse[y / 2 * side + x / 2]);
        // A corner block of a new colour every frame.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) set(x, y, (uint8_t)(128 + f % 100));
        movie.Frames.push_back(std::move(frame));
    }
    if (withAudio) {
        movie.AudioRate = 22050;
        movie.AudioChannels = 2;
        movie.AudioBits = 16;
        const size_t samples = (size_t)frames * movie.AudioRate / movie.FramesPerSecond;
        for (size_t i = 0; i < samples; ++i) {
            const uint16_t left = (uint16_t)(i * 300);        // a saw tooth
            const uint16_t right = (uint16_t)(random() >> 8); // noise
            for (uint16_t v : {left, right}) {
                movie.AudioPcm.push_back((uint8_t)v);
                movie.AudioPcm.push_back((uint8_t)(v >> 8));
            }
        }
    }
    return movie;
}

TSmackerMovie SmackerSoundMovie(int frames, int rate, uint32_t packed, size_t raw)
{
    TSmackerMovie movie = SmackerTestMovie(32, 32, frames, 1);
    movie.AudioRate = rate;
    movie.AudioChannels = 1;
    movie.AudioBits = 8;
    movie.AudioUnpacked = packed;
    movie.AudioPcm.assign(raw * frames, 0x80);
    return movie;
}
