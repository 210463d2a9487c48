// The panel player on its own panel (offscreen): switching viewers by kind, fitting
// pictures, the audio strip, starting media, and the messages for missing controls.
#include "../flash/SwfFixtures.h"
#include "../media/MediaFixtures.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "TwoColourPicture.h"
#include "platform/flash/ShockwaveFlash.h"
#include "platform/media/MediaSession.h"
#include "platform/media/TRealAudio.h"
#include "platform/media/TWindowsMediaPlayer.h"
#include "saver/SaverGlobals.h"
#include "saver/playback/UnitMediaPlayer.h"

#include <QLabel>
#include <QPointer>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

namespace {

// The controls that the start-up probe found, for one test.
struct Availability {
    // Both default to true, so Make() without an argument creates both controls.
    bool mediaPlayer = true;
    bool real = true;
};

class PanelPlayer : public ::testing::Test {
public:
    // Paths are valid only while the suite's folder exists, between SetUpTestSuite and
    // TearDownTestSuite.
    static QString File(const QString& name) { return *folder + "/" + name; }
    static QString Media(const QString& name) { return mediafixtures::Path(name); }

protected:
    // This runs for each suite using the fixture, including the parameterised suites derived from
    // it. Each gets its own temporary folder.
    static void SetUpTestSuite()
    {
        folder = new QString(testfiles::MakeTempFolder());
        // The three pictures give a wide, a tall and a large case, with red on the left and green
        // on the right.
        testpictures::MakeRedGreenPicture(*folder + "/picture.jpg", 160, 90);
        testpictures::MakeRedGreenPicture(*folder + "/second.bmp", 90, 160);
        testpictures::MakeRedGreenPicture(*folder + "/large.jpg", 3000, 1500);
        // damaged.jpg and damaged.swf carry their kind's extension but cannot be loaded.
        // UnreadableFilesFailButKeepTheirViewer depends on both.
        testfiles::WriteFile(*folder + "/damaged.jpg", QByteArray("\xff\xd8\xff\xe0 not really", 16));
        testfiles::WriteFile(*folder + "/notes.txt", "text");
        testfiles::WriteFile(*folder + "/damaged.swf", "FWS\x08 too short");
        // Two movies of different sizes let the same-kind test replace one with the other.
        swffixtures::MakeFfmpegSwf(*folder, "movie.swf", 160, 120, 10, 30);
        swffixtures::MakeFfmpegSwf(*folder, "other.swf", 80, 60, 10, 30);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    void TearDown() override
    {
        // The player is freed before the availability flags are cleared, so the next test's Make
        // starts from false rather than from this test's values.
        player.reset();
        MediaPlayerAvailable = RealAvailable = false;
    }

    // The availability globals are set before the player is built, because construction decides
    // from them which controls exist (see MissingControlsAreNotCreated). Calling Make again
    // replaces the earlier player.
    TVtMediaPlayer& Make(QSize size = {320, 240}, Availability available = {})
    {
        MediaPlayerAvailable = available.mediaPlayer;
        RealAvailable = available.real;
        player = std::make_unique<TVtMediaPlayer>(0, 0, 0, size.width(), size.height(), Qt::black);
        return *player;
    }

    // Names of the viewers the panel shows.
    std::set<std::string> Visible() const
    {
        // Visibility is taken relative to the panel, so it works offscreen. A missing control is a
        // null pointer and is skipped.
        std::set<std::string> names;
        const std::pair<const char*, QWidget*> viewers[] = {
            {"Image", player->Image},           {"Flash", player->Flash},
            {"MediaPlayer", player->MediaPlayer}, {"RealPlayer", player->RealPlayer},
            {"MessageLabel", player->MessageLabel},
        };
        for (const auto& [name, widget] : viewers)
            if (widget && widget->isVisibleTo(player->Panel))
                names.insert(name);
        return names;
    }

    // Lets every event queued so far be delivered.
    static void DeliverQueuedEvents()
    {
        // A queued call runs after everything queued before it, so once it has run those earlier
        // events have been delivered. The result of the wait is ignored.
        bool delivered = false;
        QMetaObject::invokeMethod(qApp, [&] { delivered = true; }, Qt::QueuedConnection);
        testfiles::WaitUntil([&] { return delivered; });
    }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite, so it is null outside a suite
    // run.
    static QString* folder;
    std::unique_ptr<TVtMediaPlayer> player;
};

QString* PanelPlayer::folder = nullptr;

TEST_F(PanelPlayer, StartsWithEveryViewerHiddenAtThePanelsSize)
{
    TVtMediaPlayer& p = Make({300, 200});
    EXPECT_TRUE(p.Panel->isVisible());
    EXPECT_EQ(p.Panel->size(), QSize(300, 200));
    // The panel is painted with the colour given to the constructor, black here.
    EXPECT_EQ(p.Panel->grab().toImage().pixel(150, 100), qRgb(0, 0, 0));
    EXPECT_EQ(p.MediaKind, MediaKindNone);
    EXPECT_FALSE(p.AutoPlay);
    EXPECT_TRUE(p.LastError.isEmpty());
    EXPECT_TRUE(Visible().empty());
    // Every viewer starts with the panel's full rectangle, even while hidden.
    for (QWidget* viewer : {static_cast<QWidget*>(p.Image), static_cast<QWidget*>(p.Flash),
                            static_cast<QWidget*>(p.MediaPlayer), static_cast<QWidget*>(p.RealPlayer),
                            static_cast<QWidget*>(p.MessageLabel)})
        EXPECT_EQ(viewer->geometry(), QRect(0, 0, 300, 200)) << viewer->metaObject()->className();
    // Giving a file must not start it, and the movie control keeps the bounds it is given.
    EXPECT_FALSE(p.MediaPlayer->AutoStart());
    EXPECT_FALSE(p.MediaPlayer->AutoSize());
    EXPECT_FALSE(p.RealPlayer->AutoStart());
    EXPECT_FALSE(p.Flash->Menu());
}

TEST_F(PanelPlayer, MissingControlsAreNotCreated)
{
    TVtMediaPlayer& p = Make({100, 100}, {false, false});
    EXPECT_EQ(p.MediaPlayer, nullptr);
    EXPECT_EQ(p.RealPlayer, nullptr);
    EXPECT_NE(p.Flash, nullptr);
    // With both controls null, both calls must complete without touching them.
    p.SetHideControls(true);  // nothing to hide, and nothing breaks
    p.SetHideControls(false);
}

// One PlayFile after the other on the same player, with what each must leave behind.
struct Step {
    // Paths are functions because the folder exists only once the suite has been set up, after
    // this table type is in use.
    std::function<QString()> file;
    // LastError is checked against a function of the file and the error held before the step.
    bool result;
    TMediaKind kind;
    std::set<std::string> visible;
    std::function<QString(const QString& file, const QString& before)> lastError;
};

TEST_F(PanelPlayer, SwitchesViewersByTheKindOfEachFile)
{
    TVtMediaPlayer& p = Make();
    p.AutoPlay = true;
    // The three outcomes for LastError are cleared, kept from before, or the not-found text built
    // from the file name.
    const auto none = [](const QString&, const QString&) { return QString(); };
    const auto unchanged = [](const QString&, const QString& before) { return before; };
    const auto noFound = [](const QString& file, const QString&) { return file + " was no found."; };
    const Step steps[] = {
        {[] { return File("picture.jpg"); }, true, MediaKindPicture, {"Image"}, none},
        {[] { return File("movie.swf"); }, true, MediaKindFlash, {"Flash"}, none},
        {[] { return Media("movie.mpg"); }, true, MediaKindMovie, {"MediaPlayer"}, none},
        {[] { return Media("clip.rm"); }, true, MediaKindReal, {"RealPlayer"}, none},
        {[] { return Media("tone.mp3"); }, true, MediaKindAudio, {"MediaPlayer"}, none},
        {[] { return File("missing.jpg"); }, false, MediaKindPicture, {}, noFound},
        {[] { return QString(); }, false, MediaKindNone, {}, unchanged},
        {[] { return File("notes.txt"); }, false, MediaKindNone, {}, none},
        {[] { return File("missing.swf"); }, false, MediaKindFlash, {}, noFound},
        {[] { return File("picture.jpg"); }, true, MediaKindPicture, {"Image"}, none},
    };
    // The steps run in order on one player, so each result depends on the steps before it. For
    // example, the empty name keeps the message left by missing.jpg.
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        const QString file = step.file();
        const QString before = p.LastError;
        SCOPED_TRACE("step " + std::to_string(i) + ": " + file.toStdString());
        EXPECT_EQ(p.PlayFile(file), step.result);
        EXPECT_EQ(p.MediaKind, step.kind);
        EXPECT_EQ(Visible(), step.visible);
        EXPECT_EQ(p.LastError, step.lastError(file, before));
    }
}

TEST_F(PanelPlayer, LeavingAKindStopsItsPlayer)
{
    TVtMediaPlayer& p = Make();
    p.AutoPlay = true;
    ASSERT_TRUE(p.PlayFile(File("movie.swf")));
    EXPECT_TRUE(p.Flash->IsPlaying());
    ASSERT_TRUE(p.PlayFile(Media("movie.mpg")));
    EXPECT_FALSE(p.Flash->IsPlaying());
    ASSERT_TRUE(testfiles::WaitUntil([&] { return p.MediaPlayer->PlayState() == 2; }, 10000));
    ASSERT_TRUE(p.PlayFile(Media("clip.rm")));
    EXPECT_NE(p.MediaPlayer->PlayState(), 2);
    ASSERT_TRUE(testfiles::WaitUntil([&] { return p.RealPlayer->GetPlayState() == TRealAudio::StatePlaying; }, 10000));
    // A missing picture is reported as a failure, yet still stops the previous player and hides
    // every viewer.
    EXPECT_FALSE(p.PlayFile(File("missing.jpg")));  // a missing file still leaves the old kind
    EXPECT_EQ(p.RealPlayer->GetPlayState(), TRealAudio::StateStopped);
    EXPECT_TRUE(Visible().empty());
}

// Counts the hide events a widget receives.
class HideCounter : public QObject {
public:
    // The filter is installed on construction and counts only Hide events.
    explicit HideCounter(QWidget* widget) { widget->installEventFilter(this); }
    int hides = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        // Returning false passes every event on to the widget unchanged.
        return false;
    }
};

