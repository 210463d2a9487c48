#include "common/UnitGlobe.h"
#include "platform/system/MulDiv.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(MulDiv, RoundsHalvesAwayFromZeroAndFlagsFailures)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct {
        std::int32_t a, b, c, expected;
    } cases[] = {
        {10, 10, 3, 33},           // 33.3 rounds down
        {20, 10, 3, 67},           // 66.7 rounds up
        {3, 1, 2, 2},              // 1.5 rounds away from zero
        {-3, 1, 2, -2},            // -1.5 too
        {3, -1, 2, -2},
        {-3, -1, -2, -2},
        {5, 1, -2, -3},            // negative divisor: -2.5 away from zero
        {7, 9, 0, -1},             // division by zero
        {kMax, kMax, kMax, kMax},  // the 64-bit product keeps it exact
        {kMax, 2, 1, -1},          // too large for 32 bits
        {kMin, 1, 1, kMin},        // the most negative value fits
        {kMin, -1, 1, -1},         // its negation does not
        {0, 5, 7, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(FitRect, ScalesToTheBoxKeepingTheAspectAndCentres)
{
    struct {
        std::int32_t sw, sh, bw, bh;
        TFitRect expected;
    } cases[] = {
        {640, 480, 1024, 768, {0, 0, 1024, 768}},
        {400, 600, 800, 600, {200, 0, 600, 600}},
        {3, 2, 4, 4, {0, 0, 4, 3}},
        {100, 100, 640, 480, {80, 0, 560, 480}},
        {1920, 1080, 1920, 1200, {0, 60, 1920, 1140}},  // equal width: not scaled in the first step
        {3840, 2400, 1920, 1080, {96, 0, 1824, 1080}},
        {0, 100, 800, 601, {0, 301, 800, 300}},         // zero width: MulDiv gives -1 for the height
        {0, 0, 640, 480, {0, 240, 640, 239}},
    };
    for (const auto& c : cases) {
        const TFitRect r = FitRect(c.sw, c.sh, c.bw, c.bh);
        EXPECT_EQ(r, c.expected) << c.sw << "x" << c.sh << " into " << c.bw << "x" << c.bh << " gave (" << r.Left
                                 << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
    }
}

TEST(FitRect, ConvertsToAQtRectangle)
{
    EXPECT_EQ(FitRect(400, 600, 800, 600).ToQRect(), QRect(200, 0, 400, 600));
}

}  // namespace
