// Making an installed saver the X screen saver's current one, and taking it out again, in the
// test run's private home.
#include "DesktopTools.h"
#include "TestFiles.h"
#include "common/DefaultScreenSaver.h"
#include "platform/system/KeyStore.h"
#include "platform/system/XScreenSaverPrefs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// A user's file in the daemon's own layout: five savers, the third one chosen.
const QByteArray UsersFile =
    "# XScreenSaver Preferences File\n"
    "# caf\xE9 in Latin-1, caf\xC3\xA9 in UTF-8: bytes the rewrite must keep\n"
    "\n"
    "timeout:\t0:05:00\n"
    "lock:\t\tTrue\n"
    "mode:\t\tone\n"
    "selected:\t\t2\n"
    "programs:\t\t\t\t\t\t\t      \\\n"
    "\t\tmaze -root\t\t\\n\\\n"
    "\t\tGL: superquadrics -root\t\t\\n\\\n"
    "\t\t\"Qix (solid)\"  qix -root -solid\t\t\\n\\\n"
    "\t\t- xdaliclock -root\t\t\\n\\\n"
    "\t\tpipes -root\t\t\\n\\\n"
    "\n"
    "pointerHysteresis:\t10\n";

// Each test starts without a prefs file and gets a saver path in a fresh folder whose name holds a
// space, so every install exercises the quoting of the programs entry.
class DefaultScreenSaver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removing the file first means no test sees a file left behind by another.
        QFile::remove(XScreenSaverPrefsPath());
        folder = testfiles::MakeTempFolder() + "/screen savers";
        QDir().mkpath(folder);
        saver = folder + "/Night Sky.scr";
    }
    void TearDown() override { QFile::remove(XScreenSaverPrefsPath()); }

    static QByteArray Prefs() { return testfiles::ReadFile(XScreenSaverPrefsPath()); }
    // The file's bytes as the editor takes them: one character per byte.
    static TXScreenSaverPrefs Parsed() { return TXScreenSaverPrefs(QString::fromLatin1(Prefs())); }
    // toLatin1 undoes the one-character-per-byte reading in Parsed, so Latin-1 and UTF-8 bytes go
    // back to disk unchanged.
    static void WritePrefs(const TXScreenSaverPrefs& prefs)
    {
        testfiles::WriteFile(XScreenSaverPrefsPath(), prefs.Text().toLatin1());
    }

    QString folder;
    QString saver;
};

// With no file, installing writes one with timeout, mode one, selected 0 and a single entry: the
// label in double quotes, the path in single quotes, then /s.
TEST_F(DefaultScreenSaver, AMissingFileIsCreatedWithTheSaverChosen)
{
    ASSERT_TRUE(SetDefaultScreenSaver(saver));
    EXPECT_EQ(XScreenSaverPrefsPath(), QDir::homePath() + "/.xscreensaver");
    EXPECT_EQ(Prefs(), "timeout:\t\t0:10:00\nmode:\t\tone\nselected:\t\t0\nprograms:\t\t\t\t\t\t\t      \\\n\t\t\"Night Sky\"  '"
                           + saver.toUtf8() + "' /s\t\t\\n\\\n\n");
}

TEST_F(DefaultScreenSaver, TheCommandRunsTheSaverThroughTheShell)
{
    // An apostrophe, double quotes, $HOME, backticks, a percent sign and non-ASCII letters must
    // each reach the saver as literal parts of its path.
    for (const QString& name :
         {QString("Night Sky"), QString("Joe's \"Night\" $HOME `id` 50%"), QString("plain"), QString("Nuit étoilée")}) {
        const QString program = folder + "/" + name + ".scr";
        desktoptools::WriteRecorder(program, folder + "/record.txt");
        ASSERT_TRUE(SetDefaultScreenSaver(program)) << name.toStdString();
        const QStringList programs = Parsed().Programs();
        ASSERT_FALSE(programs.isEmpty());
        // Cleared before each run so that the previous name's record cannot pass the comparison.
        QFile::remove(folder + "/record.txt");
        QProcess shell;  // the daemon hands the command line to /bin/sh
        shell.setWorkingDirectory(folder);
        // toLatin1 gives back the file's raw bytes, and fromUtf8 then decodes the UTF-8 path the
        // install wrote.
        const QByteArray command = TXScreenSaverPrefs::EntryCommand(programs.first()).toLatin1();
        shell.start("/bin/sh", {"-c", QString::fromUtf8(command)});
        ASSERT_TRUE(shell.waitForFinished(10000));
        EXPECT_EQ(testfiles::ReadFile(folder + "/record.txt"), desktoptools::Recorded({"/s"}, folder).toUtf8())
            << programs.first().toStdString();
        EXPECT_TRUE(programs.first().startsWith('"')) << programs.first().toStdString();
        // Between the outer characters no quote, two spaces, quote run may appear, so the double
        // quotes inside a name never add a second label end.
        EXPECT_FALSE(programs.first().mid(1).chopped(1).contains("\"  \"")) << programs.first().toStdString();
    }
}

TEST_F(DefaultScreenSaver, TheUsersFileKeepsEveryOtherLine)
{
    testfiles::WriteFile(XScreenSaverPrefsPath(), UsersFile);
    ASSERT_TRUE(SetDefaultScreenSaver(saver));
    QByteArray expected = UsersFile;
    // The entry goes in first, right after the programs header, so the choice moves from 2 to 0;
    // all other lines, the comment's mixed bytes included, stay as they were.
    expected.replace("selected:\t\t2\n", "selected:\t\t0\n");
    expected.replace("programs:\t\t\t\t\t\t\t      \\\n",
                     "programs:\t\t\t\t\t\t\t      \\\n\t\t\"Night Sky\"  '" + saver.toUtf8() + "' /s\t\t\\n\\\n");
    EXPECT_EQ(Prefs(), expected);

    // Installed again: the entry is replaced, not repeated.
    ASSERT_TRUE(SetDefaultScreenSaver(saver));
    EXPECT_EQ(Prefs(), expected);
}

