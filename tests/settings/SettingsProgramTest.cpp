// The ScreenSaver program opening its settings dialog on a private X server: /c and no
// argument open it editable, /v with OK disabled; the package's theme is used.
#include "SettingsFixture.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "XvfbSession.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace settingsfixture;

namespace {

// Where the screen is not the black root window.
QRect PaintedArea(const QImage& screen)
{
    QRect area;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if ((screen.pixel(x, y) & 0xFFFFFF) != 0)
                area |= QRect(x, y, 1, 1);
    return area;
}

class SettingsProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning()) << server.Error().toStdString();
        program = folder + "/Night.scr";
        ASSERT_EQ(symlink(QFile::encodeName(testfiles::BuiltProgram("saver/ScreenSaver")).constData(),
                          QFile::encodeName(program).constData()),
                  0);
        const QString written = WritePackage(folder, {Item(1)}, {}, [](TScreenSaverFile& p) {
            p.ShowOptionPage = true;
            p.ShowLogo = false;
            p.ThemeName = "Luna";
        });
        QFile::rename(written, folder + "/Night.ssp");
        saved = testfiles::ReadFile(folder + "/Night.ssp");
    }

    // Starts the program and returns the screen once its dialog is on it (a null picture
    // when no dialog appeared); the program is ended afterwards without saving.
    QImage DialogOnScreen(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(server.Environment());
        process.start(program, arguments);
        // Shown and fully painted: the dialog's size, and the same pixels twice in a row.
        QImage screen, previous;
        const bool shown = testfiles::WaitUntil(
            [&] {
                previous = screen;
                screen = server.Screenshot();
                return PaintedArea(screen).size() == QSize(529, 257) && screen == previous;
            },
            20000);
        process.terminate();
        process.waitForFinished(10000);
        return shown ? screen.copy(PaintedArea(screen)) : QImage();
    }

    testprocess::XvfbSession server{QSize(640, 480)};
    QString folder = testfiles::MakeTempFolder();
    QString program;
    QByteArray saved;
};

TEST_F(SettingsProgram, ConfigureAndViewOnlyShowTheDialogInThePackagesTheme)
{
    const QImage configure = DialogOnScreen({"/c"});
    ASSERT_FALSE(configure.isNull()) << "no dialog for /c";
    const QImage noArgument = DialogOnScreen({});
    ASSERT_FALSE(noArgument.isNull()) << "no dialog without an argument";
    const QImage viewOnly = DialogOnScreen({"/v"});
    ASSERT_FALSE(viewOnly.isNull()) << "no dialog for /v";

    // The Luna look: a blue selected tab at the top left (logo hidden).
    const QColor tab = configure.pixelColor(8, 18);
    EXPECT_GT(tab.blue(), tab.red() + 60) << qPrintable(tab.name());

    // Only view-only draws OK disabled: its button differs, Cancel below it does not.
    const auto differing = [](const QImage& a, const QImage& b, QRect area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    };
    const QRect ok(448, 8, 75, 25), cancel(448, 40, 75, 25);
    EXPECT_EQ(differing(configure, noArgument, ok), 0);
    EXPECT_GT(differing(configure, viewOnly, ok), 20);
    EXPECT_EQ(differing(configure, viewOnly, cancel), 0);
    EXPECT_EQ(testfiles::ReadFile(folder + "/Night.ssp"), saved);
}

}  // namespace
