// JPEG decoding from memory and at reduced DCT scales.

#include "PictureCompare.h"
#include "TestFiles.h"
#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/Resampler.h"

#include <gtest/gtest.h>

using namespace picturecompare;

namespace {

TEST(JpegScale, PicksTheSmallestScaleThatCoversTheTarget)
{
    struct TCase { QSize Picture, Target; int Numerator; };
    const TCase cases[] = {
        {{6000, 4000}, {1620, 1080}, 3},  // 2250x1500: 2/8 would give 1500x1000
        {{6000, 4000}, {750, 500}, 1},    // exactly 1/8
        {{6000, 4000}, {751, 500}, 2},    // one pixel more than 1/8 gives
        {{1920, 1080}, {1920, 1080}, 8},  // same size: full decode
        {{100, 50}, {1024, 512}, 8},      // enlarging: full decode, then resample
        {{9, 9}, {2, 2}, 1},              // libjpeg rounds up: 1/8 of 9 is 2
        {{9, 9}, {3, 3}, 2},
        {{4000, 6000}, {720, 1080}, 2},   // portrait
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(JpegScaleNumerator(c.Picture, c.Target), c.Numerator)
            << c.Picture.width() << "x" << c.Picture.height() << " to " << c.Target.width() << "x"
            << c.Target.height();
    }
}

TEST(JpegDecoder, DecodesFromMemoryLikeFromAFile)
{
    const QByteArray bytes = testfiles::ReadFile(Fixture("progressive.jpeg"));
    const TPictureResult result = DecodeJpeg(bytes);
    ASSERT_TRUE(result) << result.Error.toStdString();
    EXPECT_EQ(result.Image.format(), QImage::Format_RGB32);
    EXPECT_GE(Psnr(result.Image, LoadReference(Fixture("progressive.jpeg.ref.png"))), 40.0);
}

TEST(JpegDecoder, ScaledDecodeMatchesAFullDecodeResampled)
{
    const QByteArray bytes = testfiles::ReadFile(Fixture("large.jpg"));
    const TPictureResult full = DecodeJpeg(bytes);
    ASSERT_TRUE(full) << full.Error.toStdString();
    ASSERT_EQ(full.Image.size(), QSize(1610, 1210));
    for (const QSize target : {QSize(201, 151), QSize(400, 300), QSize(805, 605), QSize(1000, 200)}) {
        const TPictureResult scaled = DecodeJpeg(bytes, [&](QSize) { return target; });
        ASSERT_TRUE(scaled) << scaled.Error.toStdString();
        EXPECT_EQ(scaled.PictureSize, QSize(1610, 1210));
        EXPECT_EQ(scaled.Image.size(), target);
        EXPECT_GE(Psnr(scaled.Image, ResamplePicture(full.Image, target)), 35.0) << target.width();
    }
}

TEST(JpegDecoder, DecodesAtTheDctScaleNotAtFullSize)
{
    // A target of exactly M/8 of the picture is delivered straight from libjpeg's scaled
    // decoding, so it equals djpeg -scale M/8 bit for bit; a full decode resampled would not.
    const QByteArray bytes = testfiles::ReadFile(Fixture("large.jpg"));
    for (const char* name : {"large-1of8.ppm", "large-3of8.ppm"}) {
        const QImage expected = QImage(Fixture(name), "PPM").convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull()) << name;
        const TPictureResult scaled = DecodeJpeg(bytes, [&](QSize) { return expected.size(); });
        ASSERT_TRUE(scaled) << scaled.Error.toStdString();
        EXPECT_EQ(scaled.Image, expected) << name;
    }
}

TEST(JpegDecoder, DamagedBytesGiveLibjpegsMessageUnderTheGivenName)
{
    QByteArray bytes = testfiles::ReadFile(Fixture("baseline.jpg"));
    const TPictureResult notJpeg = DecodeJpeg(QByteArray("GIF89a........"));
    EXPECT_FALSE(notJpeg);
    EXPECT_TRUE(notJpeg.Error.startsWith("JPEG data: Not a JPEG file")) << notJpeg.Error.toStdString();

    const TPictureResult truncated = DecodeJpeg(bytes.left(bytes.size() / 3), {}, "item 7");
    EXPECT_FALSE(truncated);
    EXPECT_TRUE(truncated.Image.isNull());
    EXPECT_TRUE(truncated.Error.startsWith("item 7: ")) << truncated.Error.toStdString();

    // A second start-of-image marker inside the entropy-coded data.
    bytes.insert(bytes.size() / 2, "\xff\xd8\xff\xd8");
    const TPictureResult corrupt = DecodeJpeg(bytes);
    EXPECT_FALSE(corrupt);
    EXPECT_TRUE(corrupt.Image.isNull());

    EXPECT_FALSE(DecodeJpeg(QByteArrayView()));
}

}  // namespace
