// Vector movies written by the FreeHEP SWF writer: rendered frames compared with the
// picture Java2D draws of the same drawing, and the tag listing compared with yaswfp's.
#include "ImageCompare.h"
#include "platform/flash/SwfFrameImage.h"
#include "platform/flash/SwfMovieReader.h"
#include "platform/flash/SwfRenderer.h"

#include "ProcessRun.h"
#include "SwfFixtures.h"
#include "TestFiles.h"

#include <QImage>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using testimages::Psnr;

// Loads the file with swf::LoadMovie and, if `tags` is given, has it fill in the tag listing. A
// failure is only an expectation, reported with the reader's error text, so it returns null and
// callers must ASSERT on the result. On success the movie is moved into a shared pointer to const,
// the form swf::Player takes.
std::shared_ptr<const swf::Movie> Load(const QString& path, std::vector<swf::TagInfo>* tags = nullptr)
{
    QString error;
    auto movie = swf::LoadMovie(path, &error, tags);
    EXPECT_TRUE(movie) << error.toStdString();
    return movie ? std::make_shared<const swf::Movie>(std::move(*movie)) : nullptr;
}

TEST(FreeHepMovie, RendersLikeJava2D)
{
    const QString folder = testfiles::MakeTempFolder();
    const struct {
        const char* name;
        int width, height, shapes;
        bool text;
        int scale;
    } cases[] = {
        {"shapes gradient strokes", 320, 240, 0, false, 1},
        {"with text and small shapes", 320, 240, 60, true, 1},
        {"rendered at twice the size", 200, 150, 20, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Spaces in the case name become hyphens to give the fixture's file names. The Java2D
        // picture is drawn at `scale` times the size, which is why the image below is sized the
        // same way.
        const auto drawing = swffixtures::MakeFreeHepSwf(folder, QString(c.name).replace(' ', '-'), c.width, c.height,
                                                         c.shapes, c.text, c.scale);
        const auto movie = Load(drawing.swf);
        ASSERT_TRUE(movie);
        // Drawn three times by one renderer: directly, while its shape images are made,
        // and from them.
        swf::Player player(movie);
        swf::Renderer renderer;
        const QImage expected(drawing.png);
        std::vector<QImage> frames;
        for (int pass = 0; pass < 3; ++pass) {
            QImage image(QSize(c.width, c.height) * c.scale, QImage::Format_ARGB32_Premultiplied);
            // The movie's background is filled in first, so the untouched parts of the stage can
            // be compared with the reference PNG.
            image.fill(player.Background());
            QPainter painter(&image);
            renderer.Render(painter, player, QRectF(image.rect()));
            // The painter is ended before the image is measured and copied, so all of its drawing
            // is in the image.
            painter.end();
            // 30 dB against Java2D leaves room for differences in antialiasing. The 40 dB check
            // below, between the last pass and the first, requires drawing from the made shape
            // images to look almost exactly like drawing directly.
            EXPECT_GT(Psnr(image, expected), 30.0) << "pass " << pass;
            frames.push_back(image);
        }
        EXPECT_GT(Psnr(frames[2], frames[0]), 40.0);
    }
}

TEST(FreeHepMovie, PlaysCompressedFilesWhoseLengthIsOffByOne)
{
    const auto drawing = swffixtures::MakeFreeHepSwf(testfiles::MakeTempFolder(), "length", 100, 80, 5, false);
    const QByteArray file = testfiles::ReadFile(drawing.swf);
    ASSERT_EQ(file.left(3), "CWS");
    // Inflate with zlib itself to learn the real length.
    QByteArray body(1 << 20, '\0');
    uLongf size = static_cast<uLongf>(body.size());
    // The zlib stream starts after the 8-byte header: three signature bytes, a version byte and a
    // 4-byte little-endian length.
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(body.data()), &size,
                         reinterpret_cast<const Bytef*>(file.constData() + 8), static_cast<uLong>(file.size() - 8)),
              Z_OK);
    // The declared length counts the whole uncompressed file, header included, so it is compared
    // with the inflated size plus 8.
    const quint32 declared = qFromLittleEndian<quint32>(file.constData() + 4);
    EXPECT_NE(declared, size + 8);  // the writer's known quirk, which the reader must accept
    const auto movie = Load(drawing.swf);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->FrameCount(), 1);
    EXPECT_GT(movie->characters.size(), 5u);
}

TEST(FreeHepMovie, TagListingMatchesYaswfp)
{
    // yaswfp refuses the off-by-one compressed file, so both read the stored form, made
    // by Python's zlib.
    const QString folder = testfiles::MakeTempFolder();
    const auto drawing = swffixtures::MakeFreeHepSwf(folder, "tags", 160, 120, 10, true);
    const QString stored = folder + "/stored.swf";
    // The script inflates the body and writes an FWS copy with the correct length. It then prints
    // yaswfp's tag names for that copy, one per line.
    const auto python = testprocess::RunProgram(
        "/usr/bin/python3", {"-c",
                             "import sys, zlib, struct\n"
                             "d = open(sys.argv[1], 'rb').read()\n"
                             "body = zlib.decompress(d[8:])\n"
                             "open(sys.argv[2], 'wb').write(b'FWS' + d[3:4] + struct.pack('<I', len(body) + 8) + body)\n"
                             "from yaswfp import swfparser\n"
                             "for t in swfparser.parsefile(sys.argv[2]).tags: print(t.name)\n",
                             drawing.swf, stored});
    ASSERT_EQ(python.exitCode, 0) << python.ErrText();
    const QStringList theirs = QString::fromUtf8(python.out).split('\n', Qt::SkipEmptyParts);

    // The compressed original and the stored copy must both give exactly yaswfp's listing.
    for (const QString& path : {drawing.swf, stored}) {
        SCOPED_TRACE(path.toStdString());
        std::vector<swf::TagInfo> tags;
        ASSERT_TRUE(Load(path, &tags));
        QStringList ours;
        for (const auto& tag : tags)
            if (tag.code != 0)
                ours << swf::TagName(tag.code);
        EXPECT_EQ(ours, theirs);
    }
    // Requiring more than ten DefineShape4 tags keeps the comparison from passing on a near-empty
    // listing.
    EXPECT_GT(theirs.count("DefineShape4"), 10);
}

}  // namespace
