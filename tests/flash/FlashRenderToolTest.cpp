// flashrender on movies made by ffmpeg: frames compared with the frames ffmpeg writes as
// PNG, the tag listing compared with python3-yaswfp's, and the command line's errors.
#include "ImageCompare.h"
#include "ProcessRun.h"
#include "SwfFixtures.h"
#include "TestFiles.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using testimages::Psnr;

// These set the movie that ffmpeg is asked to make, and they are also the values the tool's output
// is checked against.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kRate = 10;
constexpr int kFrames = 5;

using testprocess::RunProgram;
using ProgramRun = testprocess::ProcessResult;

// The result carries the exit code and the captured standard output and standard error.
ProgramRun FlashRender(const QStringList& arguments)
{
    return RunProgram(testfiles::BuiltProgram("tools/flashrender/flashrender"), arguments);
}

// The movie is made once for the whole suite. Every test reads it and writes into the same
// temporary folder, so a file name used by two tests is simply written again.
class FlashRenderTool : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder and movie path are created in SetUpTestSuite and deleted in
        // TearDownTestSuite.
        s_folder = new QString(testfiles::MakeTempFolder());
        s_movie = new QString(swffixtures::MakeFfmpegSwf(*s_folder, "testsrc.swf", kWidth, kHeight, kRate, kFrames));
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        delete s_movie;
    }
    static QString* s_folder;
    static QString* s_movie;
};
QString* FlashRenderTool::s_folder = nullptr;
QString* FlashRenderTool::s_movie = nullptr;

TEST_F(FlashRenderTool, FramesMatchFfmpegsOwnPictures)
{
    const QByteArray stored = testfiles::ReadFile(*s_movie);
    // All frames are checked on the uncompressed movie. The zlib and LZMA variants render one
    // frame each, so decompression is covered without rendering everything again.
    const struct {
        const char* name;
        QByteArray file;
        std::vector<int> frames;
    } cases[] = {
        {"stored", stored, {0, 1, 2, 3, 4}},
        {"zlib", swffixtures::CompressZlib(stored), {3}},
        {"lzma", swffixtures::CompressLzma(stored), {4}},
    };
    for (const auto& c : cases) {
        const QString movie = *s_folder + "/" + c.name + ".swf";
        testfiles::WriteFile(movie, c.file);
        for (int frame : c.frames) {
            SCOPED_TRACE(std::string(c.name) + " frame " + std::to_string(frame));
            // Each render gets its own name, for example "zlib-3.png", so no earlier picture is
            // read by mistake.
            const QString rendered = *s_folder + QStringLiteral("/%1-%2.png").arg(c.name).arg(frame);
            const ProgramRun run = FlashRender({movie, "--frame", QString::number(frame), "--out", rendered});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            const QImage expected(swffixtures::MakeFfmpegPng(*s_folder, QStringLiteral("ref-%1.png").arg(frame),
                                                             kWidth, kHeight, kRate, frame));
            // A PSNR above 30 dB against ffmpeg's picture of the same frame counts as a match.
            const double psnr = Psnr(QImage(rendered), expected);
            EXPECT_GT(psnr, 30.0);
            // A neighbouring frame differs (the test pattern's counter and moving parts),
            // so the comparison tells frames apart.
            if (frame > 0) {
                // The picture of frame - 1 is stored under the current frame's number, so
                // prev-3.png holds frame 2.
                const QImage previous(swffixtures::MakeFfmpegPng(*s_folder, QStringLiteral("prev-%1.png").arg(frame),
                                                                 kWidth, kHeight, kRate, frame - 1));
                // The render must be closer to its own frame than to the one before, or a render
                // stuck on the wrong frame could still pass.
                EXPECT_LT(Psnr(QImage(rendered), previous), psnr);
            }
        }
    }
}

TEST_F(FlashRenderTool, FitsTheStageIntoOtherSizesKeepingItsShape)
{
    const QString rendered = *s_folder + "/wide.png";
    // To fit a 320x240 stage into 640x240 the scale must be min(2, 1) = 1. That leaves the stage
    // centred at x 160 to 479 with a 160-pixel bar on each side.
    const ProgramRun run = FlashRender({*s_movie, "--frame", "0", "--size", "640x240", "--out", rendered});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage image(rendered);
    ASSERT_EQ(image.size(), QSize(640, 240));
    // ffmpeg's movie sets no background colour: the bars beside the stage are white.
    EXPECT_EQ(image.pixel(50, 120), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(590, 120), qRgb(255, 255, 255));
    // This crop is the centred stage at its own size.
    const QImage expected(swffixtures::MakeFfmpegPng(*s_folder, "ref-0.png", kWidth, kHeight, kRate, 0));
    EXPECT_GT(Psnr(image.copy(160, 0, 320, 240), expected), 30.0);
}

