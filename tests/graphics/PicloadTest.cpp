// The picload command line, run as a process.

#include "PictureCompare.h"
#include "ProcessRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

using namespace picturecompare;

namespace {

struct TRun {
    int ExitCode = -1;
    QString Output, Errors;
};

// Runs the built picload with the given arguments and collects its exit code, its standard output
// as text, and its standard error decoded from the local 8-bit encoding.
TRun RunPicload(const QStringList& arguments)
{
    const auto run = testprocess::RunProgram(testfiles::BuiltProgram("tools/picload/picload"), arguments);
    return {run.exitCode, run.OutText(), QString::fromLocal8Bit(run.err)};
}

TEST(Picload, FitsIntoTheBoxLikeTheShowAndWritesAPng)
{
    struct TCase { const char* File; const char* Box; QSize Expected; };
    // Worked example for the first case: at the box's width of 1920, the height would be 1210 *
    // 1920 / 1610 ≈ 1443, which is over 1080, so the height limits the fit and the width becomes
    // 1610 * 1080 / 1210 ≈ 1437.04, giving 1437.
    const TCase cases[] = {
        // 1610x1210 is 1920x1443 at the box's width, too tall: 1437x1080 (rounded as MulDiv does)
        {"large.jpg", "1920x1080", {1437, 1080}},
        // 161x121 enlarged: 1024x770 at the width, too tall: 1024 * 768 / 770 = 1021x768
        {"rgb-rle.psd", "1024x768", {1021, 768}},
        {"still.gif", "100x50", {67, 50}},
    };
    const QString folder = testfiles::MakeTempFolder();
    for (const TCase& c : cases) {
        // Each case writes its own PNG, named after its fixture, so a file left by one case cannot
        // pass another case's size check.
        const QString out = folder + "/" + c.File + ".png";
        const TRun run = RunPicload({Fixture(c.File), "--fit", c.Box, "--out", out});
        ASSERT_EQ(run.ExitCode, 0) << c.File << ": " << run.Errors.toStdString();
        // The report on standard output is checked in three parts: the picture's own size, the
        // fitted size, which must match exactly, and a time in milliseconds.
        EXPECT_TRUE(run.Output.contains("picture ")) << run.Output.toStdString();
        EXPECT_TRUE(run.Output.contains(QStringLiteral("fitted %1x%2").arg(c.Expected.width()).arg(c.Expected.height())))
            << run.Output.toStdString();
        EXPECT_TRUE(run.Output.contains(" ms")) << run.Output.toStdString();
        // Reading the PNG back confirms that the written file, and not only the report, has the
        // fitted size.
        EXPECT_EQ(QImage(out, "PNG").size(), c.Expected) << c.File;
    }
}

TEST(Picload, WritesThePictureAtItsOwnSizeWithoutFit)
{
    const QString out = testfiles::MakeTempFolder() + "/bmp.png";
    const TRun run = RunPicload({Fixture("bmp24.bmp"), "--out", out});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_TRUE(run.Output.contains("picture 161x121")) << run.Output.toStdString();
    // Without --fit the picture keeps its own size, and every channel must equal the reference
    // decoding of the same BMP.
    EXPECT_EQ(MaxChannelDifference(LoadReference(out), LoadReference(Fixture("bmp24.bmp.ref.png"))), 0);
}

TEST(Picload, FailsWithTheLoadersMessage)
{
    const QString folder = testfiles::MakeTempFolder();
    // The first 500 bytes of a valid JPEG form a file that stops mid-stream, so decoding it must
    // fail with the loader's premature-end message.
    testfiles::WriteFile(folder + "/broken.jpg", testfiles::ReadFile(Fixture("baseline.jpg")).left(500));
    struct TCase { QStringList Arguments; const char* Message; };
    // The cases are a truncated decode, a missing file, a box that is not two numbers, and no file
    // at all. For the missing file only the name prefix is checked, because the rest of its
    // message is not fixed.
    const TCase cases[] = {
        {{folder + "/broken.jpg", "--out", folder + "/out.png"}, "broken.jpg: Premature end of JPEG file"},
        {{folder + "/absent.png"}, "absent.png: "},
        {{Fixture("baseline.jpg"), "--fit", "wide"}, "--fit wants"},
        {{}, "expected one picture file"},
    };
    for (const TCase& c : cases) {
        const TRun run = RunPicload(c.Arguments);
        EXPECT_NE(run.ExitCode, 0) << c.Message;
        EXPECT_TRUE(run.Errors.contains(c.Message)) << run.Errors.toStdString();
    }
    // Only the truncated JPEG case names out.png, so the file's absence shows that nothing is
    // written when a load fails.
    EXPECT_FALSE(QFile::exists(folder + "/out.png")) << "no output for a picture that failed";
}

}  // namespace
