// Flash movies, movies, Real media and the background music in the show window (offscreen),
// with media made by ffmpeg: where each is placed, how each ends and the next item follows,
// what happens to media that cannot be played, and the music's order and pauses.

#include "saver/show/UnitMain.h"

#include "ShowFixture.h"
#include "ShowMedia.h"
#include "TestFiles.h"
#include "TestWait.h"

#include "platform/flash/ShockwaveFlash.h"
#include "platform/flash/SwfAudioMixer.h"
#include "platform/media/TRealAudio.h"
#include "platform/media/TWindowsMediaPlayer.h"
#include "platform/picshow/TPicShow.h"
#include "saver/show/BackgroundMusic.h"
#include "saver/show/FlashPresentation.h"
#include "saver/show/MediaPresentation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// One scheduler step as the test saw it: the item, when it came, and where the media window
// of its kind was once it showed.
struct TStep {
    int Index;
    qint64 AtMs;
};

class Presentations : public ShowFixture {
protected:
    void SetUp() override
    {
        ShowFixture::SetUp();
        MediaPlayerAvailable = true;
        RealAvailable = true;
        Screen = QGuiApplication::primaryScreen()->geometry().size();
    }

    std::unique_ptr<TFormMain> Start()
    {
        auto form = std::make_unique<TFormMain>();
        Clock.start();
        // Every step is seen: the index changes, or the same item comes again.
        QObject::connect(form->TimerPlayer, &QTimer::timeout, form.get(), [this, f = form.get()] {
            QTimer::singleShot(0, f, [this, f] { Steps.push_back({f->CurrentIndex, Clock.elapsed()}); });
        });
        form->show();
        return form;
    }

    bool WaitForSteps(std::size_t count, int timeoutMs = 20000)
    {
        return testfiles::WaitUntil([&] { return Steps.size() >= count; }, timeoutMs);
    }

    // The centred rectangle of a w x h picture shown at its own size.
    QRect Centred(int w, int h) const { return QRect((Screen.width() - w) / 2, (Screen.height() - h) / 2, w, h); }

    // An item whose bytes are stored in the media archive.
    TItemRecord& AddStored(TItemList& list, std::uint8_t kind, const QString& source, const QByteArray& name)
    {
        QByteArray archive = testfiles::ReadFile(MediaFileName);
        const QByteArray bytes = testfiles::ReadFile(source);
        TItemRecord record;
        record.Kind = kind;
        record.Offset = std::int32_t(archive.size());
        record.Size = std::int32_t(bytes.size());
        record.FileName = name;
        testfiles::WriteFile(MediaFileName, archive + bytes);
        return list.Add(std::move(record));
    }

    TItemRecord& AddFlash(const QString& path, int width, int height)
    {
        TItemRecord& item = AddItem(ItemKindFlash, OffsetExternalFile, path.toLocal8Bit());
        item.Width = width;
        item.Height = height;
        return item;
    }

    QSize Screen;
    QElapsedTimer Clock;
    std::vector<TStep> Steps;
};

}  // namespace

// Two Flash movies with AutoFlip, then a picture: each movie is placed at its own centred
// size, plays until it wraps round to its first frame (about one second: ten frames at ten a
// second), and the next item follows. Leaving the Flash kind rewinds and hides the control.
TEST_F(Presentations, FlashMoviesWithAutoFlipEachPlayToTheirEnd)
{
    Package->AutoFlip = true;
    AddFlash(showmedia::MakeSwf(Folder, "red.swf", "red", 200, 100, 10, 10), 200, 100);
    AddFlash(showmedia::MakeSwf(Folder, "blue.swf", "blue", 120, 90, 10, 10), 120, 90);
    AddPicture(qRgb(0, 255, 0));
    auto form = Start();
    std::vector<QRect> placed;
    ASSERT_TRUE(testfiles::WaitUntil(
        [&] {
            if (form->FlashControl->isVisible() && (placed.empty() || placed.back() != form->FlashControl->geometry()))
                placed.push_back(form->FlashControl->geometry());
            return Steps.size() >= 3;
        },
        20000));
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0], Centred(200, 100));
    EXPECT_EQ(placed[1], Centred(120, 90));
    EXPECT_EQ(Steps[0].Index, 0);
    EXPECT_EQ(Steps[1].Index, 1);
    EXPECT_EQ(Steps[2].Index, 2);
    for (int i = 1; i <= 2; ++i) {
        const qint64 played = Steps[i].AtMs - Steps[i - 1].AtMs;
        EXPECT_GE(played, 900) << "movie " << i - 1 << " ended before it wrapped round";
        EXPECT_LE(played, 3000) << "movie " << i - 1 << " was not taken as ended at the poll after it wrapped";
    }
    EXPECT_FALSE(form->FlashControl->isVisible());
    EXPECT_EQ(form->FlashControl->CurrentFrame(), 0);
    EXPECT_FALSE(form->FlashControl->IsPlaying());
    EXPECT_EQ(form->Presentation()->Flash()->LastFlashFrame, 0);
    EXPECT_TRUE(form->PicShow->isVisible());
}

