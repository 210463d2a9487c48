// Composition of one picture frame from real files and a real media archive: fitting, cutting,
// random position, tiling, stored JPEGs, and the failures that must not produce a frame.

#include "saver/show/PicturePreparation.h"

#include "TestFiles.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

const QSize Screen(1024, 768);
const QRgb BackgroundColour = qRgb(10, 20, 30);

QImage Background()
{
    QImage background(Screen, QImage::Format_RGB32);
    background.fill(BackgroundColour);
    return background;
}

QImage Solid(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray JpegBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 95));
    return bytes;
}

TPictureJob ExternalJob(const QString& path)
{
    TPictureJob job;
    job.Background = Background();
    job.Item.Kind = ItemKindPicture;
    job.Item.Offset = OffsetExternalFile;
    job.Item.FileName = path.toLocal8Bit();
    return job;
}

bool Near(QRgb a, QRgb b, int tolerance = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

// A 100x50 picture fitted to 1024x768 becomes 1024x512 at y 128, over the background.
TEST(PicturePreparation, FittedPictureIsCentred)
{
    const QString path = testfiles::MakeTempFolder() + "/small.png";
    ASSERT_TRUE(Solid({100, 50}, qRgb(255, 0, 0)).save(path));
    TPictureJob job = ExternalJob(path);
    job.EnlargeFit = true;
    const TPreparedPicture prepared = PreparePicture(job);
    ASSERT_TRUE(prepared) << prepared.Error.toStdString();
    const QImage& frame = prepared.Frame;
    EXPECT_EQ(frame.size(), Screen);
    EXPECT_EQ(frame.pixel(512, 127), BackgroundColour);
    EXPECT_EQ(frame.pixel(0, 128), qRgb(255, 0, 0));
    EXPECT_EQ(frame.pixel(1023, 639), qRgb(255, 0, 0));
    EXPECT_EQ(frame.pixel(512, 640), BackgroundColour);

    // Without fitting it keeps its size and sits in the middle.
    job.EnlargeFit = false;
    const QImage plain = PreparePicture(job).Frame;
    EXPECT_EQ(plain.pixel(462, 359), qRgb(255, 0, 0));
    EXPECT_EQ(plain.pixel(561, 408), qRgb(255, 0, 0));
    EXPECT_EQ(plain.pixel(461, 359), BackgroundColour);
    EXPECT_EQ(plain.pixel(562, 408), BackgroundColour);
}

// A 2000-pixel-wide picture, left half green and right half blue: centred, column 0 of the
// screen shows its column 488 and the halves meet in the screen's middle; with random position
// it is placed at x 0.
TEST(PicturePreparation, WidePictureIsCutEquallyOrPlacedAtZero)
{
    QImage wide = Solid({2000, 100}, qRgb(0, 0, 255));
    QPainter(&wide).fillRect(0, 0, 1000, 100, QColor(0, 255, 0));
    wide.setPixel(488, 50, qRgb(255, 255, 255));
    const QString path = testfiles::MakeTempFolder() + "/wide.png";
    ASSERT_TRUE(wide.save(path));

    TPictureJob job = ExternalJob(path);
    const QImage centred = PreparePicture(job).Frame;
    EXPECT_EQ(centred.pixel(0, 384), qRgb(255, 255, 255));
    EXPECT_EQ(centred.pixel(511, 384), qRgb(0, 255, 0));
    EXPECT_EQ(centred.pixel(512, 384), qRgb(0, 0, 255));
    EXPECT_EQ(centred.pixel(5, 333), BackgroundColour);

    job.RandomPosition = true;
    const QImage placed = PreparePicture(job).Frame;
    // Every row of the picture is within the screen; x is 0, so column 999 is still green.
    int pictureTop = -1;
    for (int y = 0; y < Screen.height() && pictureTop < 0; ++y)
        if (placed.pixel(0, y) != BackgroundColour)
            pictureTop = y;
    ASSERT_GE(pictureTop, 0);
    EXPECT_LE(pictureTop, Screen.height() - 100 - 1);
    EXPECT_EQ(placed.pixel(999, pictureTop), qRgb(0, 255, 0));
    EXPECT_EQ(placed.pixel(1000 - 1, pictureTop + 99), qRgb(0, 255, 0));
}

// A 300x200 picture tiles the frame from the top-left corner and hides the background.
TEST(PicturePreparation, TileCoversTheFrame)
{
    QImage tile = Solid({300, 200}, qRgb(255, 255, 0));
    QPainter(&tile).fillRect(0, 0, 10, 10, QColor(0, 0, 255));
    const QString path = testfiles::MakeTempFolder() + "/tile.png";
    ASSERT_TRUE(tile.save(path));
    TPictureJob job = ExternalJob(path);
    job.Tile = true;
    job.RandomPosition = true;  // does not apply to tiles
    const QImage frame = PreparePicture(job).Frame;
    const struct {
        int x, y;
        QRgb expected;
    } points[] = {{0, 0, qRgb(0, 0, 255)},     {300, 0, qRgb(0, 0, 255)},   {600, 200, qRgb(0, 0, 255)},
                  {900, 600, qRgb(0, 0, 255)}, {299, 199, qRgb(255, 255, 0)}, {310, 210, qRgb(255, 255, 0)},
                  {1023, 767, qRgb(255, 255, 0)}};
    for (const auto& p : points)
        EXPECT_EQ(frame.pixel(p.x, p.y), p.expected) << p.x << "," << p.y;
}

// A missing external file gives a black frame for the normal display time.
TEST(PicturePreparation, MissingFileGivesBlackFrame)
{
    for (const bool fit : {false, true}) {
        TPictureJob job = ExternalJob(testfiles::MakeTempFolder() + "/gone.jpg");
        job.EnlargeFit = fit;
        const TPreparedPicture prepared = PreparePicture(job);
        ASSERT_TRUE(prepared) << prepared.Error.toStdString();
        EXPECT_EQ(prepared.Frame.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(prepared.Frame.pixel(1023, 767), qRgb(0, 0, 0));
    }
    // An empty name (a failed download) too.
    const TPreparedPicture empty = PreparePicture(ExternalJob(QString()));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.Frame.pixel(500, 500), qRgb(0, 0, 0));
}

// Stored pictures are JPEGs read from their range of the archive; a Size of 0 reads the whole
// archive.
TEST(PicturePreparation, StoredJpegFromTheArchive)
{
    const QString folder = testfiles::MakeTempFolder();
    const QByteArray jpeg = JpegBytes(Solid({64, 48}, qRgb(200, 40, 40)));
    const QByteArray padding(1000, 'x');
    testfiles::WriteFile(folder + "/media.mda", padding + jpeg + padding);
    testfiles::WriteFile(folder + "/whole.mda", jpeg);

    const struct {
        const char* name;
        QString archive;
        std::int32_t offset, size;
    } cases[] = {
        {"a range in the middle", folder + "/media.mda", 1000, std::int32_t(jpeg.size())},
        {"size 0 is the whole archive", folder + "/whole.mda", 0, 0},
    };
    for (const auto& c : cases) {
        TPictureJob job;
        job.Background = Background();
        job.Item.Kind = ItemKindPicture;
        job.Item.FileName = "stored.jpg";
        job.Item.Offset = c.offset;
        job.Item.Size = c.size;
        job.MediaFileName = c.archive;
        job.EnlargeFit = true;
        const TPreparedPicture prepared = PreparePicture(job);
        ASSERT_TRUE(prepared) << c.name << ": " << prepared.Error.toStdString();
        EXPECT_TRUE(Near(prepared.Frame.pixel(512, 384), qRgb(200, 40, 40))) << c.name;
        EXPECT_TRUE(Near(prepared.Frame.pixel(5, 5), qRgb(200, 40, 40))) << c.name << ": 64x48 fits the whole screen";
    }
}

TEST(PicturePreparation, FailuresGiveNoFrame)
{
    const QString folder = testfiles::MakeTempFolder();
    const QByteArray jpeg = JpegBytes(Solid({32, 32}, qRgb(0, 0, 0)));
    testfiles::WriteFile(folder + "/media.mda", QByteArray(500, 'z') + jpeg);
    testfiles::WriteFile(folder + "/broken.jpg", "not a picture");
    testfiles::WriteFile(folder + "/cut.jpg", jpeg.left(jpeg.size() / 2));

    const struct {
        const char* name;
        std::int32_t offset, size;
        QByteArray fileName;
        QString archive;
    } cases[] = {
        {"archive bytes that are not a JPEG", 0, 500, "a.jpg", folder + "/media.mda"},
        {"a range beyond the archive", 400, 100000, "a.jpg", folder + "/media.mda"},
        {"a missing archive", 0, 10, "a.jpg", folder + "/none.mda"},
        {"an external file that does not decode", OffsetExternalFile, 0, (folder + "/broken.jpg").toLocal8Bit(), {}},
        {"a cut JPEG", OffsetExternalFile, 0, (folder + "/cut.jpg").toLocal8Bit(), {}},
        {"a program-folder name with a separator", OffsetProgramFolder, 0, "../broken.jpg", {}},
    };
    for (const auto& c : cases) {
        TPictureJob job;
        job.Background = Background();
        job.Item.Kind = ItemKindPicture;
        job.Item.Offset = c.offset;
        job.Item.Size = c.size;
        job.Item.FileName = c.fileName;
        job.MediaFileName = c.archive;
        job.AppDir = folder + "/app";
        const TPreparedPicture prepared = PreparePicture(job);
        EXPECT_FALSE(prepared) << c.name;
        EXPECT_FALSE(prepared.Error.isEmpty()) << c.name;
    }
}

// A picture item with Offset -2 is a file of the program folder.
TEST(PicturePreparation, ProgramFolderPicture)
{
    const QString folder = testfiles::MakeTempFolder();
    ASSERT_TRUE(Solid({20, 20}, qRgb(0, 128, 255)).save(folder + "/logo.png"));
    TPictureJob job;
    job.Background = Background();
    job.Item.Kind = ItemKindPicture;
    job.Item.Offset = OffsetProgramFolder;
    job.Item.FileName = "logo.png";
    job.AppDir = folder;
    const TPreparedPicture prepared = PreparePicture(job);
    ASSERT_TRUE(prepared) << prepared.Error.toStdString();
    EXPECT_EQ(prepared.Frame.pixel(512, 384), qRgb(0, 128, 255));
    EXPECT_EQ(prepared.Frame.pixel(100, 100), BackgroundColour);
}
