// The growable bit set: finding set bits across word borders, and bits that
// a shrink dropped coming back clear when the set grows again.
#include "Classes.h"

#include <gtest/gtest.h>

TEST(Bits, NextSetAcrossWordsAndClearAfterRegrowth)
{
    TBits bits;
    for (int i : {0, 63, 64, 130}) bits.Set(i, true);
    EXPECT_EQ(bits.Size(), 131);
    const std::vector<std::pair<int, int>> next = {{-5, 0}, {0, 0}, {1, 63}, {64, 64}, {65, 130}, {131, -1}};
    for (const auto& [from, found] : next) EXPECT_EQ(bits.NextSet(from), found) << "from " << from;

    bits.Set(63, false);
    EXPECT_EQ(bits.NextSet(1), 64);
    bits.SetSize(64);
    EXPECT_EQ(bits.NextSet(1), -1);
    bits.SetSize(200);
    EXPECT_FALSE(bits.Get(64));
    EXPECT_FALSE(bits.Get(130));
    EXPECT_EQ(bits.NextSet(0), 0);
    EXPECT_EQ(bits.NextSet(1), -1);
}
