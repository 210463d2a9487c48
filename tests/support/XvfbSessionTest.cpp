// The shared Xvfb helper: free displays, a server that answers, screenshots of what a client
// painted, and a server that is gone after Stop().
#include "ProcessRun.h"
#include "XvfbSession.h"

#include <QColor>
#include <gtest/gtest.h>

using testprocess::XvfbSession;

// Two sessions at once show that -displayfd gives each its own free display, and that stopping one
// leaves the other running.
TEST(XvfbSession, TwoSessionsGetTheirOwnDisplaysAndStopCleanly)
{
    XvfbSession first;
    XvfbSession second({320, 200});
    ASSERT_TRUE(first.IsRunning()) << first.Error().toStdString();
    ASSERT_TRUE(second.IsRunning()) << second.Error().toStdString();
    EXPECT_NE(first.Display(), second.Display());
    EXPECT_TRUE(testprocess::XServerAnswers(first.Display()));

    const QString display = second.Display();
    second.Stop();
    EXPECT_FALSE(second.IsRunning());
    // After Stop the display accepts no clients, and Screenshot returns a null picture without
    // trying it.
    EXPECT_FALSE(testprocess::XServerAnswers(display));
    EXPECT_TRUE(second.Screenshot().isNull());
    EXPECT_TRUE(first.IsRunning());
}

TEST(XvfbSession, ScreenshotShowsWhatAClientPainted)
{
    const struct {
        QSize size;
        const char* colour;
        QRgb expected;
    } cases[] = {
        {{800, 600}, "#ff0000", qRgb(255, 0, 0)},
        {{64, 48}, "#20a0c0", qRgb(0x20, 0xa0, 0xc0)},
    };
    for (const auto& c : cases) {
        // A fresh server per case, so each size is checked from a black root; the 64x48 case also
        // shows the screen size reaches Xvfb.
        XvfbSession server(c.size);
        ASSERT_TRUE(server.IsRunning()) << server.Error().toStdString();
        const QImage before = server.Screenshot();
        ASSERT_EQ(before.size(), c.size);
        EXPECT_EQ(before.pixel(c.size.width() / 2, c.size.height() / 2), qRgb(0, 0, 0));  // black root

        testprocess::RunOptions options;
        options.environment = server.Environment();
        // xsetroot paints the root through the environment's DISPLAY; the screen is read right
        // after it exits, with no wait.
        const auto run = testprocess::RunProgram("xsetroot", {"-solid", c.colour}, options);
        ASSERT_EQ(run.exitCode, 0) << run.ErrText();
        const QImage after = server.Screenshot();
        ASSERT_EQ(after.size(), c.size);
        // Opposite corners show the whole root is painted, e.g. (0, 0) and (63, 47) for the 64x48
        // case.
        for (const QPoint at : {QPoint(0, 0), QPoint(c.size.width() - 1, c.size.height() - 1)})
            EXPECT_EQ(QColor(after.pixel(at)).name(), QColor(c.expected).name()) << c.colour;
    }
}

TEST(XvfbSession, EnvironmentPointsQtAtTheServer)
{
    XvfbSession server;
    ASSERT_TRUE(server.IsRunning()) << server.Error().toStdString();
    // An empty base shows Environment adds these entries itself instead of inheriting them from
    // the system.
    const QProcessEnvironment environment = server.Environment(QProcessEnvironment());
    EXPECT_EQ(environment.value("DISPLAY"), server.Display());
    EXPECT_EQ(environment.value("QT_QPA_PLATFORM"), "xcb");
}
