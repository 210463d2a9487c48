// The Install program run as a process: a copy of it with a package appended, started
// under private folders, unattended (--silent) or without a package.
#include "ProcessRun.h"
#include "TestFiles.h"
#include "TestPackage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

using namespace setuptest;

namespace {

// Private home, data, runtime and temp folders for one run of the program.
struct PrivateFolders {
    // Each PrivateFolders holds a fresh temporary root, so no run sees files of another.
    QString root = testfiles::MakeTempFolder();
    QString Data() const { return root + "/data"; }
    QString Runtime() const { return root + "/runtime"; }
    QString Temp() const { return root + "/tmp"; }
    QString Home() const { return root + "/home"; }

    PrivateFolders()
    {
        for (const QString& folder : {Data(), Runtime(), Temp(), Home()})
            QDir().mkpath(folder);
        // The runtime folder is readable, writable and searchable by its owner only.
        QFile::setPermissions(Runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    testprocess::ProcessResult Run(const QString& program, const QStringList& arguments) const
    {
        testprocess::RunOptions options;
        // Every folder the program may write to points inside the root; the offscreen platform and
        // an empty DISPLAY keep the run off any X server.
        options.environment = testprocess::Environment({{"XDG_DATA_HOME", Data()},
                                                        {"XDG_RUNTIME_DIR", Runtime()},
                                                        {"TMPDIR", Temp()},
                                                        {"HOME", Home()},
                                                        {"QT_QPA_PLATFORM", "offscreen"},
                                                        {"DISPLAY", ""}});
        // A run that hangs is stopped after 30 seconds instead of holding up the suite.
        options.timeoutMs = 30000;
        return testprocess::RunProgram(program, arguments, options);
    }

    // Every file below the data, runtime and temp folders.
    QStringList Written() const
    {
        QStringList files;
        for (const QString& folder : {Data(), Runtime(), Temp()}) {
            // Folders count as well as files, so even an empty folder made by the program makes
            // the list non-empty.
            QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        }
        return files;
    }
};

}  // namespace

TEST(InstallProgram, WithoutPackageEndsSilently)
{
    const PrivateFolders folders;
    // Started without an appended package and no arguments, the program ends with 0 and prints
    // nothing on standard output.
    const auto run = folders.Run(testfiles::BuiltProgram("setup/Install"), {});
    EXPECT_EQ(run.exitCode, 0) << run.ErrText();
    EXPECT_TRUE(run.out.isEmpty());
    const auto silent = folders.Run(testfiles::BuiltProgram("setup/Install"), {"--silent"});
    // With --silent the same missing package is an error, exit code 1, and the message names it.
    EXPECT_EQ(silent.exitCode, 1);
    EXPECT_TRUE(silent.err.contains("carries no package")) << silent.ErrText();
    // Neither run may leave anything in the data, runtime or temp folders.
    EXPECT_TRUE(folders.Written().isEmpty()) << folders.Written().join(", ").toStdString();
}

TEST(InstallProgram, UnknownArgumentsAreRefused)
{
    const PrivateFolders folders;
    // Each of these is refused with exit code 2 and the usage line; "--silent extra" shows that a
    // known option followed by one more argument is refused too.
    for (const QStringList& arguments : {QStringList{"--quiet"}, QStringList{"--set-default"},
                                         QStringList{"--silent", "extra"}}) {
        const auto run = folders.Run(testfiles::BuiltProgram("setup/Install"), arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("usage: Install")) << run.ErrText();
    }
}

// The program reads the package from its own file, whatever name or link it was started by.
TEST(InstallProgram, SilentInstallThroughALink)
{
    TestPackage package = TestPackage::Minimal();
    package.Set("LicenseFile", "license.txt").SetInt("StartMenuFolder", 1).SetInt("RunLink", 1);
    package.StartEntries = {"licence"};
    const QString setup = WriteSetupProgram(package, testfiles::MakeTempFolder() + "/DemoSetup");
    const QString link = testfiles::MakeTempFolder() + "/setup-link";
    // The program is started through a symbolic link, so it must find its package in the file it
    // runs from, not by the name it was called.
    ASSERT_TRUE(QFile::link(setup, link));

    const PrivateFolders folders;
    const auto run = folders.Run(link, {"--silent"});
    ASSERT_EQ(run.exitCode, 0) << run.ErrText();
    const QString installed = folders.Data() + "/screensavers";
    // The installed saver holds exactly the data of the package's first install entry.
    EXPECT_EQ(testfiles::ReadFile(installed + "/Demo.scr"), package.InstallEntries[0].second);
    EXPECT_EQ(testfiles::ReadFile(installed + "/Demo.ssp"), "settings");
    EXPECT_EQ(testfiles::ReadFile(installed + "/Demo.mda"), "media");
    EXPECT_TRUE(run.OutText().contains(installed + "/Demo.scr")) << run.OutText().toStdString();
    EXPECT_TRUE(run.OutText().contains(installed + "/Demo.exe")) << run.OutText().toStdString();
    // The default saver is left alone without --set-default; the extracted licence is gone.
    EXPECT_FALSE(QFile::exists(folders.Home() + "/.xscreensaver"));
    // The licence extracted into the runtime folder is removed once the install ends.
    EXPECT_FALSE(QFile::exists(folders.Runtime() + "/license.txt"));
}

TEST(InstallProgram, SilentSetDefaultMakesTheSaverTheDefault)
{
    const QString setup = WriteSetupProgram(TestPackage::Minimal(), testfiles::MakeTempFolder() + "/DemoSetup");
    const PrivateFolders folders;
    const auto run = folders.Run(setup, {"--silent", "--set-default"});
    ASSERT_EQ(run.exitCode, 0) << run.ErrText();
    const QByteArray prefs = testfiles::ReadFile(folders.Home() + "/.xscreensaver");
    // With --set-default the home folder gains a .xscreensaver file that names the installed
    // saver's full path.
    EXPECT_TRUE(prefs.contains(QString(folders.Data() + "/screensavers/Demo.scr").toUtf8())) << prefs.toStdString();
}

TEST(InstallProgram, SilentInstallThatCannotWriteFails)
{
    const QString setup = WriteSetupProgram(TestPackage::Minimal(), testfiles::MakeTempFolder() + "/DemoSetup");
    const PrivateFolders folders;
    // The install folder's place is taken by a file.
    testfiles::WriteFile(folders.Data() + "/screensavers", "in the way");
    const auto run = folders.Run(setup, {"--silent"});
    EXPECT_EQ(run.exitCode, 1);
    // The failure is reported on standard error with the program's name as its prefix.
    EXPECT_TRUE(run.err.startsWith("Install: ")) << run.ErrText();
}

// Hostile and damaged packages are refused with their reason before anything is written.
TEST(InstallProgram, HostileAndDamagedPackagesWriteNothing)
{
    // Builds a minimal package with a licence start entry and one field set to the given value;
    // IconFile and InfoBeforeFile also get a second start entry.
    const auto hostile = [](const char* field, const QByteArray& name) {
        TestPackage package = TestPackage::Minimal();
        package.Set("LicenseFile", "license.txt").Set(field, name);
        package.StartEntries = {"licence"};
        if (QByteArray(field) == "IconFile" || QByteArray(field) == "InfoBeforeFile")
            package.StartEntries.push_back("second");
        return package;
    };
    struct Case {
        const char* name;
        TestPackage package;
        const char* fault;
    };
    std::vector<Case> cases = {
        {"Name climbing up", hostile("Name", "../Demo"), "Name \"../Demo\""},
        {"empty Name", hostile("Name", ""), "Name \"\""},
        {"absolute info before", hostile("InfoBeforeFile", "/tmp/owned"), "InfoBeforeFile \"/tmp/owned\""},
        {"icon with separator", hostile("IconFile", "a\\b.ico"), "IconFile \"a\\b.ico\""},
        {"desktop link climbing up", hostile("DesktopLinkName", ".."), "DesktopLinkName \"..\""},
    };
    {
        TestPackage package = hostile("Copyright", "fine");
        package.InstallEntries.push_back({"../../.profile", "evil"});
        cases.push_back({"install entry climbing up", package, "install entry \"../../.profile\""});
        package = hostile("Copyright", "fine");
        package.RawInstallSizes[2] = 0x10000000;
        cases.push_back({"oversized install entry", package, "install entry \"Demo.mda\" claims 268435456 bytes"});
        package = hostile("Copyright", "fine");
        package.StartOffset = std::numeric_limits<std::int32_t>::max();
        cases.push_back({"start offset beyond the file", package, "start offset 2147483647 lies outside the file"});
        package = hostile("Copyright", "fine");
        package.EndMarker = false;
        package.InstallEntries.pop_back();
        cases.push_back({"package cut short", package, "no end marker"});
    }
    for (const Case& c : cases) {
        // Each case gets its own setup program and its own fresh folders, so one case cannot hide
        // what another wrote.
        const QString setup = WriteSetupProgram(c.package, testfiles::MakeTempFolder() + "/HostileSetup");
        const PrivateFolders folders;
        const auto run = folders.Run(setup, {"--silent"});
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(run.err.contains(c.fault)) << c.name << ": " << run.ErrText();
        EXPECT_TRUE(run.out.isEmpty()) << c.name;
        // The refusal must come before any writing: not even an empty folder may be left behind.
        EXPECT_TRUE(folders.Written().isEmpty()) << c.name << ": " << folders.Written().join(", ").toStdString();
    }
}