TEST_F(DefaultScreenSaver, RemovingItBringsBackTheUsersChoice)
{
    testfiles::WriteFile(XScreenSaverPrefsPath(), UsersFile);
    ASSERT_TRUE(SetDefaultScreenSaver(saver));
    ASSERT_TRUE(SetDefaultScreenSaver(saver));  // a second install remembers the first choice still
    ASSERT_TRUE(RemoveDefaultScreenSaver(saver));
    // Removal restores the exact bytes: the entry leaves the list and selected returns to 2.
    EXPECT_EQ(Prefs(), UsersFile);
    // No key-store record under the saver's name is left behind.
    EXPECT_FALSE(ReadKeyValues("XScreenSaver/Night Sky").has_value());
}

TEST_F(DefaultScreenSaver, RemovingItKeepsASaverChosenSince)
{
    testfiles::WriteFile(XScreenSaverPrefsPath(), UsersFile);
    ASSERT_TRUE(SetDefaultScreenSaver(saver));
    TXScreenSaverPrefs prefs = Parsed();
    prefs.SetValue("selected", "4");  // the user picks "- xdaliclock" in the settings
    WritePrefs(prefs);

    ASSERT_TRUE(RemoveDefaultScreenSaver(saver));
    const TXScreenSaverPrefs after = Parsed();
    EXPECT_EQ(after.Value("mode"), "one");
    // With Night Sky gone from index 0, xdaliclock moves from 4 to 3, so the user's newer choice
    // wins over the remembered 2.
    EXPECT_EQ(after.Value("selected"), "3");
    EXPECT_EQ(after.Programs().value(3), "- xdaliclock -root");
    EXPECT_EQ(after.Programs().size(), 5);
}

TEST_F(DefaultScreenSaver, AFileMadeForItGoesAgainUnlessTheUserChangedIt)
{
    ASSERT_TRUE(SetDefaultScreenSaver(saver));
    ASSERT_TRUE(SetDefaultScreenSaver(saver));
    ASSERT_TRUE(RemoveDefaultScreenSaver(saver));
    // A file the install created and nobody changed is deleted, even after two installs.
    EXPECT_FALSE(QFile::exists(XScreenSaverPrefsPath()));

    ASSERT_TRUE(SetDefaultScreenSaver(saver));
    TXScreenSaverPrefs prefs = Parsed();
    prefs.SetValue("lock", "True");  // set by the user since
    WritePrefs(prefs);
    ASSERT_TRUE(RemoveDefaultScreenSaver(saver));
    // After a user change the file stays, losing only the mode, selected and programs lines the
    // install added.
    EXPECT_EQ(Prefs(), "timeout:\t\t0:10:00\nlock:\t\tTrue\n");
}

TEST_F(DefaultScreenSaver, ARandomModeAndAnUnsetChoiceComeBack)
{
    const QByteArray random = "mode:\t\trandom\nselected:\t\t-1\nprograms:\t\t\t\t\t\t\t      \\\n\t\tmaze -root\t\t\\n\\\n\n";
    testfiles::WriteFile(XScreenSaverPrefsPath(), random);
    ASSERT_TRUE(SetDefaultScreenSaver(saver));
    // Install forces mode one; removal brings back random and -1 byte for byte.
    EXPECT_EQ(Parsed().Value("mode"), "one");
    ASSERT_TRUE(RemoveDefaultScreenSaver(saver));
    EXPECT_EQ(Prefs(), random);
}

TEST_F(DefaultScreenSaver, AFileWithoutTheSaverIsLeftAlone)
{
    testfiles::WriteFile(XScreenSaverPrefsPath(), UsersFile);
    // With no entry for the saver, removal succeeds and changes nothing; with no file it succeeds
    // and creates none.
    ASSERT_TRUE(RemoveDefaultScreenSaver(saver));
    EXPECT_EQ(Prefs(), UsersFile);
    QFile::remove(XScreenSaverPrefsPath());
    ASSERT_TRUE(RemoveDefaultScreenSaver(saver));
    EXPECT_FALSE(QFile::exists(XScreenSaverPrefsPath()));
}

TEST_F(DefaultScreenSaver, APathTheFileCannotCarryIsRefused)
{
    testfiles::WriteFile(XScreenSaverPrefsPath(), UsersFile);
    // Backslashes and newlines carry the layout of the programs value, so such paths are refused
    // and the file is not touched.
    EXPECT_FALSE(SetDefaultScreenSaver(folder + "/back\\slash.scr"));
    EXPECT_FALSE(SetDefaultScreenSaver(folder + "/new\nline.scr"));
    EXPECT_EQ(Prefs(), UsersFile);
}

TEST_F(DefaultScreenSaver, AnUnreadableFileIsNotReplaced)
{
    // A folder at the prefs path cannot be read as a file; both calls fail, and the successful
    // rmdir shows the folder was not replaced.
    QDir().mkpath(XScreenSaverPrefsPath());
    EXPECT_FALSE(SetDefaultScreenSaver(saver));
    EXPECT_FALSE(RemoveDefaultScreenSaver(saver));
    EXPECT_TRUE(QDir().rmdir(XScreenSaverPrefsPath()));
}

}  // namespace
