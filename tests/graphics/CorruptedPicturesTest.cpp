// Pictures with bytes overwritten at random places: the loader may decode them (a damaged
// picture can still be a valid one) or refuse them, but never crash, hang, or return a picture
// of another size than the one it reports. The sanitizer build runs these too.

#include "PictureCompare.h"
#include "TestFiles.h"
#include "platform/graphics/PictureLoader.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <random>

using namespace picturecompare;

namespace {

class CorruptedPicturesTest : public testing::TestWithParam<const char*> {};

TEST_P(CorruptedPicturesTest, AreDecodedOrRefusedButNeverCrash)
{
    const QByteArray original = testfiles::ReadFile(Fixture(GetParam()));
    ASSERT_FALSE(original.isEmpty());
    const QString path = testfiles::MakeTempFolder() + "/corrupt." + QFileInfo(GetParam()).suffix();
    std::mt19937 random(20261212);
    int refused = 0;
    constexpr int Variants = 40;
    for (int variant = 0; variant < Variants; ++variant) {
        QByteArray bytes = original;
        // A few bytes anywhere, weighted towards the headers where sizes and counts live.
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i) {
            const qsizetype range = random() % 2 ? std::min<qsizetype>(bytes.size(), 200) : bytes.size();
            bytes[qsizetype(random() % range)] = char(random() % 256);
        }
        testfiles::WriteFile(path, bytes);
        const TPictureResult result = LoadPicture(path, [](QSize) { return QSize(40, 30); });
        if (result) {
            EXPECT_EQ(result.Image.size(), QSize(40, 30)) << "variant " << variant;
            EXPECT_TRUE(result.PictureSize.isValid()) << "variant " << variant;
        } else {
            ++refused;
            EXPECT_TRUE(result.Image.isNull()) << "variant " << variant;
            EXPECT_TRUE(result.Error.startsWith(QFileInfo(path).fileName() + ": ")) << result.Error.toStdString();
        }
    }
    RecordProperty("refused", refused);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CorruptedPicturesTest,
                         testing::Values("bmp8.dib", "rle8.rle", "still.gif", "alpha.png", "lzw.tif", "icon.ico",
                                         "rgb-rle.psd", "cmyk.psd", "indexed.psd", "baseline.jpg",
                                         "progressive.jpeg", "drawing.wmf", "drawing.emf"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

}  // namespace
