// Photoshop documents saved without a merged image of their own: GIMP's layered documents
// with their merged image made the white placeholder that such documents carry. The loader
// composites the layers; GIMP's own rendering of the layers is the reference.

#include "PictureCompare.h"
#include "PsdPlaceholder.h"
#include "TestFiles.h"
#include "platform/graphics/PictureLoader.h"

#include <gtest/gtest.h>

using namespace picturecompare;

namespace {

struct TLayeredCase {
    const char* File;
    int MaxDifference;  // GIMP composites in floating point, the loader rounds after each of the 14 layers
};

std::ostream& operator<<(std::ostream& out, const TLayeredCase& c) { return out << c.File; }

class PsdLayersTest : public testing::TestWithParam<TLayeredCase> {
protected:
    // Writes the document as saved without compatibility, after `change`, and loads it.
    TPictureResult LoadWithoutMergedImage(const std::function<void(QByteArray&)>& change = {}) const
    {
        QByteArray bytes = WithPlaceholderMergedImage(testfiles::ReadFile(Fixture(GetParam().File)));
        if (change) {
            change(bytes);
        }
        const QString path = testfiles::MakeTempFolder() + "/" + GetParam().File;
        testfiles::WriteFile(path, bytes);
        return LoadPicture(path);
    }
};

TEST_P(PsdLayersTest, CompositesTheLayersWhenTheMergedImageIsAPlaceholder)
{
    const TLayeredCase& c = GetParam();
    const QImage reference = LoadReference(Fixture(QString(c.File) + ".ref.png"));
    ASSERT_FALSE(reference.isNull());
    const TPictureResult result = LoadWithoutMergedImage();
    ASSERT_TRUE(result) << result.Error.toStdString();
    EXPECT_EQ(result.PictureSize, reference.size());
    EXPECT_EQ(result.Image.format(), QImage::Format_RGB32);  // the background layer covers it all
    EXPECT_LE(MaxChannelDifference(result.Image, reference), c.MaxDifference);
    EXPECT_GE(Psnr(result.Image, reference), 50.0);
}

TEST_P(PsdLayersTest, ClipsALayerToTheCoverageOfTheOneBelow)
{
    // "lighten" is clipped to "darken", an ellipse it does not overlap: it vanishes, as in
    // GIMP's rendering without it.
    const QImage reference = LoadReference(Fixture(QString(GetParam().File) + ".unlit.png"));
    ASSERT_FALSE(reference.isNull());
    const TPictureResult result = LoadWithoutMergedImage([](QByteArray& bytes) {
        const qsizetype record = bytes.indexOf("8BIMlite");
        ASSERT_GT(record, 0);
        bytes[record + 9] = 1;  // after the blend mode and the opacity
    });
    ASSERT_TRUE(result) << result.Error.toStdString();
    EXPECT_LE(MaxChannelDifference(result.Image, reference), GetParam().MaxDifference);
}

TEST_P(PsdLayersTest, KeepsARealMergedImage)
{
    // The same document, told that its merged image is real: that image is shown, not the layers.
    const TPictureResult result = LoadWithoutMergedImage([](QByteArray& bytes) {
        const qsizetype resource = bytes.indexOf(PsdVersionResource(false));
        ASSERT_GT(resource, 0);
        bytes[resource + 16] = 1;
    });
    ASSERT_TRUE(result) << result.Error.toStdString();
    const TMeanColor mean = MeanColor(result.Image);
    EXPECT_EQ(mean.Red + mean.Green + mean.Blue, 3 * 255.0);
}

const TLayeredCase LayeredCases[] = {
    {"layers.psd", 2},
    {"layers16.psd", 2},
};

INSTANTIATE_TEST_SUITE_P(Gimp, PsdLayersTest, testing::ValuesIn(LayeredCases),
                         [](const testing::TestParamInfo<TLayeredCase>& info) {
                             return std::string(info.param.File).substr(0, std::string(info.param.File).find('.'));
                         });

// ImageMagick's documents of one layer, its channels compressed with zip: the layer alone,
// as ImageMagick reads it.
class PsdZipLayerTest : public testing::TestWithParam<const char*> {};

TEST_P(PsdZipLayerTest, InflatesTheLayer)
{
    const QString file = GetParam();
    const QImage reference = LoadReference(Fixture(file + ".layer.png"));
    ASSERT_FALSE(reference.isNull());
    const QString path = testfiles::MakeTempFolder() + "/" + file;
    testfiles::WriteFile(path, WithPlaceholderMergedImage(testfiles::ReadFile(Fixture(file))));
    const TPictureResult result = LoadPicture(path);
    ASSERT_TRUE(result) << result.Error.toStdString();
    EXPECT_EQ(result.Image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_LE(MaxChannelDifference(result.Image, reference), 1);
}

TEST_P(PsdZipLayerTest, InflatesTheLayerStoredWithPrediction)
{
    const QString file = GetParam();
    const QImage reference = LoadReference(Fixture(file + ".layer.png"));
    const QString path = testfiles::MakeTempFolder() + "/" + file;
    const QByteArray predicted = WithPredictedZipLayers(WithPlaceholderMergedImage(testfiles::ReadFile(Fixture(file))));
    ASSERT_TRUE(predicted.contains(QByteArray("\x00\x03\x78", 3)));  // compression 3, then a zlib stream
    testfiles::WriteFile(path, predicted);
    const TPictureResult result = LoadPicture(path);
    ASSERT_TRUE(result) << result.Error.toStdString();
    EXPECT_LE(MaxChannelDifference(result.Image, reference), 1);
}

INSTANTIATE_TEST_SUITE_P(ImageMagick, PsdZipLayerTest, testing::Values("zip8.psd", "zip16.psd"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, std::string(info.param).find('.'));
                         });

}  // namespace
