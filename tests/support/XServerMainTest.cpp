// An executable built with XSERVER: its own windows are shown on a private X server.
#include "TestWait.h"
#include "XvfbSession.h"

#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

TEST(XServerMain, WindowsOfTheTestAreOnARealXServer)
{
    EXPECT_EQ(QGuiApplication::platformName(), "xcb");
    const QString display = qEnvironmentVariable("DISPLAY");
    ASSERT_TRUE(testprocess::XServerAnswers(display)) << display.toStdString();

    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setStyleSheet("background: #00ff00");
    window.setAutoFillBackground(true);
    window.setGeometry(0, 0, 100, 80);
    window.show();
    const auto greenAt = [&display](QPoint at) {
        const QImage screen = testprocess::GrabScreen(display);
        return !screen.isNull() && screen.pixel(at) == qRgb(0, 255, 0);
    };
    EXPECT_TRUE(testfiles::WaitUntil([&] { return greenAt({50, 40}); }));
    EXPECT_FALSE(greenAt({300, 300}));  // outside the window the root stays black
}