struct SameKindCase {
    const char* name;
    std::function<QString()> first, second;
    std::function<QWidget*(TVtMediaPlayer&)> viewer;
    std::function<bool(TVtMediaPlayer&, const QString& second)> holdsSecond;
};
// Gives gtest the case name in place of a byte dump of the struct.
void PrintTo(const SameKindCase& c, std::ostream* out) { *out << c.name; }

class PanelPlayerSameKind : public PanelPlayer, public ::testing::WithParamInterface<SameKindCase> {};

TEST_P(PanelPlayerSameKind, SecondFileReplacesTheFirstWithoutHidingItsViewer)
{
    const SameKindCase& c = GetParam();
    TVtMediaPlayer& p = Make();
    p.AutoPlay = true;
    ASSERT_TRUE(p.PlayFile(c.first()));
    QWidget* viewer = c.viewer(p);
    // The counter is installed after the first file, so it only sees hides caused by the second
    // PlayFile.
    HideCounter hides(viewer);
    const QString second = c.second();
    EXPECT_TRUE(p.PlayFile(second));
    EXPECT_EQ(hides.hides, 0);
    EXPECT_TRUE(viewer->isVisibleTo(p.Panel));
    EXPECT_TRUE(c.holdsSecond(p, second));
}

// The Pictures case fits 90×160 into 320×240. The full height of 240 gives a width of 90 × 240 /
// 160 = 135, and the left edge is (320 − 135) / 2 = 92.5, so 92.
const SameKindCase kSameKindCases[] = {
    {"Pictures", [] { return PanelPlayer::File("picture.jpg"); }, [] { return PanelPlayer::File("second.bmp"); },
     [](TVtMediaPlayer& p) -> QWidget* { return p.Image; },
     [](TVtMediaPlayer& p, const QString&) { return p.Image->geometry() == QRect(92, 0, 135, 240); }},
    {"FlashMovies", [] { return PanelPlayer::File("movie.swf"); }, [] { return PanelPlayer::File("other.swf"); },
     [](TVtMediaPlayer& p) -> QWidget* { return p.Flash; },
     [](TVtMediaPlayer& p, const QString& second) { return p.Flash->Movie() == second && p.Flash->IsPlaying(); }},
    {"Movies", [] { return PanelPlayer::Media("movie.mpg"); }, [] { return PanelPlayer::Media("movie.avi"); },
     [](TVtMediaPlayer& p) -> QWidget* { return p.MediaPlayer; },
     [](TVtMediaPlayer& p, const QString& second) { return p.MediaPlayer->FileName() == second; }},
    {"Audio", [] { return PanelPlayer::Media("tone.mp3"); }, [] { return PanelPlayer::Media("tone.wav"); },
     [](TVtMediaPlayer& p) -> QWidget* { return p.MediaPlayer; },
     [](TVtMediaPlayer& p, const QString& second) {
         // Replacing audio with audio must keep the short strip height, not the panel height.
         return p.MediaPlayer->FileName() == second && p.MediaPlayer->height() == TVtMediaPlayer::AudioStripHeight;
     }},
    {"RealMedia", [] { return PanelPlayer::Media("clip.rm"); }, [] { return PanelPlayer::Media("clip.ram"); },
     [](TVtMediaPlayer& p) -> QWidget* { return p.RealPlayer; },
     [](TVtMediaPlayer& p, const QString& second) { return p.RealPlayer->Source() == second; }},
};

