// The Real media control playing real ".rm" clips and ".ram" metafiles made in the build.
#include "EventRecorder.h"
#include "MediaFixtures.h"
#include "TestWait.h"
#include "platform/media/ControlBar.h"
#include "platform/media/FrameView.h"
#include "platform/media/MediaSession.h"
#include "platform/media/MediaView.h"
#include "platform/media/TRealAudio.h"

#include <QAudioOutput>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using mediafixtures::LooksLikeTestPattern;
using mediafixtures::Path;

namespace {

// Play-state values of the Real control that recorded events are compared with.
constexpr int kPlaying = TRealAudio::StatePlaying;
constexpr int kStopped = TRealAudio::StateStopped;

// Set up as the show does: picture only, AutoStart and AutoGotoURL off.
std::unique_ptr<TRealAudio> MakeRealPlayer()
{
    auto real = std::make_unique<TRealAudio>();
    real->SetAutoStart(false);
    real->SetAutoGotoURL(false);
    // "ImageWindow" alone shows the picture and hides the control bar and the status line.
    real->SetControls(QStringLiteral("ImageWindow"));
    real->resize(320, 240);
    // Sized and shown so the picture widget really paints frames and grab() captures them.
    real->show();
    return real;
}

// Run once for a clip and once for a metafile that names a clip.
class MediaRealPlays : public ::testing::TestWithParam<const char*> {};

TEST_P(MediaRealPlays, PlaysTheClipWithItsSizeAndEndsOnTime)
{
    auto real = MakeRealPlayer();
    EventRecorder events;
    events.Attach(*real);
    QSize sizeWhenPlaying;
    // The show's handler: place on 3; on 0 stop, unbind itself and move on.
    real->OnPlayStateChange = [&, record = real->OnPlayStateChange](QObject* sender, int newState) {
        // The recorder's own handler was captured before being replaced, so events are still
        // recorded; the stopped branch then unbinds this wrapper, so no later play events are
        // recorded.
        record(sender, newState);
        if (newState == kPlaying)
            sizeWhenPlaying = QSize(real->GetClipWidth(), real->GetClipHeight());
        if (newState == kStopped) {
            // DoStop on media that has just stopped; the test expects it to raise no further
            // event.
            real->DoStop();
            real->OnPlayStateChange = nullptr;
        }
    };

    real->SetSource(Path(GetParam()));
    // 1000 is above the volume range and must read back as 100.
    real->SetVolume(1000);
    real->DoPlay();
    ASSERT_TRUE(events.WaitFor("play", kPlaying)) << events.Describe().toStdString();
    // Waits up to 3 seconds for a painted frame before grabbing, so the check does not see an
    // empty widget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return real->View().Picture()->PaintedFrames() > 0; }, 3000));
    EXPECT_TRUE(LooksLikeTestPattern(real->grab().toImage()));
    ASSERT_TRUE(events.WaitFor("play", kStopped, 10000)) << events.Describe().toStdString();
    // Lets events queued by the handler's DoStop arrive before the recorded events are counted.
    QCoreApplication::processEvents();

    EXPECT_EQ(sizeWhenPlaying, QSize(320, 240));
    EXPECT_EQ(real->GetVolume(), 100);
    EXPECT_TRUE(events.OfKind("error").isEmpty()) << events.Describe().toStdString();
    const QList<RecordedEvent> play = events.OfKind("play");
    ASSERT_GE(play.size(), 2);
    EXPECT_EQ(play[play.size() - 2].newState, kPlaying);
    EXPECT_EQ(play.last().newState, kStopped);
    EXPECT_EQ(events.OfKind("play").size(), play.size()) << "the DoStop in the handler reports nothing";
    const qint64 playedMs = play.last().atMs - play[play.size() - 2].atMs;
    // Time from playing to stopped must be near the clip's two seconds, within one second either
    // way: 2400 ms passes, 3100 ms fails.
    EXPECT_NEAR(double(playedMs), 2000.0, 1000.0) << events.Describe().toStdString();
}

// Test names come from the file names with dots made underscores, such as clip_rm.
INSTANTIATE_TEST_SUITE_P(Fixtures, MediaRealPlays, ::testing::Values("clip.rm", "clip.ram"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return QString::fromLatin1(info.param).replace('.', '_').toStdString();
                         });

// A source expected to fail, with a name that labels the test.
struct RealFailCase {
    const char* name;
    QString source;
};

// Lets gtest print a case by its name rather than by its raw bytes.
void PrintTo(const RealFailCase& c, std::ostream* os) { *os << c.name; }

class MediaRealFails : public ::testing::TestWithParam<RealFailCase> {};

TEST_P(MediaRealFails, RaisesAnErrorMessageAndReportsAStopOncePlayIsAsked)
{
    auto real = MakeRealPlayer();
    EventRecorder events;
    events.Attach(*real);
    real->SetSource(GetParam().source);
    real->DoPlay();
    // The stop event is waited for first; the error message is allowed to come later, so it is
    // waited for on its own.
    ASSERT_TRUE(events.WaitFor("play", kStopped)) << events.Describe().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.OfKind("error").isEmpty(); }, 5000));
    EXPECT_FALSE(events.OfKind("error")[0].text.trimmed().isEmpty());
    // No playing state is ever reported and the clip width stays 0.
    EXPECT_EQ(events.IndexOf("play", kPlaying), -1);
    EXPECT_EQ(real->GetClipWidth(), 0);

    // Asking again still says at once that nothing plays.
    const int stops = int(events.OfKind("play").size());
    // A second DoPlay on the same failed source must raise one more play event, and it must be
    // stopped.
    real->DoPlay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.OfKind("play").size() > stops; }, 2000));
    EXPECT_EQ(events.OfKind("play").last().newState, kStopped);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, MediaRealFails,
    ::testing::Values(RealFailCase{"missing_clip", Path("no-such-clip.rm")},
                      RealFailCase{"empty_source", QString()},
                      RealFailCase{"metafile_without_playable_address", Path("broken.ram")},
                      RealFailCase{"missing_metafile", Path("no-such-list.ram")},
                      RealFailCase{"damaged_file", Path("damaged.avi")}),
    [](const ::testing::TestParamInfo<RealFailCase>& info) { return std::string(info.param.name); });

