// The movie and audio control playing real files made by ffmpeg: events in order and on
// time, picture sizes, painted frames, mute, stop, unbinding, and media that cannot play.
#include "EventRecorder.h"
#include "MediaFixtures.h"
#include "TestWait.h"
#include "platform/media/ControlBar.h"
#include "platform/media/FrameView.h"
#include "platform/media/MediaSession.h"
#include "platform/media/MediaView.h"
#include "platform/media/TWindowsMediaPlayer.h"

#include <QAction>
#include <QAudioOutput>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using mediafixtures::LooksLikeTestPattern;
using mediafixtures::Path;

namespace {

// State values of the player control that recorded events are compared with.
constexpr int kPlaying = TWindowsMediaPlayer::PlayPlaying;
constexpr int kStopped = TWindowsMediaPlayer::PlayStopped;
constexpr int kOpen = TWindowsMediaPlayer::OpenOpen;

// A control set up as the show's movie player: no bars, fixed bounds, AutoStart off.
std::unique_ptr<TWindowsMediaPlayer> MakeMoviePlayer()
{
    auto player = std::make_unique<TWindowsMediaPlayer>();
    player->SetAutoStart(false);
    player->SetShowControls(false);
    player->SetAutoSize(false);
    player->SetEnableContextMenu(false);
    // Clicks on the picture neither pause it nor open a menu, so nothing but the test changes the
    // play state.
    player->SetClickToPlay(false);
    // Sized and shown so the picture widget paints frames that grab() can capture.
    player->resize(320, 240);
    player->show();
    return player;
}

// Expected picture size and length in milliseconds of one fixture file.
struct PlayCase {
    const char* file;
    int width;  // 0 for sound only
    int height;
    int lengthMs;
};

// Lets gtest print a case by its file name.
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.file; }

class MediaPlayerPlays : public ::testing::TestWithParam<PlayCase> {};

// Checks that each fixture opens, plays and stops with exactly two open and two play events in
// order, the expected picture size, and a playing time near its length.
TEST_P(MediaPlayerPlays, OpensPlaysToTheEndAndReportsInOrder)
{
    const PlayCase& c = GetParam();
    auto player = MakeMoviePlayer();
    EventRecorder events;
    QSize sizeWhenOpen;
    // Passes the recorder a callback that reads the picture size into sizeWhenOpen and calls Play,
    // as AutoStart is off; the test then expects that size to be the fixture's and open to precede
    // playing.
    events.Attach(*player, [&] {
        sizeWhenOpen = QSize(player->ImageSourceWidth(), player->ImageSourceHeight());
        player->Play();
    });

    player->Open(Path(c.file));
    ASSERT_TRUE(events.WaitFor("play", kPlaying)) << events.Describe().toStdString();
    if (c.width > 0) {
        // A frame of the pattern reaches the screen while the movie plays.
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->View().Picture()->PaintedFrames() > 0; }, 3000));
        EXPECT_TRUE(LooksLikeTestPattern(player->grab().toImage()));
    } else {
        // For sound-only media the picture widget is hidden rather than painted black.
        EXPECT_FALSE(player->View().Picture()->isVisible()) << "sound-only media shows no picture";
    }
    // Allows the media's length plus 8 seconds for the end: 10 seconds for a 2-second movie, 9 for
    // a 1-second tone.
    ASSERT_TRUE(events.WaitFor("play", kStopped, c.lengthMs + 8000)) << events.Describe().toStdString();

    EXPECT_EQ(sizeWhenOpen, QSize(c.width, c.height));
    EXPECT_FALSE(player->HasError()) << player->ErrorDescription().toStdString();
    EXPECT_EQ(player->PlayState(), kStopped);

    const QList<RecordedEvent> open = events.OfKind("open");
    // Exactly two open events: closed to opening, then opening to open.
    ASSERT_EQ(open.size(), 2) << events.Describe().toStdString();
    EXPECT_EQ(open[0].oldState, TWindowsMediaPlayer::OpenClosed);
    EXPECT_EQ(open[0].newState, TWindowsMediaPlayer::OpenOpening);
    EXPECT_EQ(open[1].oldState, TWindowsMediaPlayer::OpenOpening);
    EXPECT_EQ(open[1].newState, kOpen);

    const QList<RecordedEvent> play = events.OfKind("play");
    // Exactly two play events: stopped to playing, then playing to stopped.
    ASSERT_EQ(play.size(), 2) << events.Describe().toStdString();
    EXPECT_EQ(play[0].oldState, kStopped);
    EXPECT_EQ(play[0].newState, kPlaying);
    EXPECT_EQ(play[1].oldState, kPlaying);
    EXPECT_EQ(play[1].newState, kStopped);
    EXPECT_LT(events.IndexOf("open", kOpen), events.IndexOf("play", kPlaying));

    // Time between the two play events must match the fixture's length within one second.
    const qint64 playedMs = play[1].atMs - play[0].atMs;
    EXPECT_NEAR(double(playedMs), double(c.lengthMs), 1000.0) << events.Describe().toStdString();
}

