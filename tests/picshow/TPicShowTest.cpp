// TPicShow in a real event loop: completion, stopping, refusing to start, instant styles,
// manual progress, destruction during a transition, and what it paints.

#include "TestPictures.h"
#include "TestWait.h"
#include "platform/picshow/TPicShow.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using picshowtest::NoisePicture;

namespace {

const QSize kSize(160, 120);

// A widget ready for a fast transition (25 percent every 10 ms).
void MakeQuick(TPicShow& show)
{
    show.resize(kSize);
    show.SetStep(25);
    show.SetDelay(10);
}

// Shows the picture at once, so that the next transition starts from it.
void ShowAtOnce(TPicShow& show, const QImage& picture)
{
    QSignalSpy completed(&show, &TPicShow::OnComplete);
    const int style = show.Style();
    show.SetStyle(0);
    show.SetPicture(picture);
    show.Execute();
    ASSERT_TRUE(completed.wait(2000));
    show.SetStyle(style);
}

class TPicShowRun : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST(TPicShowDefaults, MatchWhatTheShowExpects)
{
    TPicShow show;
    EXPECT_EQ(show.Color(), QColor(Qt::black));
    EXPECT_EQ(show.BgMode(), TBgMode::None);
    EXPECT_FALSE(show.AutoSize());
    EXPECT_EQ(show.Step(), 4);
    EXPECT_EQ(show.Delay(), 40);
    EXPECT_TRUE(show.Threaded());
    EXPECT_FALSE(show.Manual());
    EXPECT_FALSE(show.Stretch());
    EXPECT_FALSE(show.Center());
    EXPECT_FALSE(show.Reverse());
    EXPECT_FALSE(show.Busy());
    EXPECT_TRUE(show.Picture().isNull());
}

// Threaded (the worker composes) and not (a GUI-thread timer composes).
TEST_P(TPicShowRun, CompletesOncePerTransitionOnTheGuiThread)
{
    TPicShow show;
    MakeQuick(show);
    show.SetThreaded(GetParam());
    const QImage first = NoisePicture(kSize, 1);
    const QImage second = NoisePicture(kSize, 2);
    ShowAtOnce(show, first);

    QSignalSpy completed(&show, &TPicShow::OnComplete);
    std::vector<QThread*> threads;
    QObject::connect(&show, &TPicShow::OnComplete, &show, [&] { threads.push_back(QThread::currentThread()); });
    show.SetStyle(43);
    show.SetPicture(second);
    show.Execute();
    EXPECT_TRUE(show.Busy());
    EXPECT_EQ(completed.count(), 0);  // never from inside Execute
    ASSERT_TRUE(completed.wait(5000));
    EXPECT_FALSE(show.Busy());
    EXPECT_EQ(show.Progress(), 100);
    EXPECT_EQ(show.Shown(), second);

    // A second transition: any stray second completion of the first would arrive before it.
    show.SetStyle(2);
    show.SetPicture(first);
    show.Execute();
    ASSERT_TRUE(testfiles::WaitUntil([&] { return completed.count() == 2; }, 5000));
    EXPECT_EQ(show.Shown(), first);
    ASSERT_EQ(threads.size(), 2u);
    for (QThread* thread : threads)
        EXPECT_EQ(thread, qApp->thread());
}

TEST_P(TPicShowRun, ShowsFramesBetweenThePictures)
{
    TPicShow show;
    MakeQuick(show);
    show.SetThreaded(GetParam());
    show.SetStep(2);  // 50 frames, so that a loaded machine still catches one in the middle
    show.SetDelay(30);
    const QImage first = NoisePicture(kSize, 1);
    const QImage second = NoisePicture(kSize, 2);
    ShowAtOnce(show, first);
    show.SetStyle(1);
    show.SetPicture(second);
    show.Execute();
    ASSERT_TRUE(testfiles::WaitUntil([&] { return show.Progress() >= 2 && show.Progress() <= 98; }, 5000));
    const int progress = show.Progress();
    // A wipe to the right, worked out here: a pixel shows the new picture once the edge has
    // passed its centre. No pixel centre of a 160-pixel row lies on a whole percent, so
    // rounding cannot decide a pixel either way.
    QImage expected(kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize.height(); ++y)
        for (int x = 0; x < kSize.width(); ++x)
            expected.setPixel(x, y, ((x + 0.5) * 100 < progress * kSize.width() ? second : first).pixel(x, y));
    EXPECT_EQ(show.Shown(), expected) << "at " << progress << " percent";
    show.Stop();
}

TEST_P(TPicShowRun, StoppedTransitionReportsNoCompletionAndDrawsNoMoreFrames)
{
    TPicShow show;
    MakeQuick(show);
    show.SetThreaded(GetParam());
    show.SetStep(2);
    show.SetDelay(25);
    ShowAtOnce(show, NoisePicture(kSize, 1));
    QSignalSpy completed(&show, &TPicShow::OnComplete);
    show.SetStyle(88);
    show.SetPicture(NoisePicture(kSize, 2));
    show.Execute();
    ASSERT_TRUE(testfiles::WaitUntil([&] { return show.Progress() > 0; }, 5000));
    show.Stop();
    EXPECT_FALSE(show.Busy());
    const QImage stoppedAt = show.Shown();
    const int progress = show.Progress();
    // Frames and completions posted before Stop are dropped.
    ASSERT_TRUE(testfiles::DeliverPostedEvents(&show));
    EXPECT_EQ(completed.count(), 0);
    EXPECT_EQ(show.Shown(), stoppedAt);
    EXPECT_EQ(show.Progress(), progress);
    EXPECT_LT(progress, 100);
}

TEST_P(TPicShowRun, EveryStyleRunsToItsEndInAShownWindow)
{
    TPicShow show;
    MakeQuick(show);
    show.SetDelay(1);
    show.SetThreaded(GetParam());
    show.show();
    const QImage pictures[] = {NoisePicture(kSize, 1), NoisePicture(kSize, 2)};
    QSignalSpy completed(&show, &TPicShow::OnComplete);
    for (int style = 1; style <= 127; ++style) {
        const QImage& next = pictures[style % 2];
        show.SetStyle(style);
        show.SetPicture(next);
        show.Execute();
        ASSERT_TRUE(show.Busy()) << style;
        ASSERT_TRUE(completed.wait(5000)) << style;  // completions only come from the event loop
        EXPECT_EQ(completed.count(), style);
        EXPECT_EQ(show.Shown(), next) << style;
        EXPECT_EQ(show.grab().toImage().convertToFormat(QImage::Format_RGB32), next) << style;
    }
}

INSTANTIATE_TEST_SUITE_P(Threading, TPicShowRun, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Threaded" : "GuiThread"; });

TEST(TPicShowStart, DoesNothingWhileRunningOrWithoutAPicture)
{
    TPicShow show;
    MakeQuick(show);
    QSignalSpy completed(&show, &TPicShow::OnComplete);
    show.SetStyle(5);
    show.Execute();  // no picture yet
    EXPECT_FALSE(show.Busy());
    ASSERT_TRUE(testfiles::DeliverPostedEvents(&show));
    EXPECT_EQ(completed.count(), 0);

    const QImage first = NoisePicture(kSize, 1);
    const QImage second = NoisePicture(kSize, 2);
    show.SetPicture(first);
    show.Execute();
    ASSERT_TRUE(show.Busy());
    show.SetPicture(second);
    show.Execute();  // ignored: the first transition goes on to its own picture
    ASSERT_TRUE(completed.wait(5000));
    EXPECT_EQ(show.Shown(), first);
    EXPECT_FALSE(show.Busy());  // no second transition runs to complete later
    ASSERT_TRUE(testfiles::DeliverPostedEvents(&show));
    EXPECT_EQ(completed.count(), 1);
}

TEST(TPicShowStart, InstantStylesShowThePictureAndCompleteThroughTheEventLoop)
{
    for (int style : {0, 128, 200, 255}) {
        TPicShow show;
        QSignalSpy completed(&show, &TPicShow::OnComplete);
        const QImage picture = NoisePicture(kSize, 3);
        show.SetStyle(style);
        show.SetPicture(picture);
        show.Execute();
        EXPECT_EQ(show.Shown(), picture) << style;
        EXPECT_TRUE(show.Busy()) << style;
        EXPECT_EQ(completed.count(), 0) << style;
        ASSERT_TRUE(completed.wait(1000)) << style;
        EXPECT_FALSE(show.Busy()) << style;
        ASSERT_TRUE(testfiles::DeliverPostedEvents(&show));
        EXPECT_EQ(completed.count(), 1) << style;
    }
}

TEST(TPicShowStart, StopBeforeAnInstantCompletionSuppressesIt)
{
    TPicShow show;
    QSignalSpy completed(&show, &TPicShow::OnComplete);
    show.SetPicture(NoisePicture(kSize, 3));
    show.Execute();
    show.Stop();
    ASSERT_TRUE(testfiles::DeliverPostedEvents(&show));
    EXPECT_EQ(completed.count(), 0);
}

TEST(TPicShowManual, ProgressMovesTheTransitionAndCompletesAtTheEnd)
{
    TPicShow show;
    show.resize(kSize);
    show.SetManual(true);
    show.SetReverse(true);
    const QImage first = NoisePicture(kSize, 1);
    const QImage second = NoisePicture(kSize, 2);
    ShowAtOnce(show, first);
    QSignalSpy completed(&show, &TPicShow::OnComplete);
    show.SetStyle(1);
    show.SetPicture(second);
    show.Execute();
    ASSERT_TRUE(show.Busy());
    // Nothing moves by itself: a running transition would have drawn a frame before a timer
    // due three frame delays later fires.
    bool later = false;
    QTimer::singleShot(3 * show.Delay(), [&] { later = true; });
    ASSERT_TRUE(testfiles::WaitUntil([&] { return later; }));
    EXPECT_EQ(show.Progress(), 0);
    EXPECT_EQ(show.Shown(), first);
    EXPECT_EQ(completed.count(), 0);

    show.SetProgress(25);
    // Backwards: the wipe comes from the right.
    EXPECT_EQ(show.Shown().pixel(150, 5), second.pixel(150, 5));
    EXPECT_EQ(show.Shown().pixel(10, 5), first.pixel(10, 5));
    show.SetProgress(10);  // and may go back
    EXPECT_EQ(show.Shown().pixel(130, 5), first.pixel(130, 5));
    show.SetProgress(100);
    EXPECT_EQ(show.Shown(), second);
    EXPECT_EQ(completed.count(), 0);
    ASSERT_TRUE(completed.wait(1000));
    EXPECT_FALSE(show.Busy());
}

// Frees the widget at several points of a full-screen transition: during the preparation
// of the tables, between frames, and with frames and the completion already posted.
TEST(TPicShowLifetime, FreedDuringATransition)
{
    const QSize screen(1920, 1080);
    const QImage first = NoisePicture(screen, 1);
    const QImage second = NoisePicture(screen, 2);
    for (int waitForProgress : {-1, 4, 96}) {
        auto show = std::make_unique<TPicShow>();
        show->resize(screen);
        show->SetDelay(1);
        show->SetStyle(59);  // the windmill: the slowest tables to prepare
        show->SetPicture(first);
        show->Execute();
        if (waitForProgress >= 0) {
            ASSERT_TRUE(testfiles::WaitUntil([&] { return show->Progress() >= waitForProgress; }, 10000));
        }
        show->SetPicture(second);
        show.reset();
        QCoreApplication::processEvents();  // posted frames must find nothing to draw into
    }
}

TEST(TPicShowLifetime, ClearStopsAndLeavesOnlyTheBackground)
{
    TPicShow show;
    MakeQuick(show);
    show.SetColor(QColor(10, 200, 30));
    QSignalSpy completed(&show, &TPicShow::OnComplete);
    show.SetStyle(53);
    show.SetPicture(NoisePicture(kSize, 1));
    show.Execute();
    show.Clear();
    EXPECT_FALSE(show.Busy());
    EXPECT_TRUE(show.Shown().isNull());
    EXPECT_EQ(show.grab().toImage().pixel(80, 60), qRgb(10, 200, 30));
    EXPECT_FALSE(completed.wait(300));
}

TEST(TPicShowPaint, PlacesThePictureOverTheBackground)
{
    TPicShow show;
    show.resize(100, 80);
    show.SetColor(QColor(0, 0, 255));
    const QImage picture = NoisePicture(QSize(40, 30), 4);
    ShowAtOnce(show, picture);

    QImage painted = show.grab().toImage();
    EXPECT_EQ(painted.pixel(0, 0), picture.pixel(0, 0));
    EXPECT_EQ(painted.pixel(50, 50), qRgb(0, 0, 255));

    show.SetCenter(true);
    painted = show.grab().toImage();
    EXPECT_EQ(painted.pixel(30, 25), picture.pixel(0, 0));
    EXPECT_EQ(painted.pixel(5, 5), qRgb(0, 0, 255));

    show.SetStretch(true);
    painted = show.grab().toImage();
    EXPECT_EQ(painted.pixel(99, 79), picture.pixel(39, 29));

}

// A 20x10 background, red on the left and green on the right, behind a 40x30 picture at the
// top-left corner of a 100x80 widget.
TEST(TPicShowPaint, BackgroundModesFillWhatThePictureLeaves)
{
    const QRgb blue = qRgb(0, 0, 255), red = qRgb(255, 0, 0), green = qRgb(0, 255, 0);
    QImage background(20, 10, QImage::Format_RGB32);
    background.fill(red);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            background.setPixel(x, y, green);
    struct Case {
        TBgMode mode;
        QPoint at;
        QRgb expected;
    };
    const Case cases[] = {
        {TBgMode::None, {95, 75}, blue},      {TBgMode::Tiled, {95, 75}, green},
        {TBgMode::Tiled, {85, 75}, red},      {TBgMode::Stretched, {95, 75}, green},
        {TBgMode::Stretched, {5, 75}, red},   {TBgMode::Centered, {45, 40}, red},
        {TBgMode::Centered, {55, 40}, green}, {TBgMode::Centered, {95, 75}, blue},
    };
    TPicShow show;
    show.resize(100, 80);
    show.SetColor(QColor(blue));
    show.SetBgPicture(background);
    const QImage picture = NoisePicture(QSize(40, 30), 4);
    ShowAtOnce(show, picture);
    for (const Case& c : cases) {
        show.SetBgMode(c.mode);
        const QImage painted = show.grab().toImage();
        EXPECT_EQ(painted.pixel(c.at), c.expected) << static_cast<int>(c.mode) << " at " << c.at.x() << "," << c.at.y();
        EXPECT_EQ(painted.pixel(10, 10), picture.pixel(10, 10));
    }
}

TEST(TPicShowPaint, AutoSizeAndTheFirstTransitionStartFromTheBackground)
{
    TPicShow show;
    show.resize(300, 300);
    show.SetAutoSize(true);
    show.SetManual(true);
    show.SetColor(QColor(200, 100, 0));
    show.SetStyle(95);
    const QImage picture = NoisePicture(QSize(64, 32), 5);
    show.SetPicture(picture);
    show.Execute();
    EXPECT_EQ(show.size(), QSize(64, 32));
    show.SetProgress(0);
    QImage background(64, 32, QImage::Format_RGB32);
    background.fill(QColor(200, 100, 0));
    EXPECT_EQ(show.Shown(), background);
}
