// The Install program as a process on a private X server, driven like a user with key
// presses and mouse clicks sent through the XTEST extension.
#include "FakeInput.h"
#include "ProcessRun.h"
#include "TestFiles.h"
#include "TestPackage.h"
#include "TestWait.h"
#include "XvfbSession.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace setuptest;

namespace {

// A screen that is no longer the black root window: something was drawn on it.
bool SomethingShown(const QImage& screen)
{
    if (screen.isNull())
        return false;
    for (const QPoint p : {screen.rect().center(), screen.rect().center() + QPoint(0, 20)})
        if (screen.pixelColor(p) != Qt::black)
            return true;
    return false;
}

struct RunningSetup {
    testprocess::XvfbSession server;
    QString home = testfiles::MakeTempFolder();
    QProcess process;

    explicit RunningSetup(const QString& program)
    {
        QDir().mkpath(home + "/runtime");
        QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = server.Environment();
        environment.insert("HOME", home);
        environment.insert("XDG_DATA_HOME", home + "/data");
        environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
        process.setProcessEnvironment(environment);
        process.start(program, {});
    }
    ~RunningSetup()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    bool WaitForScreen(const std::function<bool(const QImage&)>& shows)
    {
        return testfiles::WaitUntil([&] { return shows(server.Screenshot()); }, 15000);
    }
    QStringList FilesBelow(const QString& folder) const
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }
};

TestPackage DialogPackage()
{
    TestPackage package = TestPackage::Minimal();
    package.Set("LicenseFile", "dialog-license.txt");
    package.StartEntries = {"licence"};
    return package;
}

}  // namespace

TEST(InstallDialog, NoToTheQuestionEndsWithNothingLeft)
{
    const QString setup = WriteSetupProgram(DialogPackage(), testfiles::MakeTempFolder() + "/DemoSetup");
    RunningSetup run(setup);
    ASSERT_TRUE(run.server.IsRunning()) << run.server.Error().toStdString();
    ASSERT_TRUE(run.WaitForScreen(SomethingShown)) << "the question never appeared";
    run.server.Screenshot().save(testfiles::BuiltProgram("setup-screenshots") + "/setup-question.png");
    // The licence is extracted while the question waits.
    EXPECT_FALSE(run.FilesBelow(run.home + "/runtime").isEmpty());
    FakeInput input(run.server.Display());
    ASSERT_TRUE(input.Ok());
    input.Key("Escape");  // the question's No
    ASSERT_TRUE(run.process.waitForFinished(15000));
    EXPECT_EQ(run.process.exitCode(), 0) << run.process.readAllStandardError().toStdString();
    EXPECT_TRUE(run.FilesBelow(run.home + "/runtime").isEmpty()) << run.FilesBelow(run.home + "/runtime").join(", ").toStdString();
    EXPECT_FALSE(QFile::exists(run.home + "/data/screensavers"));
}

TEST(InstallDialog, YesShowsTheWizardAndItsCancelAsksBeforeEnding)
{
    const QString setup = WriteSetupProgram(DialogPackage(), testfiles::MakeTempFolder() + "/DemoSetup");
    RunningSetup run(setup);
    ASSERT_TRUE(run.server.IsRunning()) << run.server.Error().toStdString();
    ASSERT_TRUE(run.WaitForScreen(SomethingShown));
    const QImage question = run.server.Screenshot();
    FakeInput input(run.server.Display());
    ASSERT_TRUE(input.Ok());
    input.Key("Return");  // the question's Yes
    // The wizard, 494 x 366, centred on the screen.
    const QSize screen = run.server.ScreenSize();
    const QRect wizard(QPoint((screen.width() - 494) / 2, (screen.height() - 366) / 2), QSize(494, 366));
    // Its welcome page's side picture starts with a navy sky.
    ASSERT_TRUE(run.WaitForScreen([&](const QImage& s) {
        return !s.isNull() && s != question && s.pixelColor(wizard.topLeft() + QPoint(80, 20)) == QColor(0, 0, 128);
    }));
    // Cancel, then No to the exit question: the wizard stays. The screens are compared with
    // the pointer in a corner of the screen, away from the wizard: a button under the pointer
    // has the theme's hover look.
    const QPoint cancel = wizard.topLeft() + QPoint(408 + 37, 366 - 51 + 13 + 12);
    const QPoint away(0, 0);
    input.Move(away);
    QImage beforeCancel;
    ASSERT_TRUE(run.WaitForScreen([&](const QImage& s) {
        beforeCancel = s;
        return s.pixelColor(cancel) != Qt::black;
    }));
    // The exit question opens in the middle of the screen, over the wizard; the clicked
    // button's own look changes at once, so only the middle tells that the question is there.
    const QRect middle(QPoint(screen.width() / 2 - 100, screen.height() / 2 - 30), QSize(200, 60));
    const auto questionShown = [&](const QImage& s) { return s.copy(middle) != beforeCancel.copy(middle); };
    input.Click(cancel);
    ASSERT_TRUE(run.WaitForScreen(questionShown));
    input.Key("Escape");  // No
    input.Move(away);
    // The question goes and the wizard is as it was, still running.
    ASSERT_TRUE(run.WaitForScreen([&](const QImage& s) { return s == beforeCancel; }));
    EXPECT_EQ(run.process.state(), QProcess::Running);
    // Cancel again and Yes: the setup ends, nothing installed, the licence gone.
    input.Click(cancel);
    ASSERT_TRUE(run.WaitForScreen(questionShown));
    input.Key("Return");  // Yes
    ASSERT_TRUE(run.process.waitForFinished(15000));
    EXPECT_EQ(run.process.exitCode(), 0);
    EXPECT_TRUE(run.FilesBelow(run.home + "/runtime").isEmpty());
    EXPECT_FALSE(QFile::exists(run.home + "/data/screensavers/Demo.scr"));
}
