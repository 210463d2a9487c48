// mediaplay run as a program on real files, headless and under a real X server, and the
// start-up probes of the two controls.
#include "MediaFixtures.h"
#include "ProcessRun.h"
#include "TestFiles.h"
#include "XvfbSession.h"
#include "platform/media/MediaControlProbe.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

using mediafixtures::LooksLikeTestPattern;
using mediafixtures::Path;

namespace {

// Outcome of one mediaplay run: exit code, standard output and standard error, both as text.
struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built mediaplay program with the given arguments and environment, allowing it 30
// seconds; the error bytes are decoded with the local 8-bit encoding.
RunResult RunMediaPlay(const QStringList& arguments, const QProcessEnvironment& environment)
{
    testprocess::RunOptions options;
    options.environment = environment;
    options.timeoutMs = 30000;
    const auto run = testprocess::RunProgram(testfiles::BuiltProgram("tools/mediaplay/mediaplay"), arguments, options);
    return {run.exitCode, run.OutText(), QString::fromLocal8Bit(run.err)};
}

// Environment with Qt's offscreen platform, so the program can make and grab its window without a
// display.
QProcessEnvironment Headless()
{
    return testprocess::Environment({{"QT_QPA_PLATFORM", "offscreen"}});
}

// Expects the open state to go 0 to 5 to 6, play to go 0 to 2 and back to 0 at the end, and the
// saved window to show the pattern.
TEST(MediaPlayTool, PlaysAMovieToItsEndPrintingEventsAndSavesTheWindow)
{
    const QString shot = testfiles::MakeTempFolder() + "/shot.png";
    const RunResult run = RunMediaPlay({Path("movie.avi"), "--screenshot", shot}, Headless());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const char* line : {"OpenStateChange 0 -> 5", "OpenStateChange 5 -> 6", "picture 352 x 288",
                             "PlayStateChange 0 -> 2", "PlayStateChange 2 -> 0"})
        EXPECT_TRUE(run.out.contains(QLatin1String(line))) << line << "\n" << run.out.toStdString();
    // Order check: the open completing (5 -> 6) must be printed before play starts (0 -> 2).
    EXPECT_LT(run.out.indexOf("5 -> 6"), run.out.indexOf("0 -> 2"));
    EXPECT_TRUE(LooksLikeTestPattern(QImage(shot))) << shot.toStdString();
}

// The .ram metafile is read and the clip it names is played through the Real control; the test
// expects state 3, a 320 by 240 picture and a final state 0.
TEST(MediaPlayTool, PlaysRealMetafilesThroughTheRealControl)
{
    const RunResult run = RunMediaPlay({Path("clip.ram")}, Headless());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("PlayStateChange 3")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("picture 320 x 240")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("PlayStateChange 0")) << run.out.toStdString();
}

TEST(MediaPlayTool, StopsAfterTheSecondsGiven)
{
    // Half a second into a movie that lasts two seconds the tool stops it, so the natural end 2 ->
    // 0 must never be printed.
    const RunResult run = RunMediaPlay({Path("movie.wmv"), "--seconds", "0.5"}, Headless());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("stopping after 0.5 seconds")) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("PlayStateChange 2 -> 0")) << run.out.toStdString();
}

// Each unplayable input exits with 1 and prints "mediaplay: cannot play" together with a
// case-specific reason to standard error.
TEST(MediaPlayTool, FailsWithTheReasonForMediaThatCannotPlay)
{
    struct Case {
        QString file;
        QString reason;
    };
    const Case cases[] = {
        {Path("damaged.avi"), "cannot play"},
        {Path("no-such.mpg"), "not found"},
        {Path("broken.ram"), "none of its addresses"},
    };
    for (const Case& c : cases) {
        const RunResult run = RunMediaPlay({c.file}, Headless());
        EXPECT_EQ(run.exitCode, 1) << c.file.toStdString();
        EXPECT_TRUE(run.err.contains("mediaplay: cannot play")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
    }
    // No arguments at all and a non-numeric --seconds value are usage errors, exit code 2, kept
    // apart from the playback failures' 1.
    EXPECT_EQ(RunMediaPlay({}, Headless()).exitCode, 2);
    EXPECT_EQ(RunMediaPlay({Path("movie.avi"), "--seconds", "x"}, Headless()).exitCode, 2);
}

TEST(MediaPlayTool, ShowsTheMovieUnderARealXServer)
{
    // A virtual X server is started and its environment handed to the program, so the screenshot
    // comes from a real display rather than the offscreen platform.
    testprocess::XvfbSession server;
    ASSERT_TRUE(server.IsRunning()) << server.Error().toStdString();
    const QString shot = testfiles::MakeTempFolder() + "/x11.png";
    const RunResult run = RunMediaPlay({Path("movie.mov"), "--screenshot", shot}, server.Environment());

    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("PlayStateChange 2 -> 0")) << run.out.toStdString();
    // Grabbed from the X server's screen: the pattern is really on show.
    EXPECT_TRUE(LooksLikeTestPattern(QImage(shot))) << shot.toStdString();
}

// With the media backend installed as in the test machine's normal setup, both start-up probes
// must succeed.
TEST(MediaControlProbe, BothControlsAreAvailableWithTheBackendInstalled)
{
    EXPECT_TRUE(ProbeMediaPlayerControl());
    EXPECT_TRUE(ProbeRealControl());
}

// Points GStreamer's plug-in search paths at an empty folder, so both probes must report 0 while
// --probe still exits 0; the normal environment then reports 1 for both.
TEST(MediaControlProbe, WithoutPlugInsBothAreUnavailableAndTheProgramRuns)
{
    QProcessEnvironment environment = Headless();
    const QString folder = testfiles::MakeTempFolder();
    QDir().mkpath(folder + "/no-plugins");
    environment.insert("GST_PLUGIN_SYSTEM_PATH_1_0", folder + "/no-plugins");
    environment.insert("GST_PLUGIN_PATH_1_0", folder + "/no-plugins");
    // The registry goes to a new file in the temp folder, so the usual registry is not read.
    environment.insert("GST_REGISTRY_1_0", folder + "/registry.bin");
    const RunResult without = RunMediaPlay({"--probe"}, environment);
    EXPECT_EQ(without.exitCode, 0) << without.err.toStdString();
    EXPECT_TRUE(without.out.contains("MediaPlayerAvailable=0")) << without.out.toStdString();
    EXPECT_TRUE(without.out.contains("RealAvailable=0")) << without.out.toStdString();

    const RunResult with = RunMediaPlay({"--probe"}, Headless());
    EXPECT_TRUE(with.out.contains("MediaPlayerAvailable=1")) << with.out.toStdString();
    EXPECT_TRUE(with.out.contains("RealAvailable=1")) << with.out.toStdString();
}

}  // namespace
