// The Flash control as the show uses it: loading and ready states, the frame counter while
// playing (growing, wrapping, stopping), drawing with the background colour, the menu,
// and the start-up probe, which must fail cleanly in a program without widgets.
#include "platform/flash/FlashProbe.h"
#include "platform/flash/ShockwaveFlash.h"
#include "platform/flash/SwfAudioMixer.h"

#include "ProcessRun.h"
#include "SwfBuilder.h"
#include "SwfFixtures.h"
#include "SwfSoundBuilder.h"
#include "TestFiles.h"
#include "TestWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace swfbuilder;

// Each call makes its own temporary folder, so movies written by one test never overwrite each
// other even though they share the file name.
QString WriteMovie(const QByteArray& bytes)
{
    const QString path = testfiles::MakeTempFolder() + "/movie.swf";
    testfiles::WriteFile(path, bytes);
    return path;
}

// Collects the first argument of each OnReadyStateChange emission, in the order they arrived.
std::vector<int> ReadyStates(const QSignalSpy& spy)
{
    std::vector<int> states;
    for (const auto& arguments : spy)
        states.push_back(arguments.at(0).toInt());
    return states;
}

// Plays until `ticks` frames have been entered and returns the frame after each.
std::vector<int> PlayTicks(TShockwaveFlash& flash, int ticks)
{
    // The spy is attached before Play so the first frame entered is counted. Each wait gives up
    // after five seconds, so a stalled clock returns fewer frames and fails the comparison instead
    // of hanging. Stop comes before the frames are read so that no further ticks arrive.
    QSignalSpy entered(&flash, &TShockwaveFlash::FrameEntered);
    flash.Play();
    while (entered.count() < ticks)
        if (!entered.wait(5000))
            break;
    flash.Stop();
    std::vector<int> frames;
    for (int i = 0; i < ticks && i < entered.count(); ++i)
        frames.push_back(entered.at(i).at(0).toInt());
    return frames;
}

