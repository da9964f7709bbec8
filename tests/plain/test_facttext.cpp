// The number formats every face of the program shares: where digits are
// grouped, where a duration turns into minutes and hours.
#include "FactText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

// Compares the texts made for numbers, byte counts, offsets, durations and picture sizes with a
// table of expected ones.
TEST(FactTextTest, NumbersReadTheGermanWay)
{
    // Durations must be rounded before their form is chosen: 59.94 stays "59,9 s", but 59.96 would
    // round to 60,0 and so reads "1:00"; 3599.6 likewise moves on to hours. The smallest int64_t
    // is listed because its positive counterpart does not fit the type.
    const struct {
        std::string Text, Expected;
    } cases[] = {
        {GroupedNumber(0), "0"},
        {GroupedNumber(999), "999"},
        {GroupedNumber(1000), "1.000"},
        {GroupedNumber(-1234567), "-1.234.567"},
        {GroupedNumber(std::numeric_limits<int64_t>::min()), "-9.223.372.036.854.775.808"},
        {ByteCountText(1), "1 Byte"},
        {ByteCountText(1073741824), "1.073.741.824 Bytes"},
        {OffsetText(0), "0x0"},
        {OffsetText(0x123456789AB), "0x123456789AB"},
        {DecimalOffsetText(4096), "4.096 dezimal"},
        {Decimal(29.97003, 2), "29,97"},
        {DurationText(0.04), "0,0 s"},
        {DurationText(59.94), "59,9 s"},
        {DurationText(59.96), "1:00"},
        {DurationText(3599.4), "59:59"},
        {DurationText(3599.6), "1:00:00"},
        {DurationText(36005), "10:00:05"},
        {PictureSizeText(7680, 4800), "7680 × 4800"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Text, c.Expected);
}
