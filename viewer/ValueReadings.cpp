/*
 * Reads up to eight bytes as numbers and as a character and returns the rows as text. ReadValues
 * goes through the widths and lets Integer and FloatingPoint format each one; both put the bytes
 * together in Unsigned, so the result does not depend on the machine's own byte order. A type
 * wider than the bytes at hand gives Missing, and no byte past count is read.
 */
#include "ValueReadings.h"

#include "CodePage.h"
#include "TypedInput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {
const QString Missing = "–";

// The width bytes at data as an unsigned number in the given byte order.
uint64_t Unsigned(const uint8_t* data, int width, bool bigEndian)
{
    uint64_t v = 0;
    // Each further byte counts 256 times the one before: 01 02 gives 513 little-endian and 258
    // big-endian.
    for (int i = 0; i < width; ++i) v |= (uint64_t)data[bigEndian ? width - 1 - i : i] << (8 * i);
    return v;
}

QString Integer(const uint8_t* data, int count, int width, bool isSigned, bool bigEndian)
{
    if (count < width) return Missing;
    const uint64_t v = Unsigned(data, width, bigEndian);
    if (!isSigned) return QString::number(v);
    const int unused = 64 - 8 * width; // moves the sign bit to the top and back
    // For the single byte FF the shift by 56 makes a negative int64_t, and shifting back copies
    // the sign down, which gives -1.
    return QString::number((int64_t)(v << unused) >> unused);
}

template <class Float>
QString FloatingPoint(const uint8_t* data, int count, bool bigEndian)
{
    constexpr int width = sizeof(Float);
    if (count < width) return Missing;
    const uint64_t bits = Unsigned(data, width, bigEndian);
    Float value;
    if constexpr (width == 4) {
        // Copying four bytes straight from bits would take the wrong half on a big-endian machine.
        const uint32_t narrow = (uint32_t)bits;
        std::memcpy(&value, &narrow, width);
    } else {
        std::memcpy(&value, &bits, width);
    }
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+∞" : "−∞";
    // The shortest text that reads back as the same value, with a decimal comma.
    char text[64];
    // to_chars writes no terminating zero, so the text's length comes from end.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::replace(text, end, '.', ',');
    return QString::fromLatin1(text, (int)(end - text));
}

QString Character(uint8_t b, TTranslationType set)
{
    const int c = CodecFor(set).ToDisplay(b);
    // Tested first, so that NoCharacter is never taken for a control character or cast to a byte.
    if (c == TCharCodec::NoCharacter) return "(keins)";
    if (c < 0x20) return "(Steuerzeichen)";
    return AnsiToUnicode((uint8_t)c);
}
} // namespace

std::vector<TValueReading> ReadValues(const uint8_t* data, int count, TTranslationType set)
{
    std::vector<TValueReading> rows;
    for (int width : {1, 2, 4, 8})
        for (bool isSigned : {true, false}) {
            const QString type = QString("%1 Bit %2 Vorzeichen").arg(8 * width).arg(isSigned ? "mit" : "ohne");
            const QString little = Integer(data, count, width, isSigned, false);
            rows.push_back({type, little, width == 1 ? QString() : Integer(data, count, width, isSigned, true)});
        }
    rows.push_back({"32-Bit-Gleitkomma", FloatingPoint<float>(data, count, false),
                    FloatingPoint<float>(data, count, true)});
    rows.push_back({"64-Bit-Gleitkomma", FloatingPoint<double>(data, count, false),
                    FloatingPoint<double>(data, count, true)});
    rows.push_back({"Binär", count < 1 ? Missing : QString("%1").arg(data[0], 8, 2, QChar('0')), {}});
    rows.push_back({"Zeichen (" + CharacterSetNames()[set] + ")", count < 1 ? Missing : Character(data[0], set), {}});
    return rows;
}