// A source that cannot play, given without DoPlay, raises an error message but no play-state event
// at all.
TEST(MediaRealControl, ErrorsWithoutPlayAreReportedButNoStop)
{
    auto real = MakeRealPlayer();
    EventRecorder events;
    events.Attach(*real);
    real->SetSource(Path("noise.wmv"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.OfKind("error").isEmpty(); }, 5000));
    // Lets any queued play event arrive before checking that none came.
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.OfKind("play").isEmpty()) << events.Describe().toStdString();
    EXPECT_FALSE(real->LastErrorText().isEmpty());
}

TEST(MediaRealControl, StopBeforeTheEndReportsOneStop)
{
    auto real = MakeRealPlayer();
    EventRecorder events;
    events.Attach(*real);
    real->SetMute(true);
    real->SetSource(Path("clip.rm"));
    real->DoPlay();
    ASSERT_TRUE(events.WaitFor("play", kPlaying)) << events.Describe().toStdString();
    EXPECT_TRUE(real->GetMute());
    // Mute set before the source must still reach the control's QAudioOutput child.
    EXPECT_TRUE(real->findChild<QAudioOutput*>()->isMuted());

    real->DoStop();
    // The state reads stopped straight after DoStop, before any queued event is delivered.
    EXPECT_EQ(real->GetPlayState(), kStopped);
    // A second DoStop on stopped media, which must add nothing.
    real->DoStop();
    // The spy is made after the stop, so it only counts an end of the stopped run that arrives
    // later.
    QSignalSpy ended(&real->Session(), &MediaSession::Ended);
    // Delivers the control's queued events, so a stop event still waiting in the queue would be
    // recorded before counting.
    ASSERT_TRUE(testfiles::DeliverPostedEvents(real.get()));
    // Counts recorded play events that end in stopped; exactly one is allowed.
    const auto stopsSoFar = [&] {
        int stops = 0;
        for (const RecordedEvent& event : events.OfKind("play"))
            stops += event.newState == kStopped;
        return stops;
    };
    EXPECT_EQ(events.OfKind("play").last().newState, kStopped);
    EXPECT_EQ(stopsSoFar(), 1) << events.Describe().toStdString();

    // A second control plays the clip from its start: its end comes later than the stopped
    // run's would have, so by then any end of the stopped run has arrived.
    auto second = MakeRealPlayer();
    second->SetMute(true);
    QSignalSpy secondEnded(&second->Session(), &MediaSession::Ended);
    second->SetSource(Path("clip.rm"));
    second->DoPlay();
    // Waits up to 8 seconds for the second control's run of the same clip to end.
    ASSERT_TRUE(secondEnded.wait(8000));
    ASSERT_TRUE(testfiles::DeliverPostedEvents(real.get()));
    // The first control saw neither an Ended signal nor an extra stop event.
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(stopsSoFar(), 1) << events.Describe().toStdString();
}