// Widths and heights of 0 mark sound-only files, which the test body checks for a hidden picture.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MediaPlayerPlays,
    ::testing::Values(PlayCase{"movie.mpg", 320, 240, 2000}, PlayCase{"movie.wmv", 320, 240, 2000},
                      PlayCase{"movie.avi", 352, 288, 2000}, PlayCase{"movie.mov", 400, 300, 2000},
                      PlayCase{"silent.mpg", 160, 120, 2000}, PlayCase{"tone.mp3", 0, 0, 1000},
                      PlayCase{"tone.wav", 0, 0, 1000}, PlayCase{"tone.wma", 0, 0, 1000},
                      PlayCase{"tune.mid", 0, 0, 1000}),
    [](const ::testing::TestParamInfo<PlayCase>& info) {
        // Test names are the file names with dots made underscores, such as movie_mpg.
        return QString::fromLatin1(info.param.file).replace('.', '_').toStdString();
    });

// A source expected to fail, with whether HasError is already reported once Open is called.
struct FailCase {
    const char* name;
    QString path;
    bool reportedAtOnce;  // HasError right after the file is given
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class MediaPlayerFails : public ::testing::TestWithParam<FailCase> {};

// Failing media, once Play is asked, must give exactly one play event that goes to stopped from
// another state, never reach the open state, end with open closed, and keep a width of 0.
TEST_P(MediaPlayerFails, ReportsTheErrorAndAStop)
{
    const FailCase& c = GetParam();
    auto player = MakeMoviePlayer();
    EventRecorder events;
    events.Attach(*player, [&] { player->Play(); });

    player->Open(c.path);
    ASSERT_TRUE(events.WaitFor("play", kStopped)) << events.Describe().toStdString();

    EXPECT_TRUE(player->HasError());
    EXPECT_FALSE(player->ErrorDescription().trimmed().isEmpty());
    const QList<RecordedEvent> play = events.OfKind("play");
    ASSERT_EQ(play.size(), 1) << events.Describe().toStdString();
    EXPECT_NE(play[0].oldState, kStopped) << "a handler acting on a change to stopped must see one";
    EXPECT_EQ(events.IndexOf("open", kOpen), -1);
    EXPECT_EQ(events.OfKind("open").last().newState, TWindowsMediaPlayer::OpenClosed);
    EXPECT_EQ(player->PlayState(), kStopped);
    EXPECT_EQ(player->ImageSourceWidth(), 0);
}

// Missing and empty names must fail soon after Open with the path or "No media" in the
// description; damaged and unknown files show no error at first and fail within 10 seconds of
// trying to open.
TEST_P(MediaPlayerFails, MissingFilesAreKnownAtOnceOthersAfterOpening)
{
    const FailCase& c = GetParam();
    auto player = MakeMoviePlayer();
    player->Open(c.path);
    if (c.reportedAtOnce) {
        QSignalSpy failed(&player->Session(), &MediaSession::Failed);
        // The spy is made after Open returns and still catches Failed, so the failure is signalled
        // later through the event loop, not inside Open.
        ASSERT_TRUE(failed.wait(2000));
        EXPECT_TRUE(player->ErrorDescription().contains(c.path.isEmpty() ? QStringLiteral("No media") : c.path))
            << player->ErrorDescription().toStdString();
    } else {
        EXPECT_FALSE(player->HasError());
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->HasError(); }, 10000));
    }
}