// A Flash movie with a soundtrack is silenced by the movies' "Mute sound" and plays with its
// sound otherwise; either way its sound clock carries it to its end, and the next item follows.
TEST_F(Presentations, FlashSoundFollowsTheMovieMute)
{
    const QString movie = showmedia::MakeSwfWithTone(Folder, "tone.swf", "red", 120, 90, 10, 10, 440);
    for (const bool mute : {true, false}) {
        Package->MediaItems.Clear();
        Steps.clear();
        Package->AutoFlip = true;
        Package->MovieMute = mute;
        AddFlash(movie, 120, 90);
        AddPicture(qRgb(0, 255, 0));
        auto form = Start();
        ASSERT_TRUE(WaitForSteps(2)) << "mute " << mute;
        EXPECT_EQ(form->FlashControl->SoundMuted(), mute);
        ASSERT_NE(form->FlashControl->SoundMixer(), nullptr);
        EXPECT_EQ(form->FlashControl->SoundMixer()->Muted(), mute);
        EXPECT_GE(Steps[1].AtMs - Steps[0].AtMs, 700) << "the movie ended before its sound had played";
    }
}

// A movie of one frame never grows its frame number: with AutoFlip it ends at the first
// poll, about half a second after it loaded.
TEST_F(Presentations, OneFrameFlashMovieEndsAtTheFirstPoll)
{
    Package->AutoFlip = true;
    AddFlash(showmedia::MakeSwf(Folder, "still.swf", "yellow", 80, 60, 10, 1), 80, 60);
    AddPicture(qRgb(0, 0, 255));
    auto form = Start();
    ASSERT_TRUE(WaitForSteps(2));
    const qint64 shown = Steps[1].AtMs - Steps[0].AtMs;
    EXPECT_GE(shown, 450);
    EXPECT_LE(shown, 2500) << "it should end at the first poll, not a later one";
}

// Without AutoFlip the first Flash movie stays until the user ends the show, while the poll
// goes on; a key still ends the show.
TEST_F(Presentations, FlashWithoutAutoFlipStays)
{
    AddFlash(showmedia::MakeSwf(Folder, "loop.swf", "red", 100, 80, 10, 5), 100, 80);
    AddPicture(qRgb(0, 0, 255));
    auto form = Start();
    int polls = 0;
    QObject::connect(form->TimerCheck, &QTimer::timeout, form.get(), [&] { ++polls; });
    ASSERT_TRUE(testfiles::WaitUntil([&] { return polls >= 5; }, 10000));
    EXPECT_EQ(Steps.size(), 1u);
    EXPECT_EQ(form->CurrentIndex, 0);
    EXPECT_TRUE(form->FlashControl->isVisible());
    EXPECT_TRUE(form->FlashControl->IsPlaying());
    QTest::keyClick(form->FlashControl, Qt::Key_A);
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
}

// With FlashAllowMouse the arrow is shown over the movie and clicks reach it instead of
// ending the show.
TEST_F(Presentations, FlashAllowMouseLetsClicksReachTheMovie)
{
    Package->FlashAllowMouse = true;
    AddFlash(showmedia::MakeSwf(Folder, "click.swf", "red", 100, 80, 10, 5), 100, 80);
    auto form = Start();
    ASSERT_TRUE(testfiles::WaitUntil([&] { return form->FlashControl->IsPlaying(); }, 10000));
    struct : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            presses += event->type() == QEvent::MouseButtonPress;
            return false;
        }
    } counter;
    form->FlashControl->installEventFilter(&counter);
    QTest::mouseClick(form->FlashControl, Qt::LeftButton, {}, QPoint(50, 40));
    QTest::mouseClick(form->FlashControl, Qt::RightButton, {}, QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_EQ(counter.presses, 2);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->FlashControl->cursor().shape(), Qt::ArrowCursor);
}

