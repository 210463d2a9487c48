// Media that the backend player fails on, made by ffmpeg: MPEG program streams that name
// their picture size only with the first frame (short, odd frame rates, a first frame
// stamped late), VP9 in AVI, QuickTime RPZA, Microsoft ADPCM that the backend ends early,
// raw YUV9. Each plays to its end with its picture through the movie control, by whichever
// player can; a movie whose picture neither player decodes reports an error. Our player on
// its own: pause, stop, seek and sound-only media.
#include "EventRecorder.h"
#include "MediaFixtures.h"
#include "platform/media/FrameView.h"
#include "platform/media/MediaSession.h"
#include "platform/media/MediaView.h"
#include "platform/media/TWindowsMediaPlayer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using mediafixtures::LooksLikeTestPattern;
using mediafixtures::Path;

namespace {

constexpr int kPlaying = TWindowsMediaPlayer::PlayPlaying;
constexpr int kStopped = TWindowsMediaPlayer::PlayStopped;
constexpr int kOpen = TWindowsMediaPlayer::OpenOpen;
// How far the end may be from the media's length.
constexpr qint64 kEndToleranceMs = 500;
// How much longer than the media playing may take: starting up on a busy machine, and the
// slower sanitizer build.
constexpr qint64 kStartSlackMs = 1000;

std::unique_ptr<TWindowsMediaPlayer> MakeMoviePlayer(MediaSession::PlayerChoice choice)
{
    auto player = std::make_unique<TWindowsMediaPlayer>();
    player->SetAutoStart(false);
    player->SetShowControls(false);
    player->SetAutoSize(false);
    player->SetEnableContextMenu(false);
    player->SetClickToPlay(false);
    player->Session().SetPlayerChoice(choice);
    player->resize(320, 240);
    player->show();
    return player;
}

struct FileCase {
    const char* file;
    int width;  // 0 for sound only
    int height;
    qint64 lengthMs;
    // Extra time allowed when the backend gives up part way and ours plays on from there.
    qint64 switchAllowanceMs;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.file; }

std::string CaseName(const char* file) { return QString::fromLatin1(file).replace('.', '_').replace('-', '_').toStdString(); }

struct PlayResult {
    QSize sizeWhenOpen;
    qint64 playedMs = -1;
    qint64 endPositionMs = -1;
    int paintedFrames = 0;
    QImage picture;
    bool ended = false;
};

// Opens the file as the show does, plays it to its end and records what happened.
PlayResult PlayToTheEnd(TWindowsMediaPlayer& player, EventRecorder& events, const QString& path, qint64 lengthMs)
{
    PlayResult result;
    events.Attach(player, [&] {
        result.sizeWhenOpen = QSize(player.ImageSourceWidth(), player.ImageSourceHeight());
        player.Play();
    });
    QSignalSpy ended(&player.Session(), &MediaSession::Ended);
    QObject::connect(&player.Session(), &MediaSession::FrameReceived, &player, [&] {
        if (result.picture.isNull() && player.View().Picture()->PaintedFrames() > 0)
            result.picture = player.grab().toImage();
    });
    QObject::connect(&player.Session(), &MediaSession::Ended, &player,
                     [&] { result.endPositionMs = player.Session().PositionMs(); });
    player.Open(path);
    if (!events.WaitFor("play", kPlaying, 10000))
        return result;
    result.ended = events.WaitFor("play", kStopped, int(lengthMs) + 10000) && !ended.isEmpty();
    const QList<RecordedEvent> play = events.OfKind("play");
    if (play.size() >= 2)
        result.playedMs = play.last().atMs - play.first().atMs;
    result.paintedFrames = player.View().Picture()->PaintedFrames();
    return result;
}

class FallbackPlays : public ::testing::TestWithParam<FileCase> {};

TEST_P(FallbackPlays, ToItsEndWithItsPicture)
{
    const FileCase& c = GetParam();
    auto player = MakeMoviePlayer(MediaSession::PlayerChoice::Automatic);
    EventRecorder events;
    const PlayResult result = PlayToTheEnd(*player, events, Path(c.file), c.lengthMs);

    ASSERT_TRUE(result.ended) << player->ErrorDescription().toStdString() << " | " << events.Describe().toStdString();
    EXPECT_FALSE(player->HasError()) << player->ErrorDescription().toStdString();
    EXPECT_EQ(result.sizeWhenOpen, QSize(c.width, c.height));
    EXPECT_EQ(events.OfKind("play").size(), 2) << events.Describe().toStdString();
    EXPECT_GE(result.playedMs, c.lengthMs - kEndToleranceMs) << events.Describe().toStdString();
    EXPECT_LE(result.playedMs, c.lengthMs + kStartSlackMs + c.switchAllowanceMs)
        << events.Describe().toStdString();
    if (c.width > 0) {
        EXPECT_GT(result.paintedFrames, 0);
        EXPECT_TRUE(LooksLikeTestPattern(result.picture)) << "painted: " << result.paintedFrames;
    } else {
        EXPECT_FALSE(player->View().Picture()->isVisible());
    }
}

// On a busy machine the backend was seen to give up at the very end of the PAL stream before
// any picture of it came; ours then plays the movie again from its start.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, FallbackPlays,
    ::testing::Values(FileCase{"ps-pal.mpg", 720, 576, 1000, 1000}, FileCase{"ps-short.mpg", 352, 288, 800, 0},
                      FileCase{"ps-ntsc.mpg", 320, 240, 2000, 0}, FileCase{"ps-offset.mpg", 480, 360, 2000, 0},
                      FileCase{"movie.wmv", 320, 240, 2000, 0}, FileCase{"vp9.avi", 320, 240, 2000, 0},
                      FileCase{"rpza.mov", 256, 192, 2000, 0}, FileCase{"yuv9.avi", 128, 96, 2000, 0},
                      FileCase{"yvu9.avi", 160, 120, 2000, 0}, FileCase{"adpcm.wav", 0, 0, 3300, 500}),
    [](const auto& info) { return CaseName(info.param.file); });