// Missing and empty names fail at once; damaged and unknown-format files only fail while opening.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MediaPlayerFails,
    ::testing::Values(FailCase{"missing", Path("no-such-movie.mpg"), true}, FailCase{"empty", QString(), true},
                      FailCase{"damaged", Path("damaged.avi"), false},
                      FailCase{"unknown_format", Path("noise.wmv"), false}),
    [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

// A stop before the end reports exactly one stop; the stopped run's end never arrives, and playing
// again restarts from the beginning with its own single end.
TEST(MediaPlayerControl, StopBeforeTheEndReportsOneStopAndNothingLater)
{
    auto player = MakeMoviePlayer();
    EventRecorder events;
    events.Attach(*player, [&] { player->Play(); });
    player->Open(Path("movie.wmv"));
    ASSERT_TRUE(events.WaitFor("play", kPlaying)) << events.Describe().toStdString();
    // Waits until more than 300 ms have played, so the stop cuts into a run already under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->Session().PositionMs() > 300; }, 3000));

    player->Stop();
    // The state reads stopped straight after Stop, while the stop event itself is waited for
    // through the event loop.
    EXPECT_EQ(player->PlayState(), kStopped);
    ASSERT_TRUE(events.WaitFor("play", kStopped, 2000));
    // Stopping stopped media reports nothing.
    QSignalSpy ended(&player->Session(), &MediaSession::Ended);
    player->Stop();
    // Delivers queued events so that anything raised by the second Stop would be counted below.
    ASSERT_TRUE(testfiles::DeliverPostedEvents(player.get()));
    const QList<RecordedEvent> play = events.OfKind("play");
    ASSERT_EQ(play.size(), 2) << events.Describe().toStdString();
    EXPECT_EQ(play[1].oldState, kPlaying);
    EXPECT_EQ(play[1].newState, kStopped);

    // Playing again starts from the beginning.
    player->Play();
    // Playing again adds a third event, playing, and the position must be under one second, near
    // the start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.OfKind("play").size() == 3; }, 3000));
    EXPECT_EQ(events.OfKind("play")[2].newState, kPlaying);
    EXPECT_LT(player->Session().PositionMs(), 1000);

    // The second run's end comes later than the stopped run's would have: only it ends.
    ASSERT_TRUE(ended.wait(8000));
    ASSERT_TRUE(events.WaitFor("play", kStopped, 3000));
    ASSERT_TRUE(testfiles::DeliverPostedEvents(player.get()));
    // Exactly one Ended in all: only the second run reports an end.
    EXPECT_EQ(ended.count(), 1);
    const QList<RecordedEvent> after = events.OfKind("play");
    // Four play events in all: playing, stopped, playing, and the natural stop.
    ASSERT_EQ(after.size(), 4) << events.Describe().toStdString();
    EXPECT_EQ(after[3].newState, kStopped);
}

// Both handlers are unbound while a stop event is still queued, so neither that stop nor the
// second run's start and end reach the recorder.
TEST(MediaPlayerControl, UnboundHandlersReceiveNothing)
{
    auto player = MakeMoviePlayer();
    EventRecorder events;
    events.Attach(*player, [&] { player->Play(); });
    player->Open(Path("movie.avi"));
    ASSERT_TRUE(events.WaitFor("play", kPlaying)) << events.Describe().toStdString();
    const int before = int(events.Events().size());

    // The stop raises an event; the handler goes before the event loop delivers it.
    QSignalSpy started(&player->Session(), &MediaSession::Started);
    QSignalSpy ended(&player->Session(), &MediaSession::Ended);
    player->Stop();
    player->OnPlayStateChange = nullptr;
    player->OnOpenStateChange = nullptr;
    player->Play();
    // Started may already have fired inside Play, so the count is checked before waiting.
    ASSERT_TRUE(started.count() > 0 || started.wait(3000));
    ASSERT_TRUE(ended.wait(5000));
    QCoreApplication::processEvents();
    // The recorder holds exactly as many events as before the stop.
    EXPECT_EQ(events.Events().size(), before) << events.Describe().toStdString();
}

TEST(MediaPlayerControl, HandlerMayUnbindItselfAndFreeingWithEventsPendingIsSafe)
{
    auto player = MakeMoviePlayer();
    int calls = 0;
    // Counts calls, checks the sender is the control, and unbinds itself on reaching stopped while
    // it is running.
    player->OnPlayStateChange = [&](QObject* sender, int, int newState) {
        ++calls;
        EXPECT_EQ(sender, player.get());
        if (newState == kStopped)
            player->OnPlayStateChange = nullptr;
    };
    player->OnOpenStateChange = [&](QObject*, int, int newState) {
        if (newState == kOpen)
            player->Play();
    };
    player->Open(Path("tone.wav"));
    // Two calls, playing and then stopped, after which the handler must have cleared itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 2; }, 8000));
    EXPECT_FALSE(player->OnPlayStateChange);

    // A stop is raised, then the control goes before the event is delivered.
    player->OnPlayStateChange = [&](QObject*, int, int) { ++calls; };
    player->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 3; }, 3000));
    // Stop raises an event and the control is destroyed at once; processing events afterwards must
    // not call the handler, so calls stays at 3.
    player->Stop();
    player.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 3);
}

