// The show's background music over real tracks made by ffmpeg: the order, the pause after
// each track, stored tracks, muting, an empty list, a track that cannot be played, one track
// chosen at random, and the music going on while the items change.

#include "saver/show/UnitMain.h"

#include "ShowFixture.h"
#include "ShowMedia.h"
#include "TestFiles.h"
#include "TestWait.h"

#include "platform/media/TWindowsMediaPlayer.h"
#include "saver/show/BackgroundMusic.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

struct TTrackEvent {
    bool Started;  // a track was given to the player; else one ended
    int IndexOrPause;
    QString File;
    qint64 AtMs;
};

class Music : public ShowFixture {
protected:
    void SetUp() override
    {
        ShowFixture::SetUp();
        MediaPlayerAvailable = true;
        Package->MusicInterval = 1;
    }

    std::unique_ptr<TFormMain> Start()
    {
        auto form = std::make_unique<TFormMain>();
        Clock.start();
        form->show();
        if (TBackgroundMusic* music = form->Music()) {
            QObject::connect(music, &TBackgroundMusic::TrackStarted, form.get(), [this](int index, const QString& file) {
                Events.push_back({true, index, file, Clock.elapsed()});
            });
            QObject::connect(music, &TBackgroundMusic::TrackEnded, form.get(), [this](int pauseMs) {
                Events.push_back({false, pauseMs, {}, Clock.elapsed()});
            });
        }
        return form;
    }

    std::vector<TTrackEvent> Started() const
    {
        std::vector<TTrackEvent> started;
        std::copy_if(Events.begin(), Events.end(), std::back_inserter(started), [](const auto& e) { return e.Started; });
        return started;
    }

    bool WaitForStarts(std::size_t count, int timeoutMs = 20000)
    {
        return testfiles::WaitUntil([&] { return Started().size() >= count; }, timeoutMs);
    }

    // A stored track of `seconds` at `frequency`.
    void AddStoredTrack(const QByteArray& name, int frequency, double seconds)
    {
        const QString source = showmedia::MakeTone(Folder, "source-" + name, frequency, seconds);
        const QByteArray archive = testfiles::ReadFile(MediaFileName);
        const QByteArray bytes = testfiles::ReadFile(source);
        TItemRecord track;
        track.Kind = 5;
        track.Offset = std::int32_t(archive.size());
        track.Size = std::int32_t(bytes.size());
        track.FileName = name;
        testfiles::WriteFile(MediaFileName, archive + bytes);
        Package->MusicItems.Add(std::move(track));
    }

    void AddExternalTrack(const QString& path)
    {
        TItemRecord track;
        track.Kind = 5;
        track.Offset = OffsetExternalFile;
        track.FileName = path.toLocal8Bit();
        Package->MusicItems.Add(std::move(track));
    }

    QElapsedTimer Clock;
    std::vector<TTrackEvent> Events;
};

}  // namespace

// Repeat over three stored tracks: 0, 1, 2, 0, each copied into the temp folder under its
// own name, each followed by its end and a pause of MusicInterval seconds; meanwhile the
// pictures of the show change every second without touching the music.
TEST_F(Music, RepeatOrderWithThePauseAcrossItems)
{
    AddStoredTrack("one.mp3", 440, 0.6);
    AddStoredTrack("two.mp3", 550, 0.6);
    AddStoredTrack("three.mp3", 660, 0.6);
    AddPicture(qRgb(255, 0, 0));
    AddPicture(qRgb(0, 255, 0));
    auto form = Start();
    ASSERT_NE(form->MusicControl, nullptr);
    EXPECT_GE(form->MusicControl->y(), form->height()) << "the player lies below the visible screen";
    int steps = 0;
    QObject::connect(form->TimerPlayer, &QTimer::timeout, form.get(), [&] { ++steps; });
    ASSERT_TRUE(WaitForStarts(4, 30000));
    const auto started = Started();
    const int expected[] = {0, 1, 2, 0};
    const char* names[] = {"one.mp3", "two.mp3", "three.mp3", "one.mp3"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(started[i].IndexOrPause, expected[i]) << "start " << i;
        EXPECT_EQ(started[i].File, TempDir + "/" + names[i]) << "start " << i;
    }
    EXPECT_LE(started[0].AtMs, 1000) << "the first track starts at once";
    // Between two starts: the track's 0.6 s, its end, then the pause of one second.
    for (int i = 1; i < 4; ++i) {
        const qint64 gap = started[i].AtMs - started[i - 1].AtMs;
        EXPECT_GE(gap, 1500) << "start " << i;
        EXPECT_LE(gap, 6000) << "start " << i;
    }
    int ends = 0;
    for (const TTrackEvent& e : Events)
        if (!e.Started) {
            ++ends;
            EXPECT_EQ(e.IndexOrPause, 1000);
        }
    EXPECT_GE(ends, 3);
    EXPECT_GE(steps, 3) << "the pictures went on while the music played";
    TItemRecord third;
    Package->MusicItems.GetItem(2, third);
    EXPECT_EQ(testfiles::ReadFile(TempDir + "/three.mp3").size(), third.Size);
}