// The same files through our player alone: it plays every one of them to its end.
class FfmpegPlays : public ::testing::TestWithParam<FileCase> {};

TEST_P(FfmpegPlays, ToItsEndWithItsPicture)
{
    const FileCase& c = GetParam();
    auto player = MakeMoviePlayer(MediaSession::PlayerChoice::FfmpegOnly);
    EventRecorder events;
    const PlayResult result = PlayToTheEnd(*player, events, Path(c.file), c.lengthMs);

    ASSERT_TRUE(result.ended) << player->ErrorDescription().toStdString() << " | " << events.Describe().toStdString();
    EXPECT_EQ(player->Session().PlayerName(), QStringLiteral("ffmpeg"));
    EXPECT_EQ(result.sizeWhenOpen, QSize(c.width, c.height));
    EXPECT_GE(result.playedMs, c.lengthMs - kEndToleranceMs);
    EXPECT_LE(result.playedMs, c.lengthMs + kStartSlackMs);
    EXPECT_NEAR(double(result.endPositionMs), double(c.lengthMs), double(kEndToleranceMs));
    if (c.width > 0) {
        EXPECT_GT(result.paintedFrames, 0);
        EXPECT_TRUE(LooksLikeTestPattern(result.picture));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FfmpegPlays,
    ::testing::Values(FileCase{"ps-pal.mpg", 720, 576, 1000, 0}, FileCase{"ps-offset.mpg", 480, 360, 2000, 0},
                      FileCase{"movie.wmv", 320, 240, 2000, 0}, FileCase{"movie.mov", 400, 300, 2000, 0},
                      FileCase{"clip.rm", 320, 240, 2000, 0}, FileCase{"yuv9.avi", 128, 96, 2000, 0},
                      FileCase{"adpcm.wav", 0, 0, 3300, 0}, FileCase{"tone.mp3", 0, 0, 1000, 0}),
    [](const auto& info) { return CaseName(info.param.file); });

TEST(MediaFallback, TheBackendAloneCannotPlayWhatOursPlays)
{
    // yvu9.avi: the backend decodes it, but its frames come labelled with another layout
    // than their planes have; they are never read, so its picture stays black.
    for (const char* file : {"vp9.avi", "yuv9.avi", "yvu9.avi"}) {
        auto player = MakeMoviePlayer(MediaSession::PlayerChoice::BackendOnly);
        EventRecorder events;
        events.Attach(*player, [&] { player->Play(); });
        player->Open(Path(file));
        ASSERT_TRUE(events.WaitFor("play", kStopped)) << file << ": " << events.Describe().toStdString();
        EXPECT_TRUE(player->HasError()) << file;
        EXPECT_EQ(player->View().Picture()->PaintedFrames(), 0) << file;
    }
}

TEST(MediaFallback, AMovieWhosePictureNeitherPlayerDecodesIsAnError)
{
    for (auto choice : {MediaSession::PlayerChoice::Automatic, MediaSession::PlayerChoice::FfmpegOnly}) {
        auto player = MakeMoviePlayer(choice);
        EventRecorder events;
        events.Attach(*player, [&] { player->Play(); });
        player->Open(Path("undecodable.avi"));
        ASSERT_TRUE(events.WaitFor("play", kStopped)) << events.Describe().toStdString();
        EXPECT_TRUE(player->HasError());
        EXPECT_TRUE(player->ErrorDescription().contains(QStringLiteral("picture")))
            << player->ErrorDescription().toStdString();
        EXPECT_EQ(events.IndexOf("open", kOpen), -1) << events.Describe().toStdString();
        EXPECT_EQ(events.IndexOf("play", kPlaying), -1) << "no sound-only show of a movie";
        EXPECT_EQ(player->ImageSourceWidth(), 0);
    }
}

TEST(FfmpegPlayerControl, PauseHoldsThePositionAndPlayGoesOn)
{
    auto player = MakeMoviePlayer(MediaSession::PlayerChoice::FfmpegOnly);
    EventRecorder events;
    events.Attach(*player, [&] { player->Play(); });
    player->Open(Path("movie.avi"));
    ASSERT_TRUE(events.WaitFor("play", kPlaying)) << events.Describe().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->Session().PositionMs() > 500; }, 3000));

    player->Pause();
    ASSERT_TRUE(events.WaitFor("play", TWindowsMediaPlayer::PlayPaused, 2000));
    const qint64 held = player->Session().PositionMs();
    const int painted = player->View().Picture()->PaintedFrames();
    QSignalSpy frames(&player->Session(), &MediaSession::FrameReceived);
    EXPECT_FALSE(frames.wait(600)) << "no frames while paused";
    EXPECT_EQ(player->Session().PositionMs(), held);
    EXPECT_GT(painted, 0);

    player->Play();
    ASSERT_TRUE(events.WaitFor("play", kStopped, 5000)) << events.Describe().toStdString();
    EXPECT_FALSE(player->HasError());
    EXPECT_NEAR(double(player->Session().PositionMs()), 2000.0, double(kEndToleranceMs));
}