// A loadable movie goes 0 then 4, and anything unloadable goes 0 then -1. A file: address loads
// like a path, and Movie() gives back the string exactly as it was set.
TEST(ShockwaveFlash, ReportsCompleteForAMovieAndErrorOtherwise)
{
    const QString folder = testfiles::MakeTempFolder();
    const QString movie = swffixtures::MakeFfmpegSwf(folder, "movie.swf", 64, 48, 25, 5);
    const QString garbage = WriteMovie("not a movie at all");
    const struct {
        const char* name;
        QString path;
        std::vector<int> states;
        int frames;
    } cases[] = {
        {"ffmpeg movie", movie, {0, 4}, 5},
        {"file: address", QUrl::fromLocalFile(movie).toString(), {0, 4}, 5},
        {"missing file", folder + "/absent.swf", {0, -1}, 0},
        {"not a movie", garbage, {0, -1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TShockwaveFlash flash;
        QSignalSpy spy(&flash, &TShockwaveFlash::OnReadyStateChange);
        flash.SetMovie(c.path);
        EXPECT_EQ(ReadyStates(spy), c.states);
        EXPECT_EQ(flash.ReadyState(), c.states.back());
        EXPECT_EQ(flash.Movie(), c.path);
        EXPECT_EQ(flash.FrameCount(), c.frames);
        EXPECT_EQ(flash.CurrentFrame(), 0);
        // An error text is present exactly when loading did not complete.
        EXPECT_EQ(flash.ErrorString().isEmpty(), c.states.back() == 4);
    }
}

// Each entry is the frame after a tick, starting from 0. A four-frame movie wraps 1, 2, 3, 0, and
// a one-frame movie stays at 0. With the stop action in frame 2, ticks keep arriving but each one
// reports frame 2, so all five still come.
TEST(ShockwaveFlash, CurrentFrameGrowsWrapsAndStops)
{
    const QString folder = testfiles::MakeTempFolder();
    const QByteArray square = RectangleShape(1, QRect(0, 0, 10, 10), Qt::red);
    const struct {
        const char* name;
        QString path;
        std::vector<int> frames;
    } cases[] = {
        {"looping ffmpeg movie", swffixtures::MakeFfmpegSwf(folder, "loop.swf", 64, 48, 50, 4), {1, 2, 3, 0, 1, 2, 3, 0}},
        {"one-frame ffmpeg movie", swffixtures::MakeFfmpegSwf(folder, "one.swf", 64, 48, 50, 1), {0, 0, 0}},
        {"stop action in frame 2",
         WriteMovie(Movie(64, 48, 50, square + PlaceObject(1, 1) + ShowFrame() + ShowFrame() + StopAction() + ShowFrame() + ShowFrame())),
         {1, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TShockwaveFlash flash;
        flash.SetMovie(c.path);
        ASSERT_EQ(flash.ReadyState(), TShockwaveFlash::kReadyStateComplete) << flash.ErrorString().toStdString();
        EXPECT_EQ(PlayTicks(flash, static_cast<int>(c.frames.size())), c.frames);
        EXPECT_FALSE(flash.IsPlaying());
    }
}

// Three ticks from frame 0 leave the movie at frame 3. GotoFrame clamps to the movie's five
// frames: 99 gives 4 and -3 gives 0.
TEST(ShockwaveFlash, StopFreezesAndGotoFrameRewinds)
{
    TShockwaveFlash flash;
    flash.SetMovie(swffixtures::MakeFfmpegSwf(testfiles::MakeTempFolder(), "m.swf", 64, 48, 50, 5));
    PlayTicks(flash, 3);
    EXPECT_EQ(flash.CurrentFrame(), 3);
    QSignalSpy entered(&flash, &TShockwaveFlash::FrameEntered);
    // Stopped, the clock does not tick: a running one (50 frames a second) would have ticked
    // before a timer due three frame periods later fires.
    bool later = false;
    // 3 × 20 ms is three frame periods at 50 frames a second.
    QTimer::singleShot(3 * 20, [&] { later = true; });
    ASSERT_TRUE(testfiles::WaitUntil([&] { return later; }));
    EXPECT_EQ(entered.count(), 0);
    flash.GotoFrame(0);
    EXPECT_EQ(flash.CurrentFrame(), 0);
    flash.GotoFrame(99);
    EXPECT_EQ(flash.CurrentFrame(), 4);
    flash.GotoFrame(-3);
    EXPECT_EQ(flash.CurrentFrame(), 0);
}

// A movie with sound runs by its sound clock (here without a sound device, by the monotonic
// clock that stands in for it): at its frame rate, never faster. Stop silences every sound
// and freezes the movie; the mute set before loading holds for the movie loaded.
TEST(ShockwaveFlash, MovieWithSoundPlaysByTheSoundClockAndStopSilences)
{
    constexpr int kRate = 20;
    SoundInfoSpec looping;
    looping.loops = 1000;
    // The sound loops 1000 times, so it is still playing whenever the counts below are read, and
    // only Stop can end it.
    QByteArray tags = DefineSound(1, {}, 4410, Samples16(std::vector<std::int16_t>(4410, 1000))) +
                      StartSound(1, looping);
    for (int i = 0; i < 8; ++i)
        tags += ShowFrame();
    TShockwaveFlash flash;
    // Muting is set before SetMovie. The mixer made for the movie must take it on, as the check
    // below the load shows.
    flash.SetSoundMuted(true);
    flash.SetMovie(WriteMovie(Movie(64, 48, kRate, tags)));
    ASSERT_EQ(flash.ReadyState(), TShockwaveFlash::kReadyStateComplete);
    ASSERT_NE(flash.SoundMixer(), nullptr);
    EXPECT_TRUE(flash.SoundMixer()->Muted());

    QSignalSpy entered(&flash, &TShockwaveFlash::FrameEntered);
    QElapsedTimer clock;
    clock.start();
    flash.Play();
    EXPECT_TRUE(flash.IsPlaying());
    ASSERT_TRUE(testfiles::WaitUntil([&] { return flash.CurrentFrame() >= 5; }, 5000));
    // Five frames at 20 a second take 250 ms, less 20 ms of slack for timer jitter.
    EXPECT_GE(clock.elapsed(), 5 * 1000 / kRate - 20) << "faster than the frame rate";
    EXPECT_EQ(flash.SoundMixer()->PlayingSounds(), 1);

    flash.Stop();
    EXPECT_FALSE(flash.IsPlaying());
    EXPECT_EQ(flash.SoundMixer()->PlayingSounds(), 0);
    const int frame = flash.CurrentFrame();
    entered.clear();
    bool later = false;
    // Four frame periods (200 ms) pass with no frame entered while stopped.
    QTimer::singleShot(4 * 1000 / kRate, [&] { later = true; });
    ASSERT_TRUE(testfiles::WaitUntil([&] { return later; }));
    EXPECT_EQ(entered.count(), 0);
    EXPECT_EQ(flash.CurrentFrame(), frame);

    flash.Play();
    // Play resumes from the frozen frame. Unmuting after loading must reach the same mixer.
    ASSERT_TRUE(testfiles::WaitUntil([&] { return flash.CurrentFrame() != frame; }, 5000));
    flash.SetSoundMuted(false);
    EXPECT_FALSE(flash.SoundMixer()->Muted());
}

// The 100×100 stage is fitted to the widget's 100-pixel height and centred in its 400-pixel width,
// so it spans x 150 to 250. Pixels at x 20, 145 and 380 show the background. kMovieBackground uses
// the movie's blue, while the integer colours are read as 0x00BBGGRR, so 0x0000ff is red.
TEST(ShockwaveFlash, DrawsTheStageCentredOnTheBackgroundColour)
{
    // A 100x100 stage with a blue background, filled by a green square.
    const QString path = WriteMovie(Movie(100, 100, 10, SetBackground(Qt::blue) +
                                                           RectangleShape(1, QRect(0, 0, 100, 100), Qt::green) +
                                                           PlaceObject(1, 1) + ShowFrame()));
    const struct {
        const char* name;
        int backgroundColor;
        QRgb sides;
    } cases[] = {
        {"movie's colour", TShockwaveFlash::kMovieBackground, qRgb(0, 0, 255)},
        {"black, as the show sets it", 0, qRgb(0, 0, 0)},
        {"red in 0x00BBGGRR", 0x0000ff, qRgb(255, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TShockwaveFlash flash;
        flash.resize(400, 100);
        flash.SetBackgroundColor(c.backgroundColor);
        flash.SetMovie(path);
        const QImage image = flash.grab().toImage();
        EXPECT_EQ(image.pixel(20, 50), c.sides);
        EXPECT_EQ(image.pixel(380, 50), c.sides);
        EXPECT_EQ(image.pixel(200, 50), qRgb(0, 255, 0));  // stage: 100x100 at x 150
        EXPECT_EQ(image.pixel(155, 95), qRgb(0, 255, 0));
        EXPECT_EQ(image.pixel(145, 50), c.sides);
    }
}

// Solid fills are written straight into the image the widget is painted into: they must
// stay inside the area Qt asks the control to paint (for a window, what the widgets above
// it leave), as QPainter's own drawing does.
TEST(ShockwaveFlash, PaintsOnlyTheAreaItIsAskedToPaint)
{
    QByteArray tags = SetBackground(Qt::white);
    for (int id = 1; id <= 30; ++id) {
        // Thirty overlapping rectangles, each in its own hue, are placed by id × 7 and id × 11
        // modulo 60, so solid fills cross the edges of both test regions.
        tags += RectangleShape(id, QRect((id * 7) % 60, (id * 11) % 60, 40, 40), QColor::fromHsv(id * 12, 200, 220));
        tags += PlaceObject(id, id);
    }
    TShockwaveFlash flash;
    flash.resize(230, 230);
    flash.SetMovie(WriteMovie(Movie(100, 100, 10, tags + ShowFrame())));
    // A full grab serves as the reference for pixels inside each region. It is converted to the
    // same format as the test image.
    const QImage whole = flash.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const struct {
        const char* name;
        QRegion region;
    } cases[] = {
        {"one rectangle", QRegion(41, 53, 97, 71)},
        {"around a widget above it", QRegion(0, 0, 230, 230).subtracted(QRegion(60, 70, 50, 30))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Magenta marks untouched pixels. Any pixel outside the region that is no longer magenta
        // was painted when it should not have been.
        QImage image(230, 230, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        // Using the region's top-left corner as the target offset places each painted pixel at the
        // same coordinates it has in the full grab.
        flash.render(&image, c.region.boundingRect().topLeft(), c.region);
        int outsideChanged = 0, insideWorst = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y), q = whole.pixel(x, y);
                if (!c.region.contains(QPoint(x, y)))
                    outsideChanged += p != qRgb(255, 0, 255);
                else
                    insideWorst = std::max({insideWorst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                            std::abs(qBlue(p) - qBlue(q))});
            }
        EXPECT_EQ(outsideChanged, 0);
        // Up to 2 per channel is allowed inside the region for rounding between the two paints.
        EXPECT_LE(insideWorst, 2);
    }
}

TEST(ShockwaveFlash, MenuShowsOnlyWhenAllowed)
{
    const QString path = swffixtures::MakeFfmpegSwf(testfiles::MakeTempFolder(), "m.swf", 64, 48, 10, 2);
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "Menu true" : "Menu false");
        TShockwaveFlash flash;
        flash.resize(200, 150);
        flash.show();
        flash.SetMenu(allowed);
        flash.SetMovie(path);
        bool menuShown = false;
        QTimer closer;
        // The timer closes any active QMenu popup it finds. menuShown can only be true at the
        // check if the menu was shown and the timer fired before sendEvent returned.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menuShown = true;
                popup->close();
            }
        });
        closer.start(10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 50), flash.mapToGlobal(QPoint(50, 50)));
        QApplication::sendEvent(&flash, &event);
        EXPECT_EQ(menuShown, allowed);
        // No popup may be left open for the next case.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST(ShockwaveFlash, ProbeFindsTheControlOnlyWithAWidgetApplication)
{
    // The test program itself has a widget application, so the in-process probe succeeds.
    EXPECT_TRUE(ProbeFlashControl());  // this test program has one

    const struct {
        const char* application;
        const char* expected;
    } cases[] = {
        {"none", "FlashAvailable=0\n"},
        {"core", "FlashAvailable=0\n"},
        {"widgets", "FlashAvailable=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.application);
        testprocess::RunOptions options;
        // The helper program runs on the offscreen platform, with or without a core or widget
        // application as its argument. It must exit normally in every case and print only the
        // probe's answer.
        options.environment = testprocess::Environment({{"QT_QPA_PLATFORM", "offscreen"}});
        const auto run = testprocess::RunProgram(testfiles::BuiltProgram("tests/flash/flash_probe_program"),
                                                 {c.application}, options);
        ASSERT_EQ(run.exitCode, 0) << run.ErrText();  // a widget made without one would abort
        EXPECT_EQ(run.out, c.expected);
    }
}

}  // namespace
