/*
 * Checks packed Windows colour values against QColor both ways: red sits in the low byte, and a
 * set top bit selects a system colour by index.
 */
#include "platform/graphics/WinColor.h"

#include <gtest/gtest.h>

TEST(WinColor, RedIsTheLowByteAndTheTopBitNamesASystemColour)
{
    EXPECT_EQ(ColorToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorToQColor(0x336699), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(ColorToQColor(std::int32_t(0x80000008)), QColor(Qt::black));   // window text
    EXPECT_EQ(ColorToQColor(std::int32_t(0x80000005)), QColor(Qt::white));   // window
    // An index with no known system colour gives black.
    EXPECT_EQ(ColorToQColor(std::int32_t(0x800000FF)), QColor(Qt::black));   // unknown index
    EXPECT_EQ(QColorToColor(QColor(0x12, 0x34, 0x56)), 0x563412);
}
