/*
 * Builds a JPEG stream by hand: segments for the quantiser, frame, Huffman tables and scan, then
 * the coded blocks and the end marker. All three planes use the same DC and AC tables, and their
 * blocks are interleaved Y, Cb, Cr. A DC value is coded as its difference from the same plane's
 * block before, so blocks must be coded in picture order through a single bit writer.
 */
#include "FlatJpeg.h"

#include <stdexcept>

namespace {
// The DC table of the JPEG standard's luminance: codes of each length, then
// the categories in code order.
constexpr uint8_t DcLengths[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr int DcCategories = 12;
// The AC table holds one code, "0", for end of block: every block ends at once.
constexpr uint8_t AcLengths[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

struct TCode {
    uint32_t Bits = 0;
    int Length = 0;
};

class TBitWriter {
public:
    explicit TBitWriter(TStuffing stuffing) : FStuffing(stuffing) {}
    void Put(uint32_t bits, int length)
    {
        // The highest of the length bits goes first, and bytes fill from their top end.
        for (int i = length - 1; i >= 0; --i) {
            FByte = (uint8_t)(FByte << 1 | ((bits >> i) & 1));
            if (++FUsed == 8) Flush();
        }
    }
    // The last byte filled up with 1 bits.
    std::vector<uint8_t> Finish()
    {
        // With 3 bits used, five 1 bits complete the byte, and Put flushes it. A last byte of 0xFF
        // is stuffed like the others.
        if (FUsed) Put(0xFF, 8 - FUsed);
        return FBytes;
    }

private:
    void Flush()
    {
        FBytes.push_back(FByte);
        // In a standard stream 0xFF begins a marker; the zero behind it tells a reader that it is
        // data.
        if (FByte == 0xFF && FStuffing == TStuffing::Standard) FBytes.push_back(0);
        FByte = 0;
        FUsed = 0;
    }
    TStuffing FStuffing;
    std::vector<uint8_t> FBytes;
    uint8_t FByte = 0;
    int FUsed = 0;
};

void PutU16(std::vector<uint8_t>& out, int value)
{
    out.push_back((uint8_t)(value >> 8));
    out.push_back((uint8_t)value);
}

void PutSegment(std::vector<uint8_t>& out, uint8_t marker, const std::vector<uint8_t>& data)
{
    out.push_back(0xFF);
    out.push_back(marker);
    // The length counts its own two bytes but not the marker: the 65 bytes of the quantiser give
    // 67.
    PutU16(out, (int)data.size() + 2);
    out.insert(out.end(), data.begin(), data.end());
}

// The coded DC difference: its category's code, then its low bits (one less
// for a negative difference).
void PutDc(TBitWriter& out, int difference)
{
    // Codes count up within a length and double on passing to the next: category 0 gets 00,
    // categories 1 to 5 get 010 to 110, and category 6 gets 1110.
    static const std::vector<TCode> codes = [] {
        std::vector<TCode> c;
        uint32_t code = 0;
        for (int length = 1; length <= 16; ++length, code <<= 1)
            for (int i = 0; i < DcLengths[length - 1]; ++i) c.push_back({code++, length});
        return c;
    }();
    // The category is the number of bits in the magnitude. DC values lie in -1024..1016, so a
    // difference is at most 2040, which is category 11, the last in the table.
    int magnitude = difference < 0 ? -difference : difference, category = 0;
    while (magnitude >> category) ++category;
    out.Put(codes.at((size_t)category).Bits, codes[(size_t)category].Length);
    // In category 3, 5 is written as 101 and -5 as the low bits of -6, 010; a leading 0 bit marks
    // the negative half.
    if (category) out.Put((uint32_t)(difference < 0 ? difference - 1 : difference) & ((1u << category) - 1), category);
}
} // namespace

std::vector<uint8_t> EncodeFlatJpeg(const TFlatPicture& picture, TStuffing stuffing)
{
    const int columns = picture.Width / 8, rows = picture.Height / 8;
    const size_t blocks = (size_t)columns * rows;
    if (picture.Width <= 0 || picture.Height <= 0 || picture.Width % 8 || picture.Height % 8 || picture.Y.size() != blocks ||
        picture.Cb.size() != blocks || picture.Cr.size() != blocks)
        throw std::invalid_argument("JPEG picture off the grid of 8 blocks");
    std::vector<uint8_t> out = {0xFF, 0xD8};
    // One byte for precision and table number, then 64 divisors of 1.
    std::vector<uint8_t> quantiser(65, 1);
    quantiser[0] = 0; // 8-bit values, table 0
    PutSegment(out, 0xDB, quantiser);
    std::vector<uint8_t> frame = {8};
    PutU16(frame, picture.Height);
    PutU16(frame, picture.Width);
    frame.push_back(3);
    for (uint8_t component = 1; component <= 3; ++component) frame.insert(frame.end(), {component, 0x11, 0});
    PutSegment(out, 0xC0, frame);
    // Both tables share a segment: 0x00 opens DC table 0, 0x10 opens AC table 0, and the last byte
    // is the end-of-block symbol.
    std::vector<uint8_t> tables = {0x00};
    tables.insert(tables.end(), DcLengths, DcLengths + 16);
    for (int c = 0; c < DcCategories; ++c) tables.push_back((uint8_t)c);
    tables.push_back(0x10);
    tables.insert(tables.end(), AcLengths, AcLengths + 16);
    tables.push_back(0x00);
    PutSegment(out, 0xC4, tables);
    PutSegment(out, 0xDA, {3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0});
    TBitWriter bits(stuffing);
    // The decoder also predicts from 0 at the start of a scan, so the first block of each plane is
    // coded in full.
    int before[3] = {0, 0, 0};
    for (size_t b = 0; b < blocks; ++b) {
        const uint8_t values[3] = {picture.Y[b], picture.Cb[b], picture.Cr[b]};
        for (int c = 0; c < 3; ++c) {
            // A flat block's DC coefficient: 8 times its level-shifted value.
            const int dc = 8 * (values[c] - 128);
            PutDc(bits, dc - before[c]);
            before[c] = dc;
            bits.Put(0, 1); // end of block
        }
    }
    const std::vector<uint8_t> coded = bits.Finish();
    out.insert(out.end(), coded.begin(), coded.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}