// Destroying a playing control at the end of the block must deliver no further open or play events
// to handlers that count them.
TEST(MediaPlayerControl, FreeingWhilePlayingStopsEverythingQuietly)
{
    int calls = 0;
    {
        auto player = MakeMoviePlayer();
        player->OnOpenStateChange = [&](QObject*, int, int newState) {
            ++calls;
            if (newState == kOpen)
                player->Play();
        };
        player->OnPlayStateChange = [&](QObject*, int, int) { ++calls; };
        player->Open(Path("movie.avi"));
        // Waits for a painted frame, so the control is really playing when it is freed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->View().Picture()->PaintedFrames() > 0; }, 5000));
        ASSERT_EQ(player->PlayState(), kPlaying);
    }
    const int before = calls;
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, before);
}

TEST(MediaPlayerControl, FileNameWithAutoStartPlaysAndAnEmptyNameFirstIsNoError)
{
    // The music player's pattern: an empty name, Stop, then the next track.
    TWindowsMediaPlayer player;
    // AutoStart is on by default for this control, unlike the tests' movie-player setup.
    EXPECT_TRUE(player.AutoStart());
    EventRecorder events;
    events.Attach(player);
    player.SetFileName(QString());
    player.Stop();
    player.SetFileName(Path("tone.mp3"));
    // The empty name followed at once by Stop and a real name gives no error; the play events are
    // just the tone's playing and stopped.
    ASSERT_TRUE(events.WaitFor("play", kStopped)) << events.Describe().toStdString();
    EXPECT_FALSE(player.HasError()) << player.ErrorDescription().toStdString();
    const QList<RecordedEvent> play = events.OfKind("play");
    ASSERT_EQ(play.size(), 2) << events.Describe().toStdString();
    EXPECT_EQ(play[0].newState, kPlaying);

    // An empty name left alone is media that cannot play.
    player.SetFileName(QString());
    // The empty name left alone fails: a third play event, stopped, and HasError set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.OfKind("play").size() == 3; }, 3000));
    EXPECT_TRUE(player.HasError());
    EXPECT_EQ(events.OfKind("play")[2].newState, kStopped);
}

TEST(MediaPlayerControl, MuteReachesTheSoundOutputAndPlaybackStillEnds)
{
    auto player = MakeMoviePlayer();
    // The sound output is a QAudioOutput child of the control.
    auto* audio = player->findChild<QAudioOutput*>();
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(player->Mute());
    EventRecorder events;
    events.Attach(*player, [&] { player->Play(); });
    player->Open(Path("movie.mov"));
    // Mute is set after Open, while the media is still opening, and must still reach the sound
    // output.
    player->SetMute(true);
    EXPECT_TRUE(player->Mute());
    EXPECT_TRUE(audio->isMuted());
    ASSERT_TRUE(events.WaitFor("play", kStopped, 10000)) << events.Describe().toStdString();
    // Muted playback runs to its end with just two play events.
    EXPECT_EQ(events.OfKind("play").size(), 2);

    // The menu's Mute shows the setting and changes it.
    QAction* mute = nullptr;
    // The Mute action is found by its text among the control's actions; it is checked while muted
    // and triggering it unmutes both the control and the output.
    for (QAction* action : player->actions()) {
        if (action->text() == QStringLiteral("Mute"))
            mute = action;
    }
    ASSERT_NE(mute, nullptr);
    EXPECT_TRUE(mute->isChecked());
    mute->trigger();
    EXPECT_FALSE(player->Mute());
    EXPECT_FALSE(audio->isMuted());
}

TEST(MediaPlayerControl, BarsStatusLineAndContextMenuFollowTheirSettings)
{
    TWindowsMediaPlayer player;
    player.resize(320, 280);
    player.show();
    auto* bar = player.View().Bar();
    auto* status = player.findChild<QLabel*>(QStringLiteral("status"));
    auto* position = bar->findChild<QWidget*>(QStringLiteral("position"));
    ASSERT_NE(status, nullptr);
    ASSERT_NE(position, nullptr);

    // Defaults of a fresh control: bar and position part shown, status line hidden, actions
    // offered as the context menu.
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(position->isVisible());
    EXPECT_EQ(player.contextMenuPolicy(), Qt::ActionsContextMenu);

    // The bar and the status line are shown independently, and the position part can be hidden
    // inside a shown bar.
    player.SetShowControls(false);
    player.SetShowStatusBar(true);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(status->isVisible());
    player.SetShowControls(true);
    player.SetShowPositionControls(false);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(position->isVisible());
    player.SetEnableContextMenu(false);
    // Turning the context menu off sets Qt::NoContextMenu on the control.
    EXPECT_EQ(player.contextMenuPolicy(), Qt::NoContextMenu);

    // The status line tells the state while the media plays.
    EventRecorder events;
    events.Attach(player);
    // With AutoStart on by default, giving the file name alone starts play.
    player.SetFileName(Path("tone.wav"));
    ASSERT_TRUE(events.WaitFor("play", kPlaying));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Playing"))) << status->text().toStdString();
    // The menu's Stop stops it.
    QAction* stop = nullptr;
    for (QAction* action : player.actions()) {
        if (action->text() == QStringLiteral("Stop"))
            stop = action;
    }
    ASSERT_NE(stop, nullptr);
    // Triggering the menu's Stop changes the state at once, and the status text follows it.
    stop->trigger();
    EXPECT_EQ(player.PlayState(), kStopped);
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Stopped"))) << status->text().toStdString();
}

