// The engine's uninstall: run as a process on what the install step made (a full round trip
// in a private home), and in this process where its question and error boxes are answered.
#include "../system/DesktopTools.h"
#include "InstallFixture.h"
#include "ProcessRun.h"
#include "TestFiles.h"
#include "common/Ansi1252.h"
#include "common/DefaultScreenSaver.h"
#include "platform/system/KeyStore.h"
#include "platform/system/XScreenSaverPrefs.h"
#include "saver/UninstallMode.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

namespace {

// A user's preferences in the daemon's layout, with a saver chosen.
const QByteArray UsersPrefs = "timeout:\t0:05:00\nmode:\t\tone\nselected:\t\t1\n"
                              "programs:\t\t\t\t\t\t\t      \\\n\t\tmaze -root\t\t\\n\\\n\t\tpipes -root\t\t\\n\\\n\n"
                              "lock:\t\tTrue\n";

// What a message box showed before it was answered.
struct TBoxSeen {
    bool Shown = false;
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
};

// Answers the next message box of this process with `button` and records what it showed.
void AnswerNextBox(QMessageBox::StandardButton button, TBoxSeen& seen)
{
    // The timer is parented to qApp, so it outlives this function. It polls every 10 ms because
    // the box is modal and opens inside the code under test, and the test's own flow does not go
    // on until the box is answered.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button, &seen] {
        // This is null when there is no modal widget, or when the modal widget is not a message
        // box. The tick is then skipped and the timer keeps polling until a box appears.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // `seen` is captured by reference, so the caller's TBoxSeen must outlive the box. The
        // fields are read before the click, because the click closes the box.
        seen = {true, box->windowTitle(), box->text(), box->icon()};
        // The timer is stopped and released before the click, so one call answers exactly one box;
        // a second box needs a second AnswerNextBox. deleteLater is used because this runs inside
        // the timer's own slot.
        timer->stop();
        timer->deleteLater();
        box->button(button)->click();
    });
    timer->start(10);
}

// Data, Place, Home, SystemFolder, Install, Tree and System come from the InstallTest fixture.
class UninstallTest : public InstallTest {
protected:
    // Installs with every flag and the real engine as the saver, then runs the finish actions.
    void InstallEverything()
    {
        // Every link kind is turned on so the uninstall has each kind of item to remove.
        Data.StartMenuFolder = Data.WebLink = Data.RunLink = Data.ConfigureLink = Data.UninstallLink = true;
        Data.Readme = true;
        Data.ReadmeFromBefore = false;
        Data.InfoAfterFile = "after.txt";
        Place.HasInfoAfter = true;
        testfiles::WriteFile(Place.TempFolder + "/after.txt", "Thanks");
        Data.DesktopIcon = true;
        Data.DesktopLinkName = Data.Name;
        Data.IconFile = "sky.png";
        QImage icon(16, 16, QImage::Format_RGB32);
        icon.fill(Qt::blue);
        ASSERT_TRUE(icon.save(Place.TempFolder + "/sky.png"));

        QList<TTestEntry> entries = SaverEntries();
        // The first saver entry gets the bytes of the built engine, so the installed copy is a
        // real program that can run /U.
        entries[0].Bytes = testfiles::ReadFile(testfiles::BuiltProgram("saver/ScreenSaver"));
        // An empty read would install an empty program, and the failure would only show much
        // later, when that program is run.
        ASSERT_FALSE(entries[0].Bytes.isEmpty());
        const TInstallReport report = Install(entries);
        ASSERT_TRUE(report.Ok) << report.Error.toStdString();
        ASSERT_TRUE(RunFinishActions(Data, SystemFolder, true));
        // The extracted start entries are the setup's to delete when it ends.
        QFile::remove(Place.TempFolder + "/after.txt");
        QFile::remove(Place.TempFolder + "/sky.png");
    }

    // Runs the installed program as a child process on the offscreen Qt platform, so no display is
    // needed. The run is limited to 60 s.
    testprocess::ProcessResult RunEngine(const QString& program, const QStringList& arguments)
    {
        testprocess::RunOptions options;
        options.environment = testprocess::Environment({{"QT_QPA_PLATFORM", "offscreen"}});
        options.timeoutMs = 60000;
        return testprocess::RunProgram(program, arguments, options);
    }

