// The linear resampler: exactness, anti-aliasing, smoothness and colour balance.

#include "PictureCompare.h"
#include "platform/graphics/Resampler.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace picturecompare;

namespace {

// Alternates black and white pixels starting with black at the top left. When width and height are
// even, half the pixels are white, so a faithful average is 127.5.
QImage Checkerboard(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    }
    return image;
}

TEST(Resampler, FlatColourStaysExactAtEverySize)
{
    QImage opaque(97, 61, QImage::Format_RGB32);
    opaque.fill(qRgb(201, 37, 114));
    QImage translucent(97, 61, QImage::Format_ARGB32_Premultiplied);
    translucent.fill(qPremultiply(qRgba(201, 37, 114, 90)));
    for (const QImage& source : {opaque, translucent}) {
        // The sizes cover shrinking, one column fewer, a single pixel, stretching one side only,
        // and enlarging both. A difference of 0 at every size requires each output pixel's filter
        // weights to sum to exactly one, with no rounding drift.
        for (const QSize size : {QSize(1, 1), QSize(10, 6), QSize(96, 61), QSize(97, 200), QSize(1000, 999)}) {
            const QImage result = ResamplePicture(source, size);
            ASSERT_EQ(result.size(), size);
            EXPECT_EQ(result.format(), source.format());
            QImage expected(size, source.format());
            expected.fill(source.pixel(0, 0));
            EXPECT_EQ(MaxChannelDifference(result, expected), 0) << size.width() << "x" << size.height();
        }
    }
}

TEST(Resampler, SameSizeIsAnExactCopy)
{
    const QImage source = LoadReference(Fixture("alpha.png"));
    const QImage result = ResamplePicture(source, source.size());
    EXPECT_EQ(result, source);
}

TEST(Resampler, ShrunkCheckerboardBecomesUniformGrey)
{
    // Point sampling would give all black or all white; a filter whose support did not widen
    // would leave stripes.
    for (const int factor : {8, 10, 3}) {
        // Factor 3 is odd, so a 3x3 box average alone would give 4 or 5 whites out of 9, about 113
        // or 142, which is outside 128 ± 3. Only a filter reaching past the box evens this out.
        const QImage result = ResamplePicture(Checkerboard(80 * factor, 60 * factor), QSize(80, 60));
        for (int y = 0; y < result.height(); ++y) {
            for (int x = 0; x < result.width(); ++x) {
                const QRgb p = result.pixel(x, y);
                ASSERT_NEAR(qRed(p), 128, 3) << factor << "x at " << x << "," << y;
                // Equal red, green and blue show that the channels are filtered identically.
                ASSERT_EQ(qRed(p), qGreen(p));
                ASSERT_EQ(qRed(p), qBlue(p));
            }
        }
    }
}

TEST(Resampler, EnlargingIsSmoothAndMonotonic)
{
    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(0, 0, 0));
    source.setPixel(1, 0, qRgb(240, 240, 240));
    // Each of the two source pixels spreads over 32 output columns; row 3 is checked so that the
    // result does not depend on the top or bottom edge.
    const QImage result = ResamplePicture(source, QSize(64, 8));
    int previous = 0;
    for (int x = 0; x < 64; ++x) {
        const int value = qRed(result.pixel(x, 3));
        EXPECT_GE(value, previous) << x;
        // The value may never fall, and no step may exceed 240 / 16 + 1 = 16, so the ramp from 0
        // to 240 must spread over at least 16 columns instead of jumping.
        EXPECT_LE(value - previous, 240 / 16 + 1) << "no jump at " << x;
        previous = value;
    }
    EXPECT_EQ(qRed(result.pixel(0, 0)), 0);
    // The first and last columns keep the source values exactly.
    EXPECT_EQ(qRed(result.pixel(63, 0)), 240);
}

TEST(Resampler, KeepsTheMeanColourOfAPhotograph)
{
    const QImage source = LoadReference(Fixture("bmp24.bmp.ref.png"));
    const TMeanColor original = MeanColor(source);
    // The sizes are smaller, unevenly scaled in each direction, and three times the 161x121
    // source.
    for (const QSize size : {QSize(16, 12), QSize(80, 60), QSize(17, 121), QSize(483, 363)}) {
        const TMeanColor scaled = MeanColor(ResamplePicture(source, size));
        EXPECT_NEAR(scaled.Red, original.Red, 1.5) << size.width() << "x" << size.height();
        EXPECT_NEAR(scaled.Green, original.Green, 1.5) << size.width() << "x" << size.height();
        EXPECT_NEAR(scaled.Blue, original.Blue, 1.5) << size.width() << "x" << size.height();
    }
}

TEST(Resampler, TransparentPixelsDoNotBleedTheirColour)
{
    // Left half fully transparent (red underneath when not premultiplied), right half blue.
    QImage source(40, 20, QImage::Format_ARGB32);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            source.setPixel(x, y, x < 20 ? qRgba(255, 0, 0, 0) : qRgba(0, 0, 255, 255));
        }
    }
    const QImage result = ResamplePicture(source, QSize(7, 3));
    // A straight-alpha source comes back premultiplied. Red at 0 in every column shows that the
    // transparent half adds no colour, even where it is blended with blue.
    EXPECT_EQ(result.format(), QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(qRed(result.pixel(x, 1)), 0) << x;
    }
    EXPECT_GT(qAlpha(result.pixel(6, 1)), 250);
    EXPECT_LT(qAlpha(result.pixel(0, 1)), 5);
}

TEST(Resampler, NullSourceEmptyOrHugeSizeGivesNullImage)
{
    EXPECT_TRUE(ResamplePicture(QImage(), QSize(10, 10)).isNull());
    EXPECT_TRUE(ResamplePicture(Checkerboard(4, 4), QSize(0, 10)).isNull());
    // 40000x10 is only 400,000 pixels and is still refused, so one side alone has a limit; the
    // next line exceeds the limit on the total pixel count.
    EXPECT_TRUE(ResamplePicture(Checkerboard(4, 4), QSize(40000, 10)).isNull());
    EXPECT_TRUE(ResamplePicture(Checkerboard(4, 4), QSize(25000, 25000)).isNull());  // 625 megapixels
}

}  // namespace