TEST(MediaPlayerControl, ClickToPlayPausesAndResumesOnlyWhenOn)
{
    auto player = MakeMoviePlayer();
    EventRecorder events;
    events.Attach(*player, [&] { player->Play(); });
    player->Open(Path("movie.wmv"));
    ASSERT_TRUE(events.WaitFor("play", kPlaying)) << events.Describe().toStdString();

    FrameView* picture = player->View().Picture();
    // With ClickToPlay off, a click on the picture leaves the media playing.
    QTest::mouseClick(picture, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(player->PlayState(), kPlaying) << "ClickToPlay is off";

    player->SetClickToPlay(true);
    // Once ClickToPlay is on, a click pauses and a further click resumes.
    QTest::mouseClick(picture, Qt::LeftButton);
    ASSERT_TRUE(events.WaitFor("play", TWindowsMediaPlayer::PlayPaused, 3000)) << events.Describe().toStdString();
    EXPECT_EQ(player->PlayState(), TWindowsMediaPlayer::PlayPaused);
    QTest::mouseClick(picture, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->PlayState() == kPlaying; }, 3000));
    // The handler is unbound before Stop, so the final stop reaches no handler.
    player->OnPlayStateChange = nullptr;
    player->Stop();
}

// For each AutoSize setting a 100 by 100 control is given the 352 by 288 movie; once open it takes
// the picture size only when AutoSize is on, and stays stopped because AutoStart is off.
TEST(MediaPlayerControl, AutoSizeTakesThePictureSizeOnlyWhenOn)
{
    for (const bool autoSize : {true, false}) {
        TWindowsMediaPlayer player;
        player.SetAutoStart(false);
        player.SetShowControls(false);
        player.SetAutoSize(autoSize);
        player.resize(100, 100);
        player.show();
        QSignalSpy opened(&player.Session(), &MediaSession::Opened);
        player.SetFileName(Path("movie.avi"));
        ASSERT_TRUE(opened.wait(5000));
        EXPECT_EQ(player.size(), autoSize ? QSize(352, 288) : QSize(100, 100)) << "AutoSize " << autoSize;
        EXPECT_EQ(player.PlayState(), kStopped) << "AutoStart off: the media waits";
    }
}

TEST(MediaPlayerControl, PictureIsScaledKeepingItsAspectRatio)
{
    auto player = MakeMoviePlayer();
    player->resize(400, 100);  // much wider than the 4:3 picture: black bars left and right
    EventRecorder events;
    events.Attach(*player, [&] { player->Play(); });
    player->Open(Path("movie.mpg"));
    ASSERT_TRUE(events.WaitFor("play", kPlaying));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->View().Picture()->PaintedFrames() > 0; }, 3000));
    // Only the picture widget is grabbed, so the shot's columns match the widget's 400 by 100
    // area.
    const QImage shot = player->View().Picture()->grab().toImage();
    // 4:3 in a height of 100 is 133 wide, centred: columns 0..132 and 267..399 stay black.
    EXPECT_EQ(QColor(shot.pixel(10, 50)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(390, 50)), QColor(Qt::black));
    // The strip from column 134, 132 wide, lies inside the picture, one column clear of its left
    // edge at 133.
    EXPECT_TRUE(LooksLikeTestPattern(shot.copy(134, 0, 132, 100)));
    player->OnPlayStateChange = nullptr;
    player->Stop();
}

// Guards the checker itself: a black picture has no lit samples and a plain red one gives only one
// hue band.
TEST(MediaPlayerControl, PatternCheckRejectsBlackAndPlainPictures)
{
    QImage black(64, 48, QImage::Format_RGB32);
    black.fill(Qt::black);
    QImage plain(64, 48, QImage::Format_RGB32);
    plain.fill(Qt::red);
    EXPECT_FALSE(LooksLikeTestPattern(black));
    EXPECT_FALSE(LooksLikeTestPattern(plain));
}

}  // namespace