    // Saver and Copy are the .scr and .exe named after Data.Name in the system folder. The tests
    // run the uninstall through each of them.
    QString Saver() const { return System(Data.Name + ".scr"); }
    QString Copy() const { return System(Data.Name + ".exe"); }
};

TEST_F(UninstallTest, RemovesEveryTraceOfAnInstall)
{
    // The prefs are written before the `before` snapshot. The uninstall must then restore these
    // exact bytes, not just drop its own entry.
    testfiles::WriteFile(Home + "/.xscreensaver", UsersPrefs);
    const QStringList before = Tree();
    InstallEverything();
    ASSERT_TRUE(ReadKeyValues("Uninstall/" + Data.Name).has_value());
    ASSERT_TRUE(testfiles::ReadFile(Home + "/.xscreensaver").contains("Night Sky.scr' /s"));

    // /U with --silent uninstalls without asking.
    const auto run = RunEngine(Copy(), {"/U", "--silent"});
    EXPECT_EQ(run.exitCode, 0) << run.ErrText();
    // Tree is compared against the pre-install snapshot, so every file, link and folder the
    // install made must be gone.
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(testfiles::ReadFile(Home + "/.xscreensaver"), UsersPrefs);
    EXPECT_FALSE(ReadKeyValues("Uninstall/" + Data.Name).has_value());
}

TEST_F(UninstallTest, TheRecordsCommandUninstallsThroughTheScrFile)
{
    // An apostrophe and double quotes in the name check that the stored UninstallString survives
    // being run by the shell.
    Data.Name = "Joe's \"Night\" Sky";
    const QStringList before = Tree();
    InstallEverything();
    // With no record, value_or gives an empty map and so an empty command, which the next line
    // rejects.
    const QString command = ReadKeyValues("Uninstall/" + Data.Name).value_or(TKeyValues{}).value("UninstallString");
    ASSERT_FALSE(command.isEmpty());

    testprocess::RunOptions options;
    options.environment = testprocess::Environment({{"QT_QPA_PLATFORM", "offscreen"}});
    // --silent is appended so the command run through the shell does not ask its question.
    const auto run = testprocess::RunProgram("/bin/sh", {"-c", command + " --silent"}, options);
    EXPECT_EQ(run.exitCode, 0) << run.ErrText();
    EXPECT_EQ(Tree(), before);
}

