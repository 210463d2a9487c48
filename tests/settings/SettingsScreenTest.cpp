// The settings dialog on a real X server in each theme: the screen's pixels show the
// themed dialog, and the screenshots are kept in the build folder (screenshots/).
#include "SettingsFixture.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "XvfbSession.h"
#include "saver/settings/UnitOption.h"
#include "saver/settings/UnitVtButton.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace settingsfixture;

namespace {

// A logo banner of the dialog's logo size.
QString WriteLogo(const QString& folder)
{
    // The gradient's first colour (0x10, 0x20, 0x50) is the one the test later expects at pixel
    // (5, 5) of the dialog, so the two must change together.
    QImage logo(440, 64, QImage::Format_RGB32);
    QPainter painter(&logo);
    QLinearGradient sky(0, 0, 440, 64);
    sky.setColorAt(0, QColor(0x10, 0x20, 0x50));
    sky.setColorAt(1, QColor(0x40, 0x90, 0xd0));
    painter.fillRect(logo.rect(), sky);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(logo.rect().adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Night Sky"));
    // Painting ends before the save, so the written file holds the finished banner and text.
    painter.end();
    const QString path = folder + "/logo.png";
    logo.save(path);
    return path;
}

QImage ScreenPart(QRect area)
{
    // Grabs the whole screen of the current DISPLAY and crops it to a rectangle in global
    // coordinates; a failed grab gives a null image, which the callers check for.
    return testprocess::GrabScreen(qEnvironmentVariable("DISPLAY")).copy(area);
}

int Difference(const QColor& a, const QColor& b)
{
    // Sum of the red, green and blue distances, from 0 to 765; for example (0x10, 0x20, 0x50)
    // against (0x14, 0x20, 0x48) gives 4 + 0 + 8 = 12, below the 30 the checks allow.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST(SettingsScreen, TheDialogIsDrawnInEachTheme)
{
    const QString folder = testfiles::MakeTempFolder();
    const QString logo = WriteLogo(folder);
    // Screenshots go to the build folder so they stay after the temporary folder is gone.
    const QString shots = QStringLiteral(SS_BINARY_DIR "/screenshots");
    QDir().mkpath(shots);

    struct Case {
        QByteArray theme;
        bool blueTabs;
    };
    std::vector<QImage> pictures;
    // MetalLuna is expected to draw its selected tab without blue, Luna with it.
    for (const Case& c : {Case{"MetalLuna", false}, Case{"Luna", true}}) {
        const QString path = WritePackage(folder, {Item(1), Item(3), Item(2)}, {Item(5)}, [&](TScreenSaverFile& p) {
            p.Title = "Night Sky";
            p.ShowOptionPage = true;
            p.ShowLogo = true;
            p.LogoPicture = logo.toLocal8Bit();
            p.LogoPictureOffset = -1;
            p.ThemeName = c.theme;
        });
        auto package = OpenPackage(path, true);
        TFormOption form(*package, folder + "/Test.mda", folder);
        form.move(20, 20);
        form.show();
        // The window must be mapped and exposed before mapToGlobal gives its place on the screen.
        ASSERT_TRUE(testfiles::WaitUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }));
        const QRect area(form.mapToGlobal(QPoint(0, 0)), form.size());

        // Wait until the server shows the General selector's lit light.
        const QPoint led = form.VtRadioButton1->mapToGlobal(QPoint(114, 16)) - area.topLeft();
        QImage picture;
        // The server draws after show() returns, so the screen is grabbed again until the light is
        // red; the last grab stays in picture for the checks.
        ASSERT_TRUE(testfiles::WaitUntil([&] {
            picture = ScreenPart(area);
            return !picture.isNull() && picture.pixelColor(led) == QColor(255, 0, 0);
        })) << c.theme.constData();
        // The screenshot is saved before the colour checks, so it is kept even when they fail.
        picture.save(shots + "/settings-" + QString::fromLatin1(c.theme) + ".png");

        // The logo fills the top, the selected tab carries the theme's colours.
        EXPECT_LT(Difference(picture.pixelColor(5, 5), QColor(0x10, 0x20, 0x50)), 30) << c.theme.constData();
        // A point 3 pixels inside the bottom left corner of the first tab, moved into the
        // picture's coordinates.
        const QRect tab = form.PageControl1->tabBar()->tabRect(0);
        const QPoint tabPoint =
            form.PageControl1->tabBar()->mapToGlobal(QPoint(tab.left() + 3, tab.bottom() - 3)) - area.topLeft();
        const QColor tabColor = picture.pixelColor(tabPoint);
        // Blue counts as blue when it exceeds red by more than 60: (90, 140, 200) does, since 200
        // > 150.
        EXPECT_EQ(tabColor.blue() > tabColor.red() + 60, c.blueTabs)
            << c.theme.constData() << " tab " << qPrintable(tabColor.name());
        pictures.push_back(picture);
    }
    // The two looks differ over much of the dialog, not just in a corner.
    int differing = 0;
    // Counts pixels whose two colours differ by more than 30; for a 400 x 300 dialog more than
    // 30000 must differ.
    for (int y = 0; y < pictures[0].height(); ++y)
        for (int x = 0; x < pictures[0].width(); ++x)
            differing += Difference(pictures[0].pixelColor(x, y), pictures[1].pixelColor(x, y)) > 30;
    EXPECT_GT(differing, pictures[0].width() * pictures[0].height() / 4);
}


TEST(SettingsScreen, APackageWithoutOptionPageShowsOnlyItsAboutPage)
{
    const QString folder = testfiles::MakeTempFolder();
    // One item and no option page leave the about page as the only page to show.
    const QString path = WritePackage(folder, {Item(1)}, {}, [&](TScreenSaverFile& p) {
        p.Title = "Night Sky";
        p.AuthorName = "Ann Author";
        p.Copyright = "Copyright (c) 2026 Ann Author";
        p.Note = "Pictures of the night sky.\r\nPress a key or move the mouse to end the show.";
        p.ShowOptionPage = false;
        p.ShowLogo = false;
        p.ThemeName = "Luna";
    });
    auto package = OpenPackage(path, true);
    TFormOption form(*package, folder + "/Test.mda", folder);
    form.move(20, 20);
    form.show();
    ASSERT_TRUE(testfiles::WaitUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }));
    const QRect area(form.mapToGlobal(QPoint(0, 0)), form.size());
    // Without an option page the about sheet must already be the current page.
    ASSERT_EQ(form.PageControl1->currentWidget(), form.AboutSheet);

    // The note's first line is drawn in the memo once the server shows the dialog.
    const QRect memo(form.MemoNote->mapToGlobal(QPoint(0, 0)) - area.topLeft(), form.MemoNote->size());
    QImage picture;
    ASSERT_TRUE(testfiles::WaitUntil([&] {
        picture = ScreenPart(area);
        if (picture.isNull())
            return false;
        int ink = 0;
        // Counts dark pixels (grey below 128) along a row 10 pixels below the memo's top, from 4
        // to 149 pixels in; more than 5 means the text has been drawn.
        for (int x = memo.left() + 4; x < memo.left() + 150; ++x)
            ink += qGray(picture.pixel(x, memo.top() + 10)) < 128;
        return ink > 5;
    }));
    // The dialog's exact size is pinned, so any change to its layout shows up here.
    EXPECT_EQ(picture.size(), QSize(529, 257));
    picture.save(QStringLiteral(SS_BINARY_DIR "/screenshots/settings-Luna-About.png"));
}

}  // namespace
