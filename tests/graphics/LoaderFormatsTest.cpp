// The loader against pictures written by ImageMagick, cjpeg and Inkscape, each compared with
// the writer's own decoding of the same file.

#include "PictureCompare.h"
#include "TestFiles.h"
#include "platform/graphics/PictureLoader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cctype>

using namespace picturecompare;

namespace {

struct TFormatCase {
    const char* File;
    const char* Reference;  // empty: the file name + ".ref.png" (ImageMagick's decoding)
    int MaxDifference;      // lossless formats: largest channel difference allowed
    double MinPsnr;         // lossy formats: 0 when MaxDifference applies
};

std::ostream& operator<<(std::ostream& out, const TFormatCase& c) { return out << c.File; }

class LoaderFormatsTest : public testing::TestWithParam<TFormatCase> {
protected:
    QImage Reference() const
    {
        const TFormatCase& c = GetParam();
        return LoadReference(Fixture(*c.Reference ? QString::fromLatin1(c.Reference)
                                                  : QString::fromLatin1(c.File) + ".ref.png"));
    }
};

TEST_P(LoaderFormatsTest, DecodesLikeTheWritersOwnReader)
{
    const TFormatCase& c = GetParam();
    const QImage reference = Reference();
    ASSERT_FALSE(reference.isNull());
    const TPictureResult result = LoadPicture(Fixture(c.File));
    ASSERT_TRUE(result) << result.Error.toStdString();
    EXPECT_EQ(result.PictureSize, reference.size());
    EXPECT_TRUE(result.Image.format() == QImage::Format_RGB32
                || result.Image.format() == QImage::Format_ARGB32_Premultiplied);
    if (c.MinPsnr > 0) {
        EXPECT_GE(Psnr(result.Image, reference), c.MinPsnr);
    } else {
        EXPECT_LE(MaxChannelDifference(result.Image, reference), c.MaxDifference);
        EXPECT_GE(MaxChannelDifference(result.Image, reference), 0);
    }
}

TEST_P(LoaderFormatsTest, DeliversExactlyTheTargetSize)
{
    const TFormatCase& c = GetParam();
    QSize seen;
    const TPictureResult result = LoadPicture(Fixture(c.File), [&](QSize picture) {
        seen = picture;
        return QSize(50, 31);
    });
    ASSERT_TRUE(result) << result.Error.toStdString();
    EXPECT_EQ(seen, Reference().size());
    EXPECT_EQ(result.PictureSize, Reference().size());
    EXPECT_EQ(result.Image.size(), QSize(50, 31));
}

const TFormatCase FormatCases[] = {
    {"bmp24.bmp", "", 0, 0},
    {"bmp8.dib", "", 0, 0},
    {"rle8.rle", "", 0, 0},
    {"frames.gif", "", 0, 0},  // the first frame
    {"still.gif", "", 0, 0},
    {"transparent.gif", "", 0, 0},
    {"alpha.png", "", 0, 0},
    {"lzw.tif", "", 0, 0},
    {"deflate.tiff", "", 0, 0},
    {"deep.tif", "", 0, 0},
    // Read by libtiff itself. ImageMagick widens 12 bits to 16 before rounding to 8.
    {"deep12.tif", "", 1, 0},
    {"gray12.tif", "", 1, 0},
    {"alpha12.tif", "", 1, 0},
    {"planar12.tif", "", 1, 0},
    {"cmyk16.tif", "", 1, 0},
    {"tiled12.tif", "", 1, 0},
    {"tiled-planar12.tif", "", 1, 0},
    {"orient6-12.tif", "", 1, 0},
    {"icon.ico", "", 0, 0},
    {"rgb.psd", "", 0, 0},
    {"rgb-rle.psd", "", 0, 0},
    {"gray.psd", "", 0, 0},
    {"gray-rle.psd", "", 0, 0},
    {"cmyk.psd", "", 0, 0},
    {"cmyk-rle.psd", "", 0, 0},
    {"deep.psd", "", 0, 0},
    // 16-bit grey and inks are rounded to 8 bits before they become RGB; ImageMagick rounds after.
    {"gray16.psd", "", 1, 0},
    {"cmyk16.psd", "", 1, 0},
    // ImageMagick's writer stores the merged image unblended, while the format (and its own
    // reader) takes it as blended against white: ImageMagick's unblending of what it stored.
    {"alpha.psd", "alpha.psd.unblended.png", 1, 0},
    // GIMP's documents, against GIMP's own rendering: a saved selection is no transparency;
    // the merged transparency is blended against white, at 8 and 16 bits.
    {"selection.psd", "", 0, 0},
    {"matted.psd", "", 1, 0},
    {"matted-selection.psd", "", 1, 0},
    {"matted16.psd", "", 2, 0},  // GIMP blends at 16 bits, the loader at 8
    {"layers.psd", "", 1, 0},
    {"layers16.psd", "", 1, 0},
    // The reference keeps the quantiser's colours at 16 bits, the document at 8.
    {"indexed.psd", "", 1, 0},
    {"baseline.jpg", "", 0, 40},
    {"progressive.jpeg", "", 0, 40},
    {"gray.jpg", "", 0, 40},
    {"cmyk.jpg", "", 0, 40},
    {"restart.jpg", "", 0, 40},
    {"arithmetic.jpg", "", 0, 40},
    // Every camera orientation, turned upright as ImageMagick turns it.
    {"orient2.jpg", "", 0, 40}, {"orient3.jpg", "", 0, 40}, {"orient4.jpg", "", 0, 40},
    {"orient5.jpg", "", 0, 40}, {"orient6.jpg", "", 0, 40}, {"orient7.jpg", "", 0, 40},
    {"orient8.jpg", "", 0, 40},
    {"orient2.tif", "", 0, 0}, {"orient3.tif", "", 0, 0}, {"orient4.tif", "", 0, 0},
    {"orient5.tif", "", 0, 0}, {"orient6.tif", "", 0, 0}, {"orient7.tif", "", 0, 0},
    {"orient8.tif", "", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, LoaderFormatsTest, testing::ValuesIn(FormatCases),
                         [](const testing::TestParamInfo<TFormatCase>& info) {
                             std::string name = info.param.File;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// A photograph taken upright (orientation 6: stored turned a quarter left) scaled while it is
// decoded: the target is chosen for the upright picture and the result is upright.
TEST(LoaderOrientation, ScalesTheUprightPicture)
{
    const QImage reference = LoadReference(Fixture("orient6.jpg.ref.png"));
    ASSERT_EQ(reference.size(), QSize(121, 161));
    QSize seen;
    const TPictureResult result = LoadPicture(Fixture("orient6.jpg"), [&](QSize picture) {
        seen = picture;
        return QSize(61, 81);
    });
    ASSERT_TRUE(result) << result.Error.toStdString();
    EXPECT_EQ(seen, QSize(121, 161));
    EXPECT_EQ(result.PictureSize, QSize(121, 161));
    ASSERT_EQ(result.Image.size(), QSize(61, 81));
    EXPECT_GE(Psnr(result.Image, reference.scaled(61, 81, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)), 25.0);
}

// No common writer makes RLE4, so this small file is put together here, run by run:
// a 4x2 picture, bottom row first.
QByteArray MakeRle4Bitmap(bool complete)
{
    QByteArray runs;
    runs += QByteArray("\x04\x12", 2);          // bottom row: 4 pixels alternating 1 and 2
    runs += QByteArray("\x00\x00", 2);          // end of row
    runs += QByteArray("\x00\x04\x34\x56", 4);  // top row: 4 literal pixels 3, 4, 5, 6
    runs += QByteArray("\x00\x00\x00\x01", 4);  // end of row, end of picture
    if (!complete) {
        runs.chop(8);
    }
    QByteArray palette;
    for (int i = 0; i < 16; ++i) {
        palette += char(i * 8);      // blue
        palette += char(255 - i * 16);  // green
        palette += char(i * 16);     // red
        palette += char(0);
    }
    const auto le32 = [](quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; };
    const auto le16 = [](quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; };
    const quint32 offset = 14 + 40 + quint32(palette.size());
    QByteArray file = "BM" + le32(offset + quint32(runs.size())) + le32(0) + le32(offset);
    file += le32(40) + le32(4) + le32(2) + le16(1) + le16(4) + le32(2) + le32(quint32(runs.size()));
    file += le32(2835) + le32(2835) + le32(16) + le32(0);
    return file + palette + runs;
}

QRgb PaletteColor(int i) { return qRgb(i * 16, 255 - i * 16, i * 8); }

TEST(LoaderBmpRle4, DecodesEncodedAndLiteralRuns)
{
    const QString path = testfiles::MakeTempFolder() + "/runs.bmp";
    testfiles::WriteFile(path, MakeRle4Bitmap(true));
    const TPictureResult result = LoadPicture(path);
    ASSERT_TRUE(result) << result.Error.toStdString();
    ASSERT_EQ(result.Image.size(), QSize(4, 2));
    const int top[] = {3, 4, 5, 6}, bottom[] = {1, 2, 1, 2};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(result.Image.pixel(x, 0), PaletteColor(top[x])) << x;
        EXPECT_EQ(result.Image.pixel(x, 1), PaletteColor(bottom[x])) << x;
    }
}

TEST(LoaderBmpRle4, RefusesARunStreamThatStopsEarly)
{
    const QString path = testfiles::MakeTempFolder() + "/runs.rle";
    testfiles::WriteFile(path, MakeRle4Bitmap(false));
    const TPictureResult result = LoadPicture(path);
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.Image.isNull());
    EXPECT_TRUE(result.Error.startsWith("runs.rle: ")) << result.Error.toStdString();
}

// Inkscape drew the same drawing as PNG; the metafile's colours must be the drawing's, at the
// size the file declares (200x150 at 96 dpi, give or take the writer's rounding).
class LoaderMetafileTest : public testing::TestWithParam<const char*> {};

TEST_P(LoaderMetafileTest, DrawsTheDrawingAtItsDeclaredSize)
{
    const TPictureResult result = LoadPicture(Fixture(GetParam()));
    ASSERT_TRUE(result) << result.Error.toStdString();
    EXPECT_NEAR(result.Image.width(), 200, 1);
    EXPECT_NEAR(result.Image.height(), 150, 1);
    struct TProbe { int X, Y; QRgb Color; };
    const TProbe probes[] = {
        {40, 30, qRgb(0xd0, 0x20, 0x20)},   // red rectangle
        {140, 50, qRgb(0x20, 0x40, 0xc0)},  // blue ellipse
        {100, 130, qRgb(0x20, 0xa0, 0x40)}, // green triangle
        {5, 100, qRgb(0xff, 0xff, 0xff)},   // white paper
    };
    for (const TProbe& p : probes) {
        const QRgb seen = result.Image.pixel(p.X, p.Y);
        EXPECT_NEAR(qRed(seen), qRed(p.Color), 2) << p.X << "," << p.Y;
        EXPECT_NEAR(qGreen(seen), qGreen(p.Color), 2) << p.X << "," << p.Y;
        EXPECT_NEAR(qBlue(seen), qBlue(p.Color), 2) << p.X << "," << p.Y;
    }
    const QImage reference = LoadReference(Fixture("drawing.png"));
    EXPECT_GE(Psnr(result.Image.scaled(reference.size()), reference), 18.0);
}

// Edges are drawn antialiased: along the outlines of the three shapes (about 900 pixels
// long) lie pixels of neither the shape's colour nor the paper's.
TEST_P(LoaderMetafileTest, DrawsSmoothEdges)
{
    const TPictureResult result = LoadPicture(Fixture(GetParam()));
    ASSERT_TRUE(result) << result.Error.toStdString();
    const QRgb flat[] = {qRgb(0xff, 0xff, 0xff), qRgb(0xd0, 0x20, 0x20), qRgb(0x20, 0x40, 0xc0), qRgb(0x20, 0xa0, 0x40)};
    int blended = 0;
    for (int y = 0; y < result.Image.height(); ++y) {
        for (int x = 0; x < result.Image.width(); ++x) {
            const QRgb seen = result.Image.pixel(x, y);
            const auto near = [&](QRgb c) {
                return std::abs(qRed(seen) - qRed(c)) <= 8 && std::abs(qGreen(seen) - qGreen(c)) <= 8
                       && std::abs(qBlue(seen) - qBlue(c)) <= 8;
            };
            blended += std::none_of(std::begin(flat), std::end(flat), near);
        }
    }
    EXPECT_GT(blended, 300);
    EXPECT_LT(blended, 3000);  // edges only, not a blurred picture
}

INSTANTIATE_TEST_SUITE_P(Inkscape, LoaderMetafileTest, testing::Values("drawing.wmf", "drawing.emf"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(std::string(info.param).size() - 3);
                         });

TEST(LoaderExtensions, ChoosesTheDecoderByExtensionInAnyCase)
{
    const QString folder = testfiles::MakeTempFolder();
    const QString upper = folder + "/PHOTO.JPEG";
    QFile::copy(Fixture("baseline.jpg"), upper);
    const TPictureResult result = LoadPicture(upper);
    EXPECT_TRUE(result) << result.Error.toStdString();
    EXPECT_TRUE(IsLoadablePicture("a.Psd"));
    EXPECT_TRUE(IsLoadablePicture("dir.x/b.wmf"));
    EXPECT_FALSE(IsLoadablePicture("a.txt"));
    EXPECT_FALSE(IsLoadablePicture("jpg"));
}

}  // namespace