TEST_F(UninstallTest, AMissingLogRemovesNothingAndKeepsTheRecord)
{
    InstallEverything();
    // Without its log the uninstall must fail with exit code 1, name the log on stderr, and leave
    // every file and the record in place.
    ASSERT_TRUE(QFile::remove(System(Data.Name + ".log")));
    const QStringList installed = Tree();
    const auto run = RunEngine(Copy(), {"/U", "--silent"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Night Sky.log")) << run.ErrText();
    EXPECT_EQ(Tree(), installed);
    EXPECT_TRUE(ReadKeyValues("Uninstall/" + Data.Name).has_value());
}

TEST_F(UninstallTest, AnsweringNoChangesNothing)
{
    InstallEverything();
    const QStringList installed = Tree();
    TBoxSeen seen;
    AnswerNextBox(QMessageBox::No, seen);
    // RunUninstall runs inside this process, so the box can be answered; answering No still gives
    // exit code 0.
    EXPECT_EQ(RunUninstall(Copy(), TUninstallQuestion::Ask), 0);
    EXPECT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Title, "Uninstall");
    EXPECT_EQ(seen.Text, "Uninstall this Screensaver program?");
    EXPECT_EQ(seen.Icon, QMessageBox::Question);
    EXPECT_EQ(Tree(), installed);
}

TEST_F(UninstallTest, AnsweringYesRemovesEverything)
{
    const QStringList before = Tree();
    InstallEverything();
    TBoxSeen seen;
    AnswerNextBox(QMessageBox::Yes, seen);
    // This test goes through the .scr, where the test above used the .exe, so both entry points
    // are covered.
    EXPECT_EQ(RunUninstall(Saver(), TUninstallQuestion::Ask), 0);
    EXPECT_TRUE(seen.Shown);
    EXPECT_EQ(Tree(), before);
}

TEST_F(UninstallTest, AnUnreadableLogIsShownInAnErrorBox)
{
    InstallEverything();
    QFile::remove(System(Data.Name + ".log"));
    QDir().mkpath(System(Data.Name + ".log"));  // a folder cannot be read as a log
    const QStringList installed = Tree();
    TBoxSeen question, error;
    AnswerNextBox(QMessageBox::Yes, question);
    // The zero-delay single shot starts the error box's answerer only once the event loop runs,
    // which is after the question's timer has started.
    QTimer::singleShot(0, [&] { AnswerNextBox(QMessageBox::Ok, error); });
    EXPECT_EQ(RunUninstall(Copy(), TUninstallQuestion::Ask), 1);
    EXPECT_TRUE(error.Shown);
    EXPECT_EQ(error.Icon, QMessageBox::Critical);
    EXPECT_TRUE(error.Text.contains("Night Sky.log")) << error.Text.toStdString();
    EXPECT_EQ(Tree(), installed);
}

TEST_F(UninstallTest, HandWrittenLogsAreReadLineByLine)
{
    // In the log, lines after the bare word "folder" name folders. Across the cases below, "menu"
    // is removed only when it is listed after that word. Night.exe and Night.log never appear in
    // `left`, although the log never lists them.
    const QString folder = SystemFolder + "/menu";
    const QString kept = SystemFolder + "/kept folder";
    const struct {
        const char* label;
        QStringList lines;
        const char* lineEnd;
        QStringList left;  // what stays, relative to the system folder
    } cases[] = {
        {"last line is folder", {"a.txt", "b.txt", "folder"}, "\n", {"kept folder", "kept folder/x.txt", "menu"}},
        {"missing file skipped", {"a.txt", "gone.txt", "b.txt", "folder", "menu"}, "\n", {"kept folder", "kept folder/x.txt"}},
        {"Windows line ends", {"a.txt", "b.txt", "folder", "menu"}, "\r\n", {"kept folder", "kept folder/x.txt"}},
        {"folder that is not empty stays", {"a.txt", "folder", "kept folder", "b.txt"}, "\n",
         {"kept folder", "kept folder/x.txt", "menu"}},
        {"empty lines", {"", "a.txt", "", "b.txt", "folder", ""}, "\n", {"kept folder", "kept folder/x.txt", "menu"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from a fresh system folder.
        QDir(SystemFolder).removeRecursively();
        QDir().mkpath(folder);
        QDir().mkpath(kept);
        testfiles::WriteFile(System("a.txt"), "a");
        testfiles::WriteFile(System("b.txt"), "b");
        testfiles::WriteFile(kept + "/x.txt", "x");
        testfiles::WriteFile(System("Night.exe"), "program");
        QByteArray log;
        for (const QString& line : c.lines) {
            // Empty lines and the bare word "folder" are written as they are; every other line
            // becomes an absolute path under SystemFolder.
            const bool path = !line.isEmpty() && line != "folder";
            log += (path ? QFile::encodeName(SystemFolder + "/" + line) : line.toUtf8()) + c.lineEnd;
        }
        testfiles::WriteFile(System("Night.log"), log);

        EXPECT_EQ(RunUninstall(System("Night.exe"), TUninstallQuestion::Skip), 0);
        QStringList left;
        QDirIterator it(SystemFolder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            left += it.next().mid(SystemFolder.size() + 1);
        // Sorted because QDirIterator gives no fixed order.
        left.sort();
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(UninstallTest, TheRecordIsNamedAfterTheProgramsBaseName)
{
    // completeBaseName drops only the last suffix: "Night.Sky.exe" gives "Night.Sky" and "NoDot"
    // stays "NoDot". Both the record and the log use that base.
    for (const QString& program : {QString("Night.Sky.exe"), QString("NoDot")}) {
        const QString base = QFileInfo(program).completeBaseName();
        ASSERT_TRUE(WriteKeyValues("Uninstall/" + base, {{"DisplayName", base}}));
        QDir().mkpath(SystemFolder);
        testfiles::WriteFile(System(program), "program");
        // The log lists only the program's own path.
        testfiles::WriteFile(System(base + ".log"), QFile::encodeName(System(program)) + "\n");
        EXPECT_EQ(RunUninstall(System(program), TUninstallQuestion::Skip), 0) << program.toStdString();
        EXPECT_FALSE(ReadKeyValues("Uninstall/" + base).has_value()) << program.toStdString();
        EXPECT_FALSE(QFileInfo::exists(System(program)));
    }
}

}  // namespace