// No player, and so no music, when music is muted, when there are no tracks, or when the
// player is not available.
TEST_F(Music, NoPlayerWithoutMusic)
{
    const QString tone = showmedia::MakeTone(Folder, "tone.mp3", 440, 0.3);
    struct Row {
        const char* name;
        bool mute, tracks, available;
    } rows[] = {{"muted", true, true, true}, {"no tracks", false, false, true}, {"no player", false, true, false}};
    for (const Row& row : rows) {
        Package->MusicItems.Clear();
        if (row.tracks)
            AddExternalTrack(tone);
        Package->MusicMute = row.mute;
        MediaPlayerAvailable = row.available;
        AddPicture(qRgb(1, 2, 3));
        auto form = Start();
        EXPECT_EQ(form->MusicControl, nullptr) << row.name;
        EXPECT_FALSE(form->TimerMusic->isActive()) << row.name;
        EXPECT_TRUE(form->findChildren<TWindowsMediaPlayer*>().empty()) << row.name;
    }
}

// A track the player cannot open (noise, then a missing file) is skipped after the pause and
// the good track plays.
TEST_F(Music, UnplayableTracksAreSkippedAfterThePause)
{
    AddExternalTrack(showmedia::MakeNoise(Folder, "noise.mp3", 20000));
    AddExternalTrack(Folder + "/missing.mp3");
    AddExternalTrack(showmedia::MakeTone(Folder, "good.mp3", 440, 0.4));
    auto form = Start();
    ASSERT_TRUE(WaitForStarts(4, 30000));
    const auto started = Started();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(started[i].IndexOrPause, i % 3) << "start " << i;
    for (int i = 1; i < 3; ++i)
        EXPECT_GE(started[i].AtMs - started[i - 1].AtMs, 950) << "no pause after the failed track " << i - 1;
    // The good track played to its end before the list began again.
    EXPECT_GE(started[3].AtMs - started[2].AtMs, 1350);
}

// With MusicInterval 0 a list of broken tracks is still tried only about once a second.
TEST_F(Music, BrokenTracksWithoutAPauseDoNotSpin)
{
    Package->MusicInterval = 0;
    AddExternalTrack(Folder + "/missing.mp3");
    auto form = Start();
    ASSERT_TRUE(WaitForStarts(3, 10000));
    const auto started = Started();
    EXPECT_GE(started[2].AtMs - started[0].AtMs, 1900);
}

// MusicRandomOne: one track, drawn when the show starts, plays again and again; over several
// shows different tracks are drawn.
TEST_F(Music, RandomOnePlaysOneTrackAgain)
{
    Package->MusicRandomOne = true;
    Package->MusicPlayOrder = 0;
    for (int i = 0; i < 3; ++i)
        AddExternalTrack(showmedia::MakeTone(Folder, QStringLiteral("t%1.mp3").arg(i), 400 + 100 * i, 0.3));
    std::set<int> chosen;
    for (int show = 0; show < 8 && chosen.size() < 2; ++show) {
        Events.clear();
        auto form = Start();
        ASSERT_TRUE(WaitForStarts(show == 0 ? 3 : 1, 20000));
        const auto started = Started();
        for (const TTrackEvent& e : started)
            EXPECT_EQ(e.IndexOrPause, started[0].IndexOrPause) << "show " << show;
        chosen.insert(started[0].IndexOrPause);
    }
    EXPECT_GE(chosen.size(), 2u) << "the track is drawn at random";
}