// Media that cannot be played (a damaged Flash movie, a damaged movie, a missing Real clip)
// rests on the screen for a moment and the show moves on to the next item.
TEST_F(Presentations, UnplayableMediaMoveOnAfterARest)
{
    struct Row {
        const char* name;
        std::uint8_t kind;
        QString file;
    } rows[] = {
        {"flash", ItemKindFlash, showmedia::MakeNoise(Folder, "broken.swf", 5000)},
        {"movie", ItemKindMovie, showmedia::MakeNoise(Folder, "broken.mpg", 50000)},
        {"real", ItemKindReal, Folder + "/missing.rm"},
    };
    for (const Row& row : rows) {
        Package->MediaItems.Clear();
        Steps.clear();
        TItemRecord& item = AddItem(row.kind, OffsetExternalFile, row.file.toLocal8Bit());
        item.Width = 100;
        item.Height = 100;
        AddPicture(qRgb(0, 0, 255));
        auto form = Start();
        ASSERT_TRUE(WaitForSteps(2)) << row.name;
        EXPECT_EQ(Steps[1].Index, 1) << row.name;
        EXPECT_GE(Steps[1].AtMs - Steps[0].AtMs, 950) << row.name << ": no rest before the next item";
    }
}

// A movie opens hidden, is placed at its display size once open, plays muted when MovieMute
// is set, and when it ends the panel goes and the next item follows. Full screen, it covers
// the caption.
TEST_F(Presentations, MovieIsPlacedPlaysAndEnds)
{
    struct Row {
        const char* name;
        std::uint8_t displaySize;
        bool mute;
    } rows[] = {{"double size, muted", 1, true}, {"full screen, with sound", 6, false}};
    // A quarter of the screen in each direction: at full screen it covers the whole screen.
    const int width = Screen.width() / 4 / 2 * 2, height = Screen.height() / 4 / 2 * 2;
    const QString movie = showmedia::MakeMovie(Folder, "red.mpg", "red", width, height, 1.5);
    Package->CaptionLocation = 2;
    Package->CaptionFont.Color = 0xFFFFFF;
    for (const Row& row : rows) {
        Package->MediaItems.Clear();
        Steps.clear();
        Package->MovieMute = row.mute;
        Package->MovieDisplaySize = row.displaySize;
        AddItem(ItemKindMovie, OffsetExternalFile, movie.toLocal8Bit()).Caption = "the movie";
        AddPicture(qRgb(0, 0, 255), "after");
        auto form = Start();
        QRect placed;
        bool muted = !row.mute;
        QImage seen;
        ASSERT_TRUE(testfiles::WaitUntil(
            [&] {
                if (form->PanelBack->isVisible() && form->MovieControl->PlayState() == TWindowsMediaPlayer::PlayPlaying) {
                    placed = form->PanelBack->geometry();
                    muted = form->MovieControl->Mute();
                    if (seen.isNull() && form->MovieControl->isVisible())
                        QTimer::singleShot(300, form.get(), [&, f = form.get()] { seen = f->grab().toImage(); });
                }
                return Steps.size() >= 2;
            },
            20000)) << row.name;
        EXPECT_TRUE(form->MovieControl->ErrorDescription().isEmpty()) << row.name;
        if (row.displaySize == 1) {
            EXPECT_EQ(placed, Centred(2 * width, 2 * height)) << row.name;
        } else {
            EXPECT_EQ(placed, QRect(QPoint(0, 0), Screen)) << row.name;
            ASSERT_FALSE(seen.isNull());
            // Every pixel of the caption's line is the movie's red: the caption is under it.
            const QRect line = form->LabelCaption->geometry();
            int notRed = 0;
            for (int x = line.left(); x <= line.right(); ++x)
                for (int y = line.top(); y <= line.bottom(); ++y)
                    notRed += !SameColour(seen.pixel(x, y), qRgb(255, 0, 0), 40);
            EXPECT_EQ(notRed, 0) << "the caption is hidden under the movie";
        }
        EXPECT_EQ(muted, row.mute) << row.name;
        EXPECT_GE(Steps[1].AtMs - Steps[0].AtMs, 900) << row.name << ": the next item came before the movie ended";
        EXPECT_FALSE(form->PanelBack->isVisible()) << row.name;
        EXPECT_EQ(form->LabelCaption->text(), "after") << row.name;
    }
}