TEST(FfmpegPlayerControl, StopRewindsAndSeekMovesOn)
{
    auto player = MakeMoviePlayer(MediaSession::PlayerChoice::FfmpegOnly);
    EventRecorder events;
    events.Attach(*player, [&] { player->Play(); });
    player->Open(Path("movie.mov"));
    ASSERT_TRUE(events.WaitFor("play", kPlaying)) << events.Describe().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->Session().PositionMs() > 400; }, 3000));

    player->Stop();
    EXPECT_EQ(player->PlayState(), kStopped);
    EXPECT_EQ(player->Session().PositionMs(), 0);
    QSignalSpy ended(&player->Session(), &MediaSession::Ended);
    EXPECT_FALSE(ended.wait(800)) << "a stopped movie does not end on its own";

    // Playing again starts at the beginning; a seek near the end ends it soon after.
    player->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->PlayState() == kPlaying; }, 2000));
    EXPECT_LT(player->Session().PositionMs(), 500);
    QElapsedTimer sinceSeek;
    sinceSeek.start();
    player->Session().Seek(1600);
    EXPECT_GE(player->Session().PositionMs(), 1600);
    ASSERT_TRUE(ended.wait(3000));
    EXPECT_LT(sinceSeek.elapsed(), 1200);
    EXPECT_NEAR(double(player->Session().PositionMs()), 2000.0, double(kEndToleranceMs));
}

}  // namespace