// AutoStart is off by default; once on, setting the source alone starts play, and after both
// handlers are unbound the end still stops the media without any recorded event.
TEST(MediaRealControl, AutoStartPlaysOnSourceAndUnboundHandlersHearNothing)
{
    TRealAudio real;
    EXPECT_FALSE(real.AutoStart());
    real.SetAutoStart(true);
    EventRecorder events;
    events.Attach(real);
    real.SetSource(Path("clip.ram"));
    ASSERT_TRUE(events.WaitFor("play", kPlaying)) << events.Describe().toStdString();
    real.OnPlayStateChange = nullptr;
    real.OnErrorMessage = nullptr;
    const int before = int(events.Events().size());
    QSignalSpy ended(&real.Session(), &MediaSession::Ended);
    // The Ended signal is waited for directly, because with the handlers unbound the recorder
    // hears nothing.
    ASSERT_TRUE(ended.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(real.GetPlayState(), kStopped);
    EXPECT_EQ(int(events.Events().size()), before) << events.Describe().toStdString();
}

// Expected visibility of the picture, the control bar and the status line for one controls string.
struct ControlsCase {
    const char* controls;
    bool picture, bar, status;
};

TEST(MediaRealControl, ControlsChooseThePartsShown)
{
    // Part names are matched in any case and with spaces after commas; "All" shows every part, and
    // Controls() returns the string as given.
    const ControlsCase cases[] = {
        {"ImageWindow", true, false, false},
        {"ImageWindow,ControlPanel,StatusBar", true, true, true},
        {"imagewindow, controlpanel", true, true, false},
        {"ControlPanel", false, true, false},
        {"All", true, true, true},
    };
    TRealAudio real;
    real.resize(320, 300);
    // Shown, so isVisible reports what each controls string chose.
    real.show();
    auto* status = real.findChild<QLabel*>(QStringLiteral("status"));
    ASSERT_NE(status, nullptr);
    for (const ControlsCase& c : cases) {
        real.SetControls(QString::fromLatin1(c.controls));
        EXPECT_EQ(real.Controls(), QString::fromLatin1(c.controls));
        EXPECT_EQ(real.View().Picture()->isVisible(), c.picture) << c.controls;
        EXPECT_EQ(real.View().Bar()->isVisible(), c.bar) << c.controls;
        EXPECT_EQ(status->isVisible(), c.status) << c.controls;
    }
}

TEST(MediaRealControl, VolumeIsClampedToItsRange)
{
    TRealAudio real;
    auto* audio = real.findChild<QAudioOutput*>();
    ASSERT_NE(audio, nullptr);
    // Volume 0..100 maps onto the audio output's 0.0..1.0, so 50 gives 0.5; -3 is clamped to 0 and
    // 1000 to 100.
    real.SetVolume(50);
    EXPECT_EQ(real.GetVolume(), 50);
    EXPECT_FLOAT_EQ(audio->volume(), 0.5f);
    real.SetVolume(-3);
    EXPECT_EQ(real.GetVolume(), 0);
    real.SetVolume(1000);
    EXPECT_EQ(real.GetVolume(), 100);
}

}  // namespace
