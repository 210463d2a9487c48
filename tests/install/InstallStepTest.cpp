// The install step on packages built in memory, in a private home: what it writes, what it
// logs and in which order, and what it does when something is in the way.
#include "../system/DesktopTools.h"
#include "InstallFixture.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "common/Shortcuts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QUrl>

namespace {

// Turns on every shortcut, the readme from the before text and the desktop icon, using the address
// and names that the expected log lines and shortcut values below are built from.
void SetEveryFlag(TInstallData& data)
{
    data.StartMenuFolder = data.WebLink = data.RunLink = data.ConfigureLink = data.UninstallLink = true;
    data.Readme = data.ReadmeFromBefore = data.DesktopIcon = true;
    data.WebAddress = "www.example.com/night";
    data.InfoBeforeFile = "before.txt";
    data.IconFile = "sky.ico";
    data.DesktopLinkName = "Night Sky on the desktop";
}

// Only the executable permission of the file at that path is checked.
bool IsExecutable(const QString& path)
{
    return QFileInfo(path).isExecutable();
}

TEST_F(InstallTest, EveryFlagSetLogsEveryItemInOrder)
{
    SetEveryFlag(Data);
    // A readme from the before text is written only when the place reports that text; its file
    // lies in the temp folder under the name InfoBeforeFile gives.
    Place.HasInfoBefore = true;
    testfiles::WriteFile(Place.TempFolder + "/before.txt", "Read me\r\n");
    QProcess convert;  // a Windows icon made by another program
    // Needs convert on PATH; a 32x32 red square gives the icon checks below a known size and
    // centre pixel.
    convert.start("convert", {"-size", "32x32", "xc:#ff0000", Place.TempFolder + "/sky.ico"});
    ASSERT_TRUE(convert.waitForFinished(30000) && convert.exitCode() == 0) << convert.readAllStandardError().constData();

    const TInstallReport report = Install(SaverEntries());
    ASSERT_TRUE(report.Ok) << report.Error.toStdString();
    // Expected order: the entries in package order, the program copy and its three icons, the menu
    // shortcuts, the readme and its shortcut, the folder line followed by the menu folder, then
    // the converted icon and the desktop shortcut.
    const QStringList expected = {
        System("Night Sky.scr"),
        System("Night Sky.ssp"),
        System("Night Sky.mda"),
        System("Night Sky.exe"),
        System("Night Sky-0.png"),
        System("Night Sky-1.png"),
        System("Night Sky-2.png"),
        Menu("Night Sky on the Web.desktop"),
        Menu("Run Night Sky.desktop"),
        Menu("Configure Night Sky.desktop"),
        Menu("Uninstall Night Sky.desktop"),
        System("readme.txt"),
        Menu("Readme.desktop"),
        "folder",
        MenuFolder(),
        System("Night Sky.png"),
        Desktop("Night Sky on the desktop.desktop"),
    };
    EXPECT_EQ(report.LogLines, expected);
    // The log file holds the same lines, each followed by a newline.
    EXPECT_EQ(testfiles::ReadFile(System("Night Sky.log")), expected.join('\n').toUtf8() + "\n");
    // The menu folder is the only folder opened, and it is opened once.
    EXPECT_EQ(Opened, QStringList{MenuFolder()});

    for (const QString& line : expected) {
        // The folder line is a marker rather than a path, so it is not looked for on disk.
        if (line != "folder") {
            EXPECT_TRUE(QFileInfo::exists(line)) << line.toStdString();
        }
        if (line.endsWith(".desktop")) {
            EXPECT_EQ(desktoptools::ValidationErrors(line), QString()) << line.toStdString();
        }
    }
    // The 40000-byte archive arrives whole even though it is written in several blocks.
    EXPECT_EQ(testfiles::ReadFile(System("Night Sky.mda")), QByteArray(40000, 'm'));
    // The program copy is byte for byte the saver entry.
    EXPECT_EQ(testfiles::ReadFile(System("Night Sky.exe")), testfiles::ReadFile(System("Night Sky.scr")));
    EXPECT_EQ(testfiles::ReadFile(System("readme.txt")), "Read me\r\n");
    EXPECT_TRUE(IsExecutable(System("Night Sky.scr")));
    EXPECT_TRUE(IsExecutable(System("Night Sky.exe")));
    // Only the saver and its copy are made executable; data, log, readme and icons are not.
    for (const char* plain : {"Night Sky.ssp", "Night Sky.mda", "Night Sky.log", "readme.txt", "Night Sky-0.png"})
        EXPECT_FALSE(IsExecutable(System(plain))) << plain;

    // The package's icon, converted for the desktop.
    const QImage icon(System("Night Sky.png"), "PNG");
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(icon.pixelColor(16, 16), QColor(255, 0, 0));
    // The desktop shortcut shows the converted package icon, not one of the program's numbered
    // icons.
    EXPECT_EQ(desktoptools::RawValue(Desktop("Night Sky on the desktop.desktop"), "Icon"), System("Night Sky.png"));
    EXPECT_EQ(desktoptools::RawValue(Menu("Night Sky on the Web.desktop"), "URL"), "http://www.example.com/night");
    // Each menu shortcut has its own numbered icon: Run uses -0, Uninstall -1 and Configure -2.
    EXPECT_EQ(desktoptools::RawValue(Menu("Configure Night Sky.desktop"), "Icon"), System("Night Sky-2.png"));
    EXPECT_EQ(desktoptools::RawValue(Menu("Uninstall Night Sky.desktop"), "Icon"), System("Night Sky-1.png"));
    EXPECT_EQ(desktoptools::RawValue(Menu("Run Night Sky.desktop"), "Icon"), System("Night Sky-0.png"));
}

TEST_F(InstallTest, ShortcutsStartTheInstalledProgramWithTheirArguments)
{
    SetEveryFlag(Data);
    // Cleared because no sky.ico is written to the temp folder in this test.
    Data.IconFile.clear();
    ASSERT_TRUE(Install(SaverEntries()).Ok);
    // Run passes \s while the desktop shortcut passes /S; each launch is compared with what
    // Recorded expects for that argument and the system folder.
    const struct {
        QString shortcut;
        QString argument;
    } cases[] = {
        {Menu("Run Night Sky.desktop"), "\\s"},
        {Menu("Configure Night Sky.desktop"), "/C"},
        {Menu("Uninstall Night Sky.desktop"), "/U"},
        {Desktop("Night Sky on the desktop.desktop"), "/S"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktoptools::LaunchAndRecord(c.shortcut, Record), desktoptools::Recorded({c.argument}, SystemFolder))
            << c.shortcut.toStdString();
    // Run starts the .scr while Configure starts the .exe copy.
    EXPECT_TRUE(desktoptools::RawValue(Menu("Run Night Sky.desktop"), "Exec").contains("Night Sky.scr"));
    EXPECT_TRUE(desktoptools::RawValue(Menu("Configure Night Sky.desktop"), "Exec").contains("Night Sky.exe"));
    // Launchers on the desktop must be marked executable to be started.
    EXPECT_TRUE(IsExecutable(Desktop("Night Sky on the desktop.desktop")));
}

TEST_F(InstallTest, NoFlagsInstallTheFilesAndTheProgramCopyOnly)
{
    // With no flags the log has only the three entries, the program copy and its three icons;
    // there is no menu folder, desktop shortcut or opened folder.
    const TInstallReport report = Install(SaverEntries());
    ASSERT_TRUE(report.Ok) << report.Error.toStdString();
    EXPECT_EQ(report.LogLines, (QStringList{System("Night Sky.scr"), System("Night Sky.ssp"), System("Night Sky.mda"),
                                            System("Night Sky.exe"), System("Night Sky-0.png"), System("Night Sky-1.png"),
                                            System("Night Sky-2.png")}));
    EXPECT_FALSE(QFileInfo::exists(MenuFolder()));
    EXPECT_TRUE(QDir(Home + "/Desktop").isEmpty());
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(InstallTest, WithoutTheMenuFolderNoShortcutOrReadmeIsMade)
{
    SetEveryFlag(Data);
    // Every shortcut but the desktop one, and the readme, need the menu folder; with that folder
    // and the desktop icon off, only the seven file lines are left.
    Data.StartMenuFolder = false;
    Data.DesktopIcon = false;
    Place.HasInfoBefore = true;
    testfiles::WriteFile(Place.TempFolder + "/before.txt", "Read me");
    const TInstallReport report = Install(SaverEntries());
    ASSERT_TRUE(report.Ok);
    EXPECT_EQ(report.LogLines.size(), 7);
    EXPECT_FALSE(report.LogLines.contains("folder"));
    EXPECT_FALSE(QFileInfo::exists(MenuFolder()));
    // The before text exists, yet no readme is written without a menu folder to hold its shortcut.
    EXPECT_FALSE(QFileInfo::exists(System("readme.txt")));
    EXPECT_TRUE(QDir(DataHome + "/applications").isEmpty());
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(InstallTest, TheReadmeComesFromTheTextThePackageNames)
{
    const struct {
        const char* label;
        bool readme, fromBefore, hasBefore, hasAfter;
        const char* shortcut;  // nullptr: no readme at all
        QByteArray text;
    } cases[] = {
        {"before", true, true, true, true, "Readme.desktop", "Before: caf\xC3\xA9\n"},
        {"after", true, false, true, true, "Uninstall Readme.desktop", "After\n"},
        {"before missing: the after text is not taken", true, true, false, true, nullptr, ""},
        {"after missing", true, false, true, false, nullptr, ""},
        {"no readme asked for", false, true, true, true, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts without the readme and menu folder that the previous case made.
        QFile::remove(System("readme.txt"));
        QDir(MenuFolder()).removeRecursively();
        Data.StartMenuFolder = true;
        Data.Readme = c.readme;
        Data.ReadmeFromBefore = c.fromBefore;
        Data.InfoBeforeFile = "before.txt";
        Data.InfoAfterFile = "after.txt";
        Place.HasInfoBefore = c.hasBefore;
        Place.HasInfoAfter = c.hasAfter;
        testfiles::WriteFile(Place.TempFolder + "/before.txt", "Before: caf\xE9\n");  // Windows-1252
        testfiles::WriteFile(Place.TempFolder + "/after.txt", "After\n");

        const TInstallReport report = Install(SaverEntries());
        ASSERT_TRUE(report.Ok);
        // The seven file lines always come before the folder line, so it has at least two lines in
        // front of it; when there is a readme, its file and shortcut are the two just before it.
        const qsizetype folderLine = report.LogLines.indexOf("folder");
        ASSERT_GE(folderLine, 2);
        if (!c.shortcut) {
            EXPECT_FALSE(QFileInfo::exists(System("readme.txt")));
            EXPECT_FALSE(report.LogLines.contains(System("readme.txt")));
            // The menu folder is still made, but it stays empty when no readme is written.
            EXPECT_TRUE(QDir(MenuFolder()).isEmpty());
            continue;
        }
        EXPECT_EQ(report.LogLines.mid(folderLine - 2, 4),
                  (QStringList{System("readme.txt"), Menu(c.shortcut), "folder", MenuFolder()}));
        EXPECT_EQ(testfiles::ReadFile(System("readme.txt")), c.text);
        EXPECT_EQ(desktoptools::ValidationErrors(Menu(c.shortcut)), QString());
        EXPECT_EQ(desktoptools::RawValue(Menu(c.shortcut), "Comment"), "Readme");
        // The readme shortcut links to the file URL of readme.txt.
        EXPECT_EQ(desktoptools::RawValue(Menu(c.shortcut), "URL"), QUrl::fromLocalFile(System("readme.txt")).toString());
    }
}

TEST_F(InstallTest, TheWebShortcutGetsAnAddressWithItsScheme)
{
    const struct {
        const char* address;
        const char* url;
    } cases[] = {
        {"www.example.com", "http://www.example.com"},
        {"HTTP://WWW.EXAMPLE.COM", "HTTP://WWW.EXAMPLE.COM"},
        {"https://example.com/a b", "https://example.com/a b"},
        {"example.com/hTTp", "example.com/hTTp"},
    };
    // The same fixture is reused, so each case installs over the previous one and reads the
    // shortcut again.
    Data.StartMenuFolder = Data.WebLink = true;
    for (const auto& c : cases) {
        Data.WebAddress = c.address;
        ASSERT_TRUE(Install(SaverEntries()).Ok);
        EXPECT_EQ(desktoptools::RawValue(Menu("Night Sky on the Web.desktop"), "URL"), c.url);
        EXPECT_EQ(desktoptools::ValidationErrors(Menu("Night Sky on the Web.desktop")), QString()) << c.address;
    }
}

TEST_F(InstallTest, TheDesktopShortcutShowsTheProgramsIconWithoutOneOfThePackages)
{
    // Without an icon file the desktop shortcut uses the program's first icon and nothing is
    // converted; its line after the seven file lines makes eight.
    Data.DesktopIcon = true;
    Data.DesktopLinkName = "Night Sky";
    const TInstallReport report = Install(SaverEntries());
    ASSERT_TRUE(report.Ok);
    EXPECT_EQ(report.LogLines.last(), Desktop("Night Sky.desktop"));
    EXPECT_EQ(report.LogLines.size(), 8);
    EXPECT_EQ(desktoptools::RawValue(Desktop("Night Sky.desktop"), "Icon"), System("Night Sky-0.png"));
    EXPECT_EQ(desktoptools::ValidationErrors(Desktop("Night Sky.desktop")), QString());
    EXPECT_FALSE(QFileInfo::exists(System("Night Sky.png")));
    EXPECT_FALSE(QFileInfo::exists(System("Night Sky.ico")));
}

TEST_F(InstallTest, AnIconThatCannotBeReadLeavesTheProgramsIcon)
{
    Data.DesktopIcon = true;
    Data.DesktopLinkName = "Night Sky";
    Data.IconFile = "broken.ico";
    testfiles::WriteFile(Place.TempFolder + "/broken.ico", "not an icon");
    const TInstallReport report = Install(SaverEntries());
    ASSERT_TRUE(report.Ok);
    // The log names Night Sky.png before the desktop shortcut, no such file exists afterwards, and
    // the shortcut keeps the program's first icon.
    EXPECT_EQ(report.LogLines.mid(7), (QStringList{System("Night Sky.png"), Desktop("Night Sky.desktop")}));
    EXPECT_FALSE(QFileInfo::exists(System("Night Sky.png")));
    EXPECT_EQ(desktoptools::RawValue(Desktop("Night Sky.desktop"), "Icon"), System("Night Sky-0.png"));
}

TEST_F(InstallTest, WithoutADesktopFolderNoDesktopShortcutIsMade)
{
    // The Desktop folder is gone before the install, and afterwards it is still absent and no
    // desktop line is logged.
    QDir(Home + "/Desktop").removeRecursively();
    Data.DesktopIcon = true;
    Data.DesktopLinkName = "Night Sky";
    const TInstallReport report = Install(SaverEntries());
    ASSERT_TRUE(report.Ok);
    EXPECT_EQ(report.LogLines.size(), 7);
    EXPECT_FALSE(QFileInfo::exists(Home + "/Desktop"));
}

TEST_F(InstallTest, AnEntryThatCannotBeWrittenIsSkippedAndLaterOnesInstalled)
{
    // A folder in the way makes the settings entry fail; the entry escaping the system folder and
    // the one with a line break are skipped too, while the empty entry is still written.
    QDir().mkpath(System("Night Sky.ssp"));  // a folder where the file should go
    QList<TTestEntry> entries = SaverEntries();
    entries.insert(1, {"../escaped.txt", "outside"});
    entries.insert(2, {"two\nlines.txt", "x"});
    entries.append(TTestEntry{"empty.dat", ""});
    const TInstallReport report = Install(entries);
    ASSERT_TRUE(report.Ok) << report.Error.toStdString();
    // Skipped entries leave no log line, so the archive and empty.dat follow the script directly.
    EXPECT_EQ(report.LogLines.mid(0, 3), (QStringList{System("Night Sky.scr"), System("Night Sky.mda"), System("empty.dat")}));
    EXPECT_TRUE(QFileInfo(System("Night Sky.ssp")).isDir());
    EXPECT_EQ(testfiles::ReadFile(System("Night Sky.mda")), QByteArray(40000, 'm'));
    EXPECT_TRUE(QFileInfo::exists(System("empty.dat")));
    EXPECT_EQ(QFileInfo(System("empty.dat")).size(), 0);
    // The entry named with .. must not reach the system folder's parent.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(SystemFolder).path() + "/escaped.txt"));
    // Nothing half-written stays behind.
    EXPECT_EQ(QDir(SystemFolder).entryList(QDir::Files | QDir::Hidden).size(), report.LogLines.size() + 1);
}

TEST_F(InstallTest, TheProgressFollowsEveryBlock)
{
    const QList<TTestEntry> entries = SaverEntries();
    // Built again here only for its size, which the install reports as its total.
    QByteArray package = PackageEntries(entries);
    ASSERT_TRUE(Install(entries).Ok);
    EXPECT_EQ(Progress.Total, package.size());
    const qint64 script = entries[0].Bytes.size();
    // Entries are written in blocks of at most 16384 bytes: the 40000-byte archive gives 16384,
    // 16384 and 7232, while the script and the 8-byte settings take one block each.
    EXPECT_EQ(Progress.Blocks, (QList<qint64>{script, 8, 16384, 16384, 7232}));
    // The program copy is announced as a file but adds no blocks, and the icons are neither
    // announced nor counted.
    EXPECT_EQ(Progress.Files, (QStringList{System("Night Sky.scr"), System("Night Sky.ssp"), System("Night Sky.mda"),
                                           System("Night Sky.exe")}));
}

TEST_F(InstallTest, ASecondInstallReplacesTheFirst)
{
    SetEveryFlag(Data);
    Data.IconFile.clear();
    ASSERT_TRUE(Install(SaverEntries()).Ok);
    // Taken after the first install, so the second must leave exactly the same files and folders.
    const QStringList firstTree = Tree();
    QList<TTestEntry> entries = SaverEntries();
    entries[1].Bytes = "new settings";
    const TInstallReport second = Install(entries);
    ASSERT_TRUE(second.Ok);
    EXPECT_EQ(testfiles::ReadFile(System("Night Sky.ssp")), "new settings");
    EXPECT_EQ(Tree(), firstTree);
    // The log is rewritten with only the second run's lines, and the folder line appears once.
    EXPECT_EQ(testfiles::ReadFile(System("Night Sky.log")), second.LogLines.join('\n').toUtf8() + "\n");
    EXPECT_EQ(second.LogLines.count("folder"), 1);
}

TEST_F(InstallTest, NamesWithSpacesQuotesAndShellCharactersMakeWorkingShortcuts)
{
    // Quotes, shell characters, a percent sign and a leading space must survive the desktop files'
    // quoting: every file validates and the shortcuts start the recorder with the right argument.
    for (const QString& name : {QString("Joe's \"Night\" Sky"), QString("50% $HOME `id` ; & |"), QString(" Café")}) {
        SCOPED_TRACE(name.toStdString());
        Data.Name = name;
        SetEveryFlag(Data);
        Data.IconFile.clear();
        Data.DesktopLinkName = name;
        const TInstallReport report = Install(SaverEntries());
        ASSERT_TRUE(report.Ok) << report.Error.toStdString();
        for (const QString& line : report.LogLines) {
            if (line.endsWith(".desktop")) {
                EXPECT_EQ(desktoptools::ValidationErrors(line), QString()) << line.toStdString();
            }
        }
        EXPECT_EQ(desktoptools::LaunchAndRecord(Menu("Configure " + name + ".desktop"), Record),
                  desktoptools::Recorded({"/C"}, SystemFolder));
        EXPECT_EQ(desktoptools::LaunchAndRecord(Desktop(name + ".desktop"), Record),
                  desktoptools::Recorded({"/S"}, SystemFolder));
        EXPECT_EQ(desktoptools::RawValue(Menu("Run " + name + ".desktop"), "Name"), "Run " + name);
    }
}

TEST_F(InstallTest, ALogThatCannotBeCreatedInstallsNothing)
{
    // A folder where the log belongs makes it impossible to create, so the install must stop
    // before writing anything.
    QDir().mkpath(System("Night Sky.log"));
    const QStringList before = Tree();
    Data.StartMenuFolder = Data.RunLink = true;
    const TInstallReport report = Install(SaverEntries());
    EXPECT_FALSE(report.Ok);
    EXPECT_TRUE(report.Error.contains("Night Sky.log")) << report.Error.toStdString();
    EXPECT_TRUE(report.LogLines.isEmpty());
    EXPECT_EQ(Tree(), before);
    // The total is never reported, so the failure comes before the first entry is read.
    EXPECT_EQ(Progress.Total, -1);
}

TEST_F(InstallTest, ALogThatCannotBeWrittenTakesEverythingBack)
{
    QDir().mkpath(SystemFolder);
    // Every write to /dev/full fails, so the log opens but cannot be written; everything installed
    // must then be removed again.
    ASSERT_TRUE(QFile::link("/dev/full", System("Night Sky.log")));  // every write fails: disk full
    const TInstallReport report = Install(SaverEntries());
    EXPECT_FALSE(report.Ok);
    EXPECT_TRUE(report.Error.contains("Night Sky.log")) << report.Error.toStdString();
    EXPECT_TRUE(QDir(SystemFolder).isEmpty()) << QDir(SystemFolder).entryList(QDir::AllEntries | QDir::System).join(", ").toStdString();
}

TEST_F(InstallTest, ADamagedPackageIsReportedAndTakenBack)
{
    Data.StartMenuFolder = Data.RunLink = true;
    QByteArray bytes = PackageEntries(SaverEntries());
    // Removing the eight-byte trailer, the four-byte end marker and the last 1000 archive bytes
    // leaves the final entry short.
    bytes.chop(8 + 4 + 1000);  // the archive cut short: no marker, no trailer
    QBuffer package(&bytes);
    package.open(QIODevice::ReadOnly);
    // Run with no progress recorder, so a null progress must be accepted.
    const TInstallReport report = RunInstallStep(Data, package, Place, nullptr);
    EXPECT_FALSE(report.Ok);
    EXPECT_FALSE(report.Error.isEmpty());
    EXPECT_TRUE(QDir(SystemFolder).isEmpty()) << QDir(SystemFolder).entryList().join(", ").toStdString();
    // The menu folder is not left behind either.
    EXPECT_FALSE(QFileInfo::exists(MenuFolder()));
}

TEST_F(InstallTest, AProductNameThatIsNoFileNameIsRefused)
{
    // An empty name, a parent reference, a slash or a line break cannot name the installed files,
    // so the install must fail and write nothing.
    for (const char* name : {"", "..", "a/b", "two\nlines"}) {
        Data.Name = name;
        const TInstallReport report = Install({{"x.scr", "x"}});
        EXPECT_FALSE(report.Ok) << name;
        EXPECT_TRUE(QDir(SystemFolder).isEmpty()) << name;
    }
}

}  // namespace

namespace {

// Stand-ins for the desktop's xdg-mime and xdg-open, first on PATH; the opener records its
// argument.
class DesktopTools : public InstallTest {
protected:
    // Puts bin first on PATH so this xdg-open and each test's xdg-mime are found before the
    // desktop's; with OpenFolder cleared, the install's own opening of the menu folder is what the
    // scripts see.
    void SetUp() override
    {
        InstallTest::SetUp();
        bin = Root + "/bin";
        QDir().mkpath(bin);
        oldPath = qgetenv("PATH");
        qputenv("PATH", bin.toLocal8Bit() + ":" + oldPath);
        // Written under another name first: the file appears only once complete.
        WriteScript("xdg-open", QString("printf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'").arg(Root + "/opened.txt"));
        Place.OpenFolder = nullptr;
        Data.StartMenuFolder = Data.RunLink = true;
    }
    void TearDown() override
    {
        // PATH is restored before the base TearDown, in the reverse order of SetUp.
        qputenv("PATH", oldPath);
        InstallTest::TearDown();
    }
    void WriteScript(const QString& name, const QString& body)
    {
        testfiles::WriteFile(bin + "/" + name, ("#!/bin/sh\n" + body + "\n").toUtf8());
        // Owner read, write and execute, so the shell can run the script from PATH.
        QFile::setPermissions(bin + "/" + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString bin;
    QByteArray oldPath;
};

TEST_F(DesktopTools, TheMenuFolderIsOpenedInTheFileManager)
{
    // An xdg-mime naming a file manager allows the folder to be opened; the opener runs apart from
    // the install, so the test waits up to ten seconds for its file.
    WriteScript("xdg-mime", "echo org.example.Files.desktop");
    ASSERT_TRUE(Install(SaverEntries()).Ok);
    ASSERT_TRUE(testfiles::WaitUntil([&] { return QFile::exists(Root + "/opened.txt"); }, 10000));
    // The opener receives the menu folder as a file URL.
    EXPECT_EQ(QUrl(QString::fromUtf8(testfiles::ReadFile(Root + "/opened.txt"))).toLocalFile(), MenuFolder());
}

TEST_F(DesktopTools, WithoutAFileManagerNothingIsOpened)
{
    // An xdg-mime that prints nothing means there is no file manager.
    WriteScript("xdg-mime", "exit 0");
    ASSERT_TRUE(Install(SaverEntries()).Ok);
    // The desktop shortcut's launch below comes after any opening would have.
    Data.StartMenuFolder = false;
    Data.DesktopIcon = true;
    Data.DesktopLinkName = "Night Sky";
    ASSERT_TRUE(Install(SaverEntries()).Ok);
    EXPECT_EQ(desktoptools::LaunchAndRecord(Desktop("Night Sky.desktop"), Record), desktoptools::Recorded({"/S"}, SystemFolder));
    EXPECT_FALSE(QFile::exists(Root + "/opened.txt"));
}

}  // namespace
