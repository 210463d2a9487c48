// Both programs as processes, as a user would run them: a copy of Install carrying a package
// with the real engine installs it unattended into a private home, and the installed engine's
// uninstall gives the home back as it was.
#include "../setup/TestPackage.h"
#include "../system/DesktopTools.h"
#include "ProcessRun.h"
#include "TestFiles.h"
#include "platform/system/XScreenSaverPrefs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// A home as a desktop user has it, with XScreenSaver preferences of their own.
struct TUserHome {
    // Home and Data are built from Root, so the members must stay declared in this order.
    QString Root = testfiles::MakeTempFolder();
    QString Home = Root + "/home";
    QString Data = Root + "/data";

    TUserHome()
    {
        for (const QString& folder : {Home + "/Desktop", Data + "/applications", Root + "/runtime", Root + "/tmp"})
            QDir().mkpath(folder);
        // Owner-only, as a session's runtime folder must be.
        QFile::setPermissions(Root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The preferences already hold a program list continued over several lines, so the install
        // has to add to that list and the uninstall has to give back the exact bytes.
        testfiles::WriteFile(Home + "/.xscreensaver", "mode:\t\trandom\nprograms:\t\t\t\t\t\t\t      \\\n"
                                                      "\t\tmaze -root\t\t\\n\\\n\n");
    }

    testprocess::ProcessResult Run(const QString& program, const QStringList& arguments) const
    {
        testprocess::RunOptions options;
        // Every folder the programs use points into Root, with the offscreen platform and an empty
        // DISPLAY, so the run needs no desktop session and writes only inside Root.
        options.environment = testprocess::Environment({{"HOME", Home},
                                                        {"XDG_DATA_HOME", Data},
                                                        {"XDG_CONFIG_HOME", Root + "/config"},
                                                        {"XDG_RUNTIME_DIR", Root + "/runtime"},
                                                        {"TMPDIR", Root + "/tmp"},
                                                        {"QT_QPA_PLATFORM", "offscreen"},
                                                        {"DISPLAY", ""}});
        options.timeoutMs = 60000;
        return testprocess::RunProgram(program, arguments, options);
    }

    QStringList Tree() const
    {
        QStringList entries;
        QDirIterator it(Root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries += it.next().mid(Root.size() + 1);
        // The setup program is written into Root after the first Tree, so it is dropped to keep
        // the before and after lists comparable.
        entries.removeAll("setup");  // the setup program itself
        // The session's runtime folder is emptied at log-out; the media probes' sound client
        // leaves its socket folder there.
        entries.removeIf([](const QString& entry) { return entry.startsWith("runtime/"); });
        entries.sort();
        return entries;
    }
};

TEST(ProgramsRoundTrip, InstallSilentlyThenUninstallSilently)
{
    const TUserHome user;
    const QByteArray prefsBefore = testfiles::ReadFile(user.Home + "/.xscreensaver");
    QProcess convert;
    // A 48x48 icon from convert; its bytes go into the package, and the file is removed first so
    // the before tree holds no stray icon.
    convert.start("convert", {"-size", "48x48", "xc:#2040c0", user.Root + "/sky.ico"});
    ASSERT_TRUE(convert.waitForFinished(30000) && convert.exitCode() == 0);
    const QByteArray icon = testfiles::ReadFile(user.Root + "/sky.ico");
    QFile::remove(user.Root + "/sky.ico");
    const QStringList before = user.Tree();

    setuptest::TestPackage package = setuptest::TestPackage::Minimal();
    package.Set("Name", "Demo Sky").Set("WebAddress", "www.example.com").Set("InfoAfterFile", "after.txt");
    package.Set("IconFile", "sky.ico").Set("DesktopLinkName", "Demo Sky");
    for (const char* flag : {"StartMenuFolder", "WebLink", "UninstallLink", "ConfigureLink", "RunLink", "DesktopIcon", "Readme"})
        package.SetInt(flag, 1);
    package.StartEntries = {"Thanks for installing.\r\n", icon};
    package.InstallEntries = {{"Demo Sky.scr", testfiles::ReadFile(testfiles::BuiltProgram("saver/ScreenSaver"))},
                              {"Demo Sky.ssp", "settings"},
                              {"Demo Sky.mda", "media"}};
    const QString setup = setuptest::WriteSetupProgram(package, user.Root + "/setup");

    // --set-default also makes the new saver the XScreenSaver choice, checked in the preferences
    // below.
    const auto install = user.Run(setup, {"--silent", "--set-default"});
    ASSERT_EQ(install.exitCode, 0) << install.ErrText();
    // The system folder is the screensavers folder under the data home.
    const QString system = user.Data + "/screensavers";
    const QString menu = user.Data + "/applications/Demo Sky";
    const QStringList log = QString::fromUtf8(testfiles::ReadFile(system + "/Demo Sky.log")).split('\n', Qt::SkipEmptyParts);
    // With an after text but no before text, the readme shortcut is Uninstall Readme.desktop.
    EXPECT_EQ(log, (QStringList{system + "/Demo Sky.scr", system + "/Demo Sky.ssp", system + "/Demo Sky.mda",
                                system + "/Demo Sky.exe", system + "/Demo Sky-0.png", system + "/Demo Sky-1.png",
                                system + "/Demo Sky-2.png", menu + "/Demo Sky on the Web.desktop",
                                menu + "/Run Demo Sky.desktop", menu + "/Configure Demo Sky.desktop",
                                menu + "/Uninstall Demo Sky.desktop", system + "/readme.txt",
                                menu + "/Uninstall Readme.desktop", "folder", menu, system + "/Demo Sky.png",
                                user.Home + "/Desktop/Demo Sky.desktop"}));
    for (const QString& line : log) {
        if (line.endsWith(".desktop")) {
            EXPECT_EQ(desktoptools::ValidationErrors(line), QString()) << line.toStdString();
        }
    }
    const TXScreenSaverPrefs prefs(QString::fromUtf8(testfiles::ReadFile(user.Home + "/.xscreensaver")));
    // The new saver leads the program list, quoted by name and by path with /s, and mode one shows
    // only that saver.
    EXPECT_EQ(prefs.Programs().value(0), "\"Demo Sky\"  '" + system + "/Demo Sky.scr' /s");
    EXPECT_EQ(prefs.Value("mode"), "one");
    // The uninstall record is kept in the key store under the data home, which the uninstall must
    // remove as well.
    EXPECT_TRUE(QFile::exists(user.Data + "/screensaver-keys/Uninstall/Demo Sky.ini"));

    // The uninstall shortcut's command, as the menu would run it, without the question.
    const auto uninstall = user.Run(system + "/Demo Sky.exe", {"/U", "--silent"});
    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.ErrText();
    // The uninstall must take away every file, shortcut, folder and record the install made, and
    // restore the preferences byte for byte.
    EXPECT_EQ(user.Tree(), before);
    EXPECT_EQ(testfiles::ReadFile(user.Home + "/.xscreensaver"), prefsBefore);
}

}  // namespace
