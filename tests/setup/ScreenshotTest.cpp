// The backdrop and every wizard page on a real X server: what reaches the screen is
// checked and saved as a picture (into $SS_SCREENSHOT_DIR when set, else the build folder).
#include "SetupFixture.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "XvfbSession.h"
#include "common/UnitGlobe.h"
#include "platform/graphics/WinColor.h"
#include "setup/SetupArtwork.h"
#include "setup/UnitBK.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace setuptest;

namespace {

QString ScreenshotFolder()
{
    const QString folder = qEnvironmentVariableIsSet("SS_SCREENSHOT_DIR")
                               ? qEnvironmentVariable("SS_SCREENSHOT_DIR")
                               : testfiles::BuiltProgram("setup-screenshots");
    QDir().mkpath(folder);
    return folder;
}

QImage Screen()
{
    QCoreApplication::processEvents();
    return testprocess::GrabScreen(qEnvironmentVariable("DISPLAY"));
}

// Waits until the screen shows what `shows` looks for, and returns that screen.
template <typename Check>
QImage ScreenWhen(Check shows)
{
    QImage screen;
    testfiles::WaitUntil([&] {
        screen = Screen();
        return !screen.isNull() && shows(screen);
    });
    return screen;
}

bool Near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QByteArray Jpeg(QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 95);
    return bytes;
}

TestPackage ScreenshotPackage()
{
    TestPackage package = PackageWithTexts("Aurora", true, true, true);
    package.StartEntries = {
        "Aurora screen saver licence\r\n\r\nYou may use and share this screen saver freely.\r\n",
        "Aurora shows pictures of the northern lights.\r\nIt needs no network access.\r\n",
        "Aurora is installed.\r\nOpen the screen saver settings to choose it.\r\n"};
    package.Set("Copyright", "(c) 2026 The Aurora makers")
        .Set("BackdropPicture", "aurora.jpg")
        .SetInt("HasBackdropPicture", 1)
        .SetInt("ShowBackdrop", 1)
        .SetInt("StartMenuFolder", 1)
        .SetInt("DesktopIcon", 1)
        .SetInt("GradientStartColor", 0x00804000)  // dark blue at the top
        .SetInt("GradientEndColor", 0x00000000)
        .SetInt("GradientDirection", 2);
    package.StartEntries.push_back(Jpeg({160, 90}, QColor(40, 200, 120)));
    return package;
}

}  // namespace

TEST(SetupScreens, BackdropGradientLabelsAndPicture)
{
    OpenSetup setup(ScreenshotPackage());
    ASSERT_TRUE(setup.Ok()) << setup.error.toStdString();
    TFormBK backdrop(setup.data, setup.place.TempFolder);
    backdrop.showMaximized();
    const QColor top = ColorToQColor(0x00804000);
    const QImage screen = ScreenWhen([&](const QImage& s) {
        return Near(s.pixelColor(s.width() / 2, 1), top) && Near(s.pixelColor(s.width() / 2, s.height() / 2), QColor(40, 200, 120));
    });
    ASSERT_FALSE(screen.isNull());
    screen.save(ScreenshotFolder() + "/setup-backdrop.png");
    const int w = screen.width(), h = screen.height();
    // Top to bottom: the start colour above, darker towards the bottom, the same across a row.
    EXPECT_TRUE(Near(screen.pixelColor(w / 2, 1), top));
    EXPECT_LT(screen.pixelColor(w / 2, h - 2).blue(), 40);
    EXPECT_TRUE(Near(screen.pixelColor(w / 4, h / 3), screen.pixelColor(3 * w / 4, h / 3), 2));
    // The picture in its own size, centred: its colour inside, the gradient just outside.
    EXPECT_TRUE(Near(screen.pixelColor(w / 2 - 78, h / 2 - 43), QColor(40, 200, 120)));
    EXPECT_FALSE(Near(screen.pixelColor(w / 2 - 84, h / 2), QColor(40, 200, 120)));
    EXPECT_FALSE(Near(screen.pixelColor(w / 2, h / 2 + 49), QColor(40, 200, 120)));
    // The title in its yellow near the top left corner.
    bool titleSeen = false;
    for (int y = 6; y < 34 && !titleSeen; ++y)
        for (int x = 6; x < 120 && !titleSeen; ++x)
            titleSeen = Near(screen.pixelColor(x, y), QColor(255, 255, 117), 30);
    EXPECT_TRUE(titleSeen);
    // The copyright in white near the bottom right corner.
    bool copyrightSeen = false;
    for (int y = h - 70; y < h - 20 && !copyrightSeen; ++y)
        for (int x = w - 200; x < w - 8 && !copyrightSeen; ++x)
            copyrightSeen = Near(screen.pixelColor(x, y), Qt::white, 30);
    EXPECT_TRUE(copyrightSeen);
    backdrop.close();
}

TEST(SetupScreens, EveryWizardPageOverTheBackdrop)
{
    OpenSetup setup(ScreenshotPackage(), GetSystemDir());
    ASSERT_TRUE(setup.Ok()) << setup.error.toStdString();
    TFormBK backdrop(setup.data, setup.place.TempFolder);
    TFormMain wizard(setup.data, setup.stream, setup.place, &backdrop);
    backdrop.SetWizard(&wizard);
    backdrop.showMaximized();
    ASSERT_TRUE(testfiles::WaitUntil([&] { return wizard.isVisible(); }));

    const QImage side = WizardSidePicture().toImage();
    const char* const names[] = {"welcome", "license", "info-before", "ready", "info-after", "end"};
    QImage previous;
    for (int page = PageWelcome; page <= PageEnd; ++page) {
        ASSERT_EQ(wizard.PageIndex(), page);
        const QRect frame = wizard.geometry();
        // Wait until the page is on the screen: the region differs from the last page's.
        const QImage screen = ScreenWhen([&](const QImage& s) {
            const QImage region = s.copy(frame);
            return previous.isNull() ? Near(region.pixelColor(40, 100), side.pixelColor(40, 100), 0) : region != previous;
        });
        ASSERT_FALSE(screen.isNull()) << names[page];
        screen.save(ScreenshotFolder() + QStringLiteral("/setup-%1-%2.png").arg(page).arg(names[page]));
        const QImage region = screen.copy(frame);
        // The side picture is on the welcome and end pages, pixel for pixel.
        if (page == PageWelcome || page == PageEnd) {
            for (const QPoint p : {QPoint(10, 10), QPoint(80, 150), QPoint(100, 300)})
                EXPECT_EQ(region.pixelColor(p), side.pixelColor(p)) << names[page];
        } else {
            EXPECT_NE(region.pixelColor(80, 150), side.pixelColor(80, 150)) << names[page];
        }
        previous = region;
        if (page < PageEnd)
            wizard.findChild<QPushButton*>("Button2")->click();
    }
    wizard.close();
    EXPECT_FALSE(backdrop.isVisible());
}
