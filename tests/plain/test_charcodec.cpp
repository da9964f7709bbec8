// Each character set over all 256 byte values: what a byte shows as, typed
// again, gives the byte back, and what a typed character stores shows as that
// character, but for the few places where a set cannot.
#include "CharCodec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
struct TRoundTrip {
    TTranslationType Type;
    const char* Name;
    // Document bytes whose character does not type them back.
    std::set<int> BytesNotBack;
    // Typed characters whose byte does not show them again.
    std::set<int> CharsNotBack;
};

class CharCodecTest : public ::testing::TestWithParam<TRoundTrip> {};
} // namespace

TEST_P(CharCodecTest, RoundTripsOverAllByteValues)
{
    const TCharCodec& codec = CodecFor(GetParam().Type);
    std::set<int> bytesNotBack, charsNotBack;
    // A character without a code in the other code page converts to '?'.
    const auto converted = [](int from, int to) { return to != '?' || from == '?'; };
    for (int v = 0; v < 256; ++v) {
        const int shown = codec.ToDisplay((uint8_t)v);
        if (shown >= 0x20 && converted(v, shown) && codec.ToDocument((uint8_t)shown) != v) bytesNotBack.insert(v);
        const uint8_t stored = codec.ToDocument((uint8_t)v);
        if (v < 0x20) {
            EXPECT_EQ(stored, 0) << "a control code types nothing: " << v;
        } else if (stored != 0 && converted(v, stored) && codec.ToDisplay(stored) != v) {
            charsNotBack.insert(v);
        }
    }
    EXPECT_EQ(bytesNotBack, GetParam().BytesNotBack);
    EXPECT_EQ(charsNotBack, GetParam().CharsNotBack);
}

INSTANTIATE_TEST_SUITE_P(
    CharacterSets, CharCodecTest,
    ::testing::Values(TRoundTrip{ttAnsi, "Ansi", {}, {}}, TRoundTrip{ttDos8, "Dos8", {}, {}},
                      TRoundTrip{ttASCII, "Ascii", {}, {}}, TRoundTrip{ttMac, "Mac", {}, {}},
                      TRoundTrip{ttEBCDIC, "Ebcdic", {0x51}, {}}), // shown as &, which types 0x50
    [](const auto& info) { return std::string(info.param.Name); });