TEST_F(FlashRenderTool, InfoListsTheTagsAsYaswfpDoes)
{
    const ProgramRun run = FlashRender({*s_movie, "--info"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject info = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(info["signature"].toString(), "FWS");
    EXPECT_EQ(info["width"].toInt(), kWidth);
    EXPECT_EQ(info["height"].toInt(), kHeight);
    EXPECT_EQ(info["frameRate"].toDouble(), kRate);
    // The header's frame count is 0 here, so the 5 reported comes from the frames the tool found
    // itself.
    EXPECT_EQ(info["declaredFrameCount"].toInt(), 0);
    EXPECT_EQ(info["frameCount"].toInt(), kFrames);
    QStringList ours;
    for (const QJsonValue& tag : info["tags"].toArray()) {
        const QString name = tag["name"].toString();
        // yaswfp leaves out the End tag and names unknown codes itself.
        if (name == "End")
            continue;
        ours << (name == "Unknown" ? QStringLiteral("UnspecifiedObject(tag=%1)").arg(tag["code"].toInt()) : name);
    }
    // The script prints one tag name a line, which split turns back into a list.
    const ProgramRun yaswfp = RunProgram("/usr/bin/python3",
                                  {"-c",
                                   "import sys\nfrom yaswfp import swfparser\n"
                                   "for t in swfparser.parsefile(sys.argv[1]).tags: print(t.name)\n",
                                   *s_movie});
    ASSERT_EQ(yaswfp.exitCode, 0) << yaswfp.err.toStdString();
    const QStringList theirs = QString::fromUtf8(yaswfp.out).split('\n', Qt::SkipEmptyParts);
    // More than 15 names is required, so two empty or nearly empty listings cannot pass by
    // matching each other.
    EXPECT_GT(theirs.size(), 3 * kFrames);
    EXPECT_EQ(ours, theirs);
}

TEST_F(FlashRenderTool, ReportsBadArgumentsAndFiles)
{
    const QString garbage = *s_folder + "/garbage.swf";
    testfiles::WriteFile(garbage, QByteArray("this is not a movie"));
    const struct {
        const char* name;
        QStringList arguments;
        const char* message;
    } cases[] = {
        {"missing file", {*s_folder + "/absent.swf", "--info"}, "cannot open"},
        {"not a movie", {garbage, "--frame", "0", "--out", *s_folder + "/x.png"}, "signature"},
        {"frame past the end", {*s_movie, "--frame", "5", "--out", *s_folder + "/x.png"}, "outside the movie's 5 frames"},
        {"frame not a number", {*s_movie, "--frame", "two", "--out", *s_folder + "/x.png"}, "needs a number"},
        {"bad size", {*s_movie, "--frame", "0", "--size", "big", "--out", *s_folder + "/x.png"}, "WIDTHxHEIGHT"},
        {"no action", {*s_movie}, "give --info"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = FlashRender(c.arguments);
        // Every bad case must exit with 1 and name its problem on standard error.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
    // None of the failing runs that were given --out may leave a picture behind.
    EXPECT_FALSE(QFile::exists(*s_folder + "/x.png"));
}

TEST_F(FlashRenderTool, TruncatedFileRendersTheFramesItHas)
{
    const QByteArray stored = testfiles::ReadFile(*s_movie);
    const QString cut = *s_folder + "/cut.swf";
    // Integer arithmetic keeps the first three fifths of the bytes, for example 60000 of 100000.
    testfiles::WriteFile(cut, stored.left(stored.size() * 3 / 5));
    const ProgramRun info = FlashRender({cut, "--info"});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(info.out).object();
    EXPECT_TRUE(object["truncated"].toBool());
    const int frames = object["frameCount"].toInt();
    // The cut copy must keep at least one whole frame but lose at least one.
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, kFrames);
    const QString rendered = *s_folder + "/cut-last.png";
    // The last frame that survived must still render and match ffmpeg's picture of that frame.
    ASSERT_EQ(FlashRender({cut, "--frame", QString::number(frames - 1), "--out", rendered}).exitCode, 0);
    const QImage expected(swffixtures::MakeFfmpegPng(*s_folder, "cut-ref.png", kWidth, kHeight, kRate, frames - 1));
    EXPECT_GT(Psnr(QImage(rendered), expected), 30.0);
}

}  // namespace