INSTANTIATE_TEST_SUITE_P(Kinds, PanelPlayerSameKind, ::testing::ValuesIn(kSameKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FitCase {
    const char* name;
    const char* file;  // one of the red|green pictures
    QSize panel;
    QRect expected;
};
void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class PanelPlayerFit : public PanelPlayer, public ::testing::WithParamInterface<FitCase> {};

TEST_P(PanelPlayerFit, PictureIsFittedCentredAndDecodedAtThatSize)
{
    const FitCase& c = GetParam();
    TVtMediaPlayer& p = Make(c.panel);
    ASSERT_TRUE(p.PlayFile(File(c.file)));
    EXPECT_EQ(p.Image->geometry(), c.expected);
    // The pixmap has the rectangle's size, so the picture is decoded or scaled to fit rather than
    // scaled again when painted.
    EXPECT_EQ(p.Image->pixmap().size(), c.expected.size());
    // On the panel: red left, green right inside the rectangle, the panel's black around it.
    const QImage shown = p.Panel->grab().toImage();
    const QPoint middle = c.expected.center();
    // A tolerance of 40 per channel absorbs JPEG loss and scaling blur near the colour boundary.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
               std::abs(qBlue(a) - qBlue(b)) < 40;
    };
    // Points at a quarter and three quarters across the rectangle fall in the red and green
    // halves.
    EXPECT_TRUE(near(shown.pixel(c.expected.left() + c.expected.width() / 4, middle.y()), qRgb(255, 0, 0)));
    EXPECT_TRUE(near(shown.pixel(c.expected.left() + c.expected.width() * 3 / 4, middle.y()), qRgb(0, 255, 0)));
    // Black is checked only on a side where the fit leaves a margin.
    if (c.expected.top() > 0) {
        EXPECT_EQ(shown.pixel(middle.x(), 0), qRgb(0, 0, 0));
    }
    if (c.expected.left() > 0) {
        EXPECT_EQ(shown.pixel(0, middle.y()), qRgb(0, 0, 0));
    }
}

const FitCase kFitCases[] = {
    // 160x90 to the width 400 is 225 high, too tall: down to 200 high, 356 wide.
    {"WidePictureInWidePanelLimitedByHeight", "picture.jpg", {400, 200}, QRect(22, 0, 356, 200)},
    // 160x90 enlarged to 200 wide is 113 high (112.5 rounded), centred vertically.
    {"WidePictureInTallPanelCentredVertically", "picture.jpg", {200, 400}, QRect(0, 143, 200, 113)},
    // 90x160 to the width 400 is far too tall: 113 wide at the full height, centred across.
    {"TallPictureInWidePanelCentredHorizontally", "second.bmp", {400, 200}, QRect(143, 0, 113, 200)},
    {"PictureOfThePanelsWidthIsNotScaledFirst", "picture.jpg", {160, 300}, QRect(0, 105, 160, 90)},
    {"LargeJpegDecodedSmall", "large.jpg", {300, 200}, QRect(0, 25, 300, 150)},
};

INSTANTIATE_TEST_SUITE_P(Pictures, PanelPlayerFit, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelPlayer, UnreadableFilesFailButKeepTheirViewer)
{
    TVtMediaPlayer& p = Make();
    ASSERT_TRUE(p.PlayFile(File("picture.jpg")));
    const qint64 shownPicture = p.Image->pixmap().cacheKey();
    // The damaged picture fails without setting LastError, and the shown pixmap keeps its cache
    // key, so it was never replaced.
    EXPECT_FALSE(p.PlayFile(File("damaged.jpg")));
    EXPECT_TRUE(p.LastError.isEmpty());
    EXPECT_EQ(Visible(), std::set<std::string>{"Image"});
    EXPECT_EQ(p.Image->pixmap().cacheKey(), shownPicture);  // content unchanged

    // The damaged movie still switches the panel to the Flash viewer, but nothing plays there.
    EXPECT_FALSE(p.PlayFile(File("damaged.swf")));
    EXPECT_EQ(Visible(), std::set<std::string>{"Flash"});
    EXPECT_FALSE(p.Flash->IsPlaying());
}

TEST_F(PanelPlayer, AudioIsAStripAndVideoTakesThePanelBack)
{
    TVtMediaPlayer& p = Make({320, 240});
    ASSERT_TRUE(p.PlayFile(Media("tone.mp3")));
    // Audio shows as a strip of AudioStripHeight at the top, with the status bar on. Video then
    // restores the full panel and turns the status bar off.
    EXPECT_EQ(p.MediaPlayer->geometry(), QRect(0, 0, 320, TVtMediaPlayer::AudioStripHeight));
    EXPECT_TRUE(p.MediaPlayer->ShowStatusBar());
    ASSERT_TRUE(p.PlayFile(Media("movie.mpg")));
    EXPECT_EQ(p.MediaPlayer->geometry(), QRect(0, 0, 320, 240));
    EXPECT_FALSE(p.MediaPlayer->ShowStatusBar());
}

struct AutoPlayCase {
    const char* name;
    const char* media;
    bool autoPlay;
};
void PrintTo(const AutoPlayCase& c, std::ostream* out) { *out << c.name; }

class PanelPlayerAutoPlay : public PanelPlayer, public ::testing::WithParamInterface<AutoPlayCase> {};

TEST_P(PanelPlayerAutoPlay, StartsMediaOnlyWhenAsked)
{
    const AutoPlayCase& c = GetParam();
    TVtMediaPlayer& p = Make();
    p.AutoPlay = c.autoPlay;
    ASSERT_TRUE(p.PlayFile(Media(c.media)));
    const bool real = p.MediaKind == MediaKindReal;
    // The session is taken from whichever control the file's kind selected.
    MediaSession& session = real ? p.RealPlayer->Session() : p.MediaPlayer->Session();
    ASSERT_TRUE(testfiles::WaitUntil([&] { return session.IsOpen(); }, 10000));
    // The open-state event was queued when the media opened; once it is delivered, the
    // player has started the media or never will.
    DeliverQueuedEvents();
    // Because the queued open-state event has been delivered, this value is final and is not just
    // a moment caught before playback starts.
    EXPECT_EQ(session.IsPlaying(), c.autoPlay);
    if (c.autoPlay) {
        EXPECT_TRUE(testfiles::WaitUntil(
            [&] {
                return real ? p.RealPlayer->GetPlayState() == TRealAudio::StatePlaying
                            : p.MediaPlayer->PlayState() == TWindowsMediaPlayer::PlayPlaying;
            },
            10000));
    }
}

const AutoPlayCase kAutoPlayCases[] = {
    {"VideoStarted", "movie.mpg", true},
    {"VideoOpenedOnly", "movie.mpg", false},
    {"AudioStarted", "tone.mp3", true},
    {"RealStarted", "clip.rm", true},
    {"RealSourceSetOnly", "clip.rm", false},
};

INSTANTIATE_TEST_SUITE_P(Media, PanelPlayerAutoPlay, ::testing::ValuesIn(kAutoPlayCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MissingControlCase {
    const char* name;
    const char* media;
    Availability available;
    QString message;
};
void PrintTo(const MissingControlCase& c, std::ostream* out) { *out << c.name; }

class PanelPlayerMissingControl : public PanelPlayer, public ::testing::WithParamInterface<MissingControlCase> {};

TEST_P(PanelPlayerMissingControl, ShowsWhichPlayerToInstall)
{
    const MissingControlCase& c = GetParam();
    TVtMediaPlayer& p = Make({300, 200}, c.available);
    EXPECT_FALSE(p.PlayFile(Media(c.media)));
    // A missing control makes PlayFile fail without setting LastError. The message label is shown
    // instead.
    EXPECT_TRUE(p.LastError.isEmpty());
    EXPECT_EQ(Visible(), std::set<std::string>{"MessageLabel"});
    EXPECT_EQ(p.MessageLabel->text(), c.message);
    // A picture afterwards takes the panel back from the message.
    EXPECT_TRUE(p.PlayFile(File("picture.jpg")));
    EXPECT_EQ(Visible(), std::set<std::string>{"Image"});
}

// Both kinds handled by the movie control share one two-line message. The other control has a
// one-line message.
const MissingControlCase kMissingControlCases[] = {
    {"Video", "movie.mpg", {false, true},
     "Microsoft Windows Media Player is not found on this platform\r\n"
     "Please install Windows Media Player v7.1 or higher."},
    {"Audio", "tone.wav", {false, true},
     "Microsoft Windows Media Player is not found on this platform\r\n"
     "Please install Windows Media Player v7.1 or higher."},
    {"Real", "clip.rm", {true, false},
     "Real Movie Player is not found on this platform. Please install RealPlay V8.0 or Realone Player."},
};

INSTANTIATE_TEST_SUITE_P(Controls, PanelPlayerMissingControl, ::testing::ValuesIn(kMissingControlCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelPlayer, HidingControlsReachesBothPlayers)
{
    TVtMediaPlayer& p = Make();
    // Each case pairs the hide flag with the control string expected on the RealPlayer and the
    // ShowControls value expected on the MediaPlayer.
    const struct {
        bool hide;
        const char* realControls;
        bool showControls;
    } cases[] = {{true, "ImageWindow", false}, {false, "ImageWindow,ControlPanel,StatusBar", true}};
    for (const auto& c : cases) {
        p.SetHideControls(c.hide);
        EXPECT_EQ(p.RealPlayer->Controls(), c.realControls);
        EXPECT_EQ(p.MediaPlayer->ShowControls(), c.showControls);
    }
}

TEST_F(PanelPlayer, FreedWhilePlayingLeavesNoControlBehind)
{
    TVtMediaPlayer& p = Make();
    p.AutoPlay = true;
    ASSERT_TRUE(p.PlayFile(Media("movie.mpg")));
    ASSERT_TRUE(testfiles::WaitUntil([&] { return p.MediaPlayer->PlayState() == 2; }, 10000));
    // A QPointer becomes null when its widget is deleted. Freeing the player must delete the panel
    // and both controls while the movie is playing.
    const QPointer<QWidget> panel = p.Panel;
    const QPointer<QWidget> movie = p.MediaPlayer;
    const QPointer<QWidget> real = p.RealPlayer;
    player.reset();
    EXPECT_TRUE(panel.isNull());
    EXPECT_TRUE(movie.isNull());
    EXPECT_TRUE(real.isNull());
    // Events the controls raised before deletion must be delivered without reaching a freed
    // widget.
    DeliverQueuedEvents();  // events the controls raised before they went reach no one
}

}  // namespace
