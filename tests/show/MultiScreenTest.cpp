// The show on a desktop of two screens (the offscreen platform configured with two, the second
// scaling by 2): it covers the primary screen, the other one is black while it runs, and the
// frames have the device pixels of the primary screen. The test runs itself again as a child
// process with that platform, since the platform is chosen when the application starts.

#include "saver/show/UnitMain.h"

#include "ProcessRun.h"
#include "ShowFixture.h"
#include "TestFiles.h"
#include "TestWait.h"

#include "platform/picshow/TPicShow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QWindow>

namespace {

const char* const kChildVariable = "SS_SHOW_MULTI_SCREEN_CHILD";

class MultiScreen : public ShowFixture {};

}  // namespace

TEST_F(MultiScreen, RunsOnTwoScreens)
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "the child runs the screens test only";
    const QString config = Folder + "/screens.json";
    testfiles::WriteFile(config, R"({"screens": [
        {"name": "left", "x": 0, "y": 0, "width": 640, "height": 480, "dpr": 2},
        {"name": "right", "x": 640, "y": 0, "width": 320, "height": 240, "dpr": 1}]})");
    testprocess::RunOptions options;
    options.environment = testprocess::Environment(
        {{"QT_QPA_PLATFORM", "offscreen:configfile=" + config}, {kChildVariable, "1"}});
    options.timeoutMs = 60000;
    const auto run = testprocess::RunProgram(QCoreApplication::applicationFilePath(),
                                             {"--gtest_filter=MultiScreen.Child*"}, options);
    EXPECT_EQ(run.exitCode, 0) << run.OutText().toStdString() << run.ErrText();
    EXPECT_TRUE(run.OutText().contains("[  PASSED  ] 1 test")) << run.OutText().toStdString();
}

TEST_F(MultiScreen, ChildCoversEveryScreen)
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "runs inside RunsOnTwoScreens";
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_EQ(primary->devicePixelRatio(), 2);
    QScreen* other = screens[0] == primary ? screens[1] : screens[0];

    AddPicture(qRgb(255, 0, 0));
    {
        TFormMain form;
        form.show();
        EXPECT_EQ(form.geometry(), primary->geometry());
        // Background and frames in device pixels: twice the window's size.
        EXPECT_EQ(form.BackgroundBitmap.size(), primary->geometry().size() * 2);
        bool started = false;
        QObject::connect(&form, &TFormMain::PictureStarted, [&](bool) { started = true; });
        ASSERT_TRUE(testfiles::WaitUntil([&] { return started; }));
        EXPECT_EQ(form.PicShow->Picture().size(), primary->geometry().size() * 2);
        EXPECT_EQ(form.PicShow->Picture().devicePixelRatio(), 2);

        // A black window covers the other screen.
        QWidget* cover = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != &form && widget->isVisible() && widget->geometry() == other->geometry())
                cover = widget;
        ASSERT_NE(cover, nullptr);
        const QImage covered = cover->grab().toImage();
        EXPECT_EQ(covered.pixel(covered.width() / 2, covered.height() / 2), qRgb(0, 0, 0));
        EXPECT_EQ(cover->cursor().shape(), Qt::BlankCursor);

        form.close();
        QApplication::processEvents();
        EXPECT_TRUE(testfiles::WaitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget != &form && widget->isVisible())
                    return false;
            return true;
        })) << "the cover closes with the show";
    }
}