// A stored Real clip is copied into the temp folder under its bare name and played there; its
// picture is placed at its display size each time the control reports it playing; when it
// ends the control hides and the next item follows.
TEST_F(Presentations, StoredRealClipIsExtractedPlacedAndEnds)
{
    Package->MovieDisplaySize = 2;  // half its size
    const QString clip = showmedia::MakeRealClip(Folder, "source.rm", "green", 320, 240, 1.2);
    AddStored(Package->MediaItems, ItemKindReal, clip, "clip.rm");
    AddPicture(qRgb(0, 0, 255));
    auto form = Start();
    QRect placed;
    ASSERT_TRUE(testfiles::WaitUntil(
        [&] {
            if (form->RealControl->isVisible())
                placed = form->RealControl->geometry();
            return Steps.size() >= 2;
        },
        20000));
    EXPECT_EQ(placed, Centred(160, 120));
    EXPECT_FALSE(form->RealControl->isVisible());
    EXPECT_GE(Steps[1].AtMs - Steps[0].AtMs, 1100);
    EXPECT_EQ(testfiles::ReadFile(TempDir + "/clip.rm"), testfiles::ReadFile(clip)) << "the copy stays in place";
}

// With the random-position settings each Flash movie, movie and Real clip keeps its size and
// lies wholly on screen, at places that differ; a Real clip is placed again each time it is
// reported playing (here after a pause and a restart).
TEST_F(Presentations, RandomPositionsStayOnScreen)
{
    Package->AutoFlip = true;
    Package->FlashRandomPosition = true;
    Package->MovieRandomPosition = true;
    const QString still = showmedia::MakeSwf(Folder, "still.swf", "yellow", 120, 90, 10, 1);
    for (int i = 0; i < 3; ++i)
        AddFlash(still, 120, 90);
    AddItem(ItemKindMovie, OffsetExternalFile, showmedia::MakeMovie(Folder, "m.mpg", "red", 160, 120, 1).toLocal8Bit());
    AddItem(ItemKindReal, OffsetExternalFile,
            showmedia::MakeRealClip(Folder, "r.rm", "green", 160, 120, 3).toLocal8Bit());
    AddPicture(qRgb(0, 0, 255));
    auto form = Start();
    const QRect screen(QPoint(0, 0), Screen);
    std::vector<QRect> flash;
    QRect movie;
    std::vector<QRect> real;
    bool restarted = false;
    ASSERT_TRUE(testfiles::WaitUntil(
        [&] {
            if (form->FlashControl->isVisible() && form->CurrentIndex < 3 &&
                (flash.empty() || flash.back() != form->FlashControl->geometry()))
                flash.push_back(form->FlashControl->geometry());
            if (form->PanelBack->isVisible())
                movie = form->PanelBack->geometry();
            if (form->RealControl->isVisible() && (real.empty() || real.back() != form->RealControl->geometry())) {
                real.push_back(form->RealControl->geometry());
                if (!restarted) {
                    restarted = true;
                    form->RealControl->DoPause();
                    form->RealControl->DoPlay();
                }
            }
            return Steps.size() >= 6;
        },
        30000));
    ASSERT_GE(flash.size(), 2u) << "three movies at one place";
    for (const QRect& rect : flash) {
        EXPECT_EQ(rect.size(), QSize(120, 90));
        EXPECT_TRUE(screen.contains(rect));
    }
    EXPECT_EQ(movie.size(), QSize(160, 120));
    EXPECT_TRUE(screen.contains(movie));
    ASSERT_EQ(real.size(), 2u) << "the clip was placed again when it played again";
    for (const QRect& rect : real) {
        EXPECT_EQ(rect.size(), QSize(160, 120));
        EXPECT_TRUE(screen.contains(rect));
    }
}

// When another window takes the focus during a Flash item, the next poll brings the show
// back to the front.
TEST_F(Presentations, FlashPollBringsTheShowBack)
{
    AddFlash(showmedia::MakeSwf(Folder, "loop.swf", "red", 100, 80, 10, 5), 100, 80);
    auto form = Start();
    ASSERT_TRUE(testfiles::WaitUntil([&] { return form->FlashControl->IsPlaying(); }, 10000));
    ASSERT_TRUE(testfiles::WaitUntil([&] { return form->isActiveWindow(); }, 5000));
    QWidget other;
    other.setGeometry(10, 10, 100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(testfiles::WaitUntil([&] { return other.isActiveWindow(); }, 5000));
    EXPECT_TRUE(testfiles::WaitUntil([&] { return form->isActiveWindow(); }, 3000));
}
