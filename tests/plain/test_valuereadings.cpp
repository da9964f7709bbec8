// The values the viewer's "Wert" panel shows for the bytes at the cursor.
#include "ValueReadings.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using Bytes = std::vector<uint8_t>;

// Little- and big-endian text of the row of type; a missing row fails.
std::pair<std::string, std::string> Value(const Bytes& data, const QString& type, TTranslationType set = ttAnsi)
{
    // Rows are found by their exact German label, and the first match wins.
    for (const TValueReading& row : ReadValues(data.data(), (int)data.size(), set))
        if (row.Type == type) return {row.Little.toStdString(), row.Big.toStdString()};
    // ADD_FAILURE records the failure without leaving the function, so a pair of empty texts still
    // goes back to the caller.
    ADD_FAILURE() << "no row " << type.toStdString();
    return {};
}
} // namespace

// Each case names the bytes, one row and both its texts. The bytes 00 80 are 0x8000 = -32768 read
// little-endian but 0x0080 = 128 read big-endian. Rows that look at a single byte expect an empty
// big-endian text, and a dash stands for too few bytes.
TEST(ValueReadings, ReadsEachTypeInBothByteOrders)
{
    const struct {
        // May be longer than the type needs: the binary row of 42 49 shows the first byte only.
        Bytes Data;
        QString Type;
        std::string Little, Big;
    } cases[] = {
        {{0x80}, "8 Bit mit Vorzeichen", "-128", ""},
        {{0x80}, "8 Bit ohne Vorzeichen", "128", ""},
        {{0x80}, "16 Bit mit Vorzeichen", "–", "–"}, // too few bytes
        {{0x01, 0x02}, "16 Bit ohne Vorzeichen", "513", "258"},
        {{0xFF, 0xFF}, "16 Bit mit Vorzeichen", "-1", "-1"},
        {{0x00, 0x80}, "16 Bit mit Vorzeichen", "-32768", "128"},
        {{0x00, 0x00, 0x00, 0x80}, "32 Bit mit Vorzeichen", "-2147483648", "128"},
        {{0x00, 0x00, 0x00, 0x80}, "32 Bit ohne Vorzeichen", "2147483648", "128"},
        {{0xFF, 0xFF, 0xFF, 0x7F}, "32 Bit mit Vorzeichen", "2147483647", "-129"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, "64 Bit mit Vorzeichen", "9223372036854775807", "-129"},
        {{0x00, 0, 0, 0, 0, 0, 0, 0x80}, "64 Bit mit Vorzeichen", "-9223372036854775808", "128"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "64 Bit ohne Vorzeichen", "18446744073709551615",
         "18446744073709551615"},
        {{0x42, 0x49}, "Binär", "01000010", ""},
        {{0x42}, "Zeichen (ANSI)", "B", ""},
        {{0xFC}, "Zeichen (ANSI)", "ü", ""},
        {{0x0A}, "Zeichen (ANSI)", "(Steuerzeichen)", ""},
        {{}, "Binär", "–", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(c.Data, c.Type), std::make_pair(c.Little, c.Big)) << c.Type.toStdString();
}

// Each value written little-endian; the same bytes reversed read it big-endian.
TEST(ValueReadings, ReadsFloatingPointWithNaNAndInfinities)
{
    // Expected texts use a decimal comma. The sign of "−∞" is the Unicode minus, while "-3,14" and
    // "-0" have the plain hyphen, so retyping one for the other breaks the comparison. An infinity
    // and a NaN differ in the fraction bits alone: the 64-bit NaN here is +∞ with its lowest bit
    // set.
    const struct {
        Bytes Little;
        QString Type;
        std::string Value;
    } cases[] = {
        {{0x00, 0x00, 0xC0, 0x3F}, "32-Bit-Gleitkomma", "1,5"},
        {{0xC3, 0xF5, 0x48, 0xC0}, "32-Bit-Gleitkomma", "-3,14"},
        {{0xFF, 0xFF, 0x7F, 0x7F}, "32-Bit-Gleitkomma", "3,4028235e+38"},
        {{0x01, 0x00, 0x00, 0x00}, "32-Bit-Gleitkomma", "1e-45"},
        {{0x00, 0x00, 0x80, 0x7F}, "32-Bit-Gleitkomma", "+∞"},
        {{0x00, 0x00, 0x80, 0xFF}, "32-Bit-Gleitkomma", "−∞"},
        {{0x00, 0x00, 0xC0, 0x7F}, "32-Bit-Gleitkomma", "NaN"},
        {{0x00, 0x00, 0x00, 0x80}, "32-Bit-Gleitkomma", "-0"},
        {{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, "64-Bit-Gleitkomma", "1"},
        {{0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0x40}, "64-Bit-Gleitkomma", "3,141592653589793"},
        {{0, 0, 0, 0, 0, 0, 0xF0, 0x7F}, "64-Bit-Gleitkomma", "+∞"},
        {{0, 0, 0, 0, 0, 0, 0xF0, 0xFF}, "64-Bit-Gleitkomma", "−∞"},
        {{1, 0, 0, 0, 0, 0, 0xF0, 0x7F}, "64-Bit-Gleitkomma", "NaN"},
        {{0x00, 0x00, 0x80, 0x7F}, "64-Bit-Gleitkomma", "–"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value(c.Little, c.Type).first, c.Value) << c.Type.toStdString();
        // 00 00 C0 3F turns into 3F C0 00 00, which must read 1,5 in the big-endian column. The
        // last case stays four bytes long and so too short for 64 bits either way.
        const Bytes big(c.Little.rbegin(), c.Little.rend());
        EXPECT_EQ(Value(big, c.Type).second, c.Value) << c.Type.toStdString();
    }
}

// The label carries the name of the set, so a reading made with the wrong set fails as a missing
// row. Byte 0x81 is "ü" in the DOS set but has no character in ASCII, which ends at 0x7F.
TEST(ValueReadings, ShowsTheCharacterOfTheSetInUse)
{
    EXPECT_EQ(Value({0xC2}, "Zeichen (EBCDIC)", ttEBCDIC).first, "B");
    EXPECT_EQ(Value({0x81}, "Zeichen (DOS (OEM))", ttDos8).first, "ü");
    EXPECT_EQ(Value({0x81}, "Zeichen (ASCII)", ttASCII).first, "(keins)");
}
