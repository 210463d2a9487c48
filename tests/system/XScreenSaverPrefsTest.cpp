// Editing the X screen saver's preferences file: what is not edited stays byte for byte.
#include "TestFiles.h"
#include "platform/system/XScreenSaverPrefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A file in the layout the daemon writes, with a comment that ends in a backslash and a
// resource after the program list.
const QString SampleFile = QStringLiteral(
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for me on Sat Dec 12 2026.\n"
    "\n"
    "timeout:\t0:05:00\n"
    "cycle:\t\t0:10:00\n"
    "Mode:\t\trandom\n"
    "selected:\t2\n"
    "# a comment that ends in a backslash \\\n"
    "  continued comment\n"
    "textMode:\turl\n"
    "programs:\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
    "-\t\t\t\txdaliclock -root -builtin3 -cycle\t    \\n\\\n"
    "  \"Qix (solid)\" \tqix -root -solid -segments 100\t\t    \\n\\\n"
    "- GL: \"Pipes\"\t\tpipes -root\t\t\t\t    \\n\\\n"
    "\n"
    "\n"
    "pointerHysteresis:\t10\n");

// These are the entries as Programs() should give them. The indentation and the trailing "\n\" are
// stripped, while the inner tabs, the "-" marks, the "GL:" visuals and the quoted labels are kept.
const QStringList SamplePrograms = {"maze -root", "GL: \t\t\t\tsuperquadrics -root", "-\t\t\t\txdaliclock -root -builtin3 -cycle",
                                    "\"Qix (solid)\" \tqix -root -solid -segments 100", "- GL: \"Pipes\"\t\tpipes -root"};

TEST(XScreenSaverPrefs, ReadsValuesAndTheProgramList)
{
    const TXScreenSaverPrefs prefs(SampleFile);
    EXPECT_EQ(prefs.Value("timeout"), "0:05:00");
    // The file spells it "Mode".
    EXPECT_EQ(prefs.Value("mode"), "random");  // names are compared without letter case
    EXPECT_EQ(prefs.Value("selected"), "2");
    EXPECT_EQ(prefs.Value("pointerHysteresis"), "10");
    // The line after a comment ending in a backslash continues that comment, so it is not read as
    // a value.
    EXPECT_FALSE(prefs.Value("continued comment").has_value());
    EXPECT_FALSE(prefs.Value("lock").has_value());
    // The two blank lines after the list end it, so pointerHysteresis is not taken as an entry.
    EXPECT_EQ(prefs.Programs(), SamplePrograms);
}

TEST(XScreenSaverPrefs, TextIsKeptByteForByteWithoutEdits)
{
    // The cases are a file without its last newline, an empty text, only newlines, and a line
    // without a tab.
    for (const QString& text : {SampleFile, SampleFile.chopped(1), QString(), QString("\n\n"), QString("mode: one")})
        EXPECT_EQ(TXScreenSaverPrefs(text).Text(), text) << text.toStdString();
}

TEST(XScreenSaverPrefs, EntryCommandDropsTheDisabledMarkVisualAndLabel)
{
    const struct {
        const char* entry;
        const char* command;
    } cases[] = {
        {"maze -root", "maze -root"},
        {"GL: \t\t\t\tsuperquadrics -root", "superquadrics -root"},
        {"-\t\t\t\txdaliclock -root -builtin3 -cycle", "xdaliclock -root -builtin3 -cycle"},
        {"\"Qix (solid)\" \tqix -root -solid", "qix -root -solid"},
        {"- GL: \"Pipes\"\t\tpipes -root", "pipes -root"},
        {"\"Night Sky\"  '/home/me/.local/share/screensavers/Night Sky.scr' /s",
         "'/home/me/.local/share/screensavers/Night Sky.scr' /s"},
        {"\"x\" /usr/lib/x.scr /s", "/usr/lib/x.scr /s"},
        {"default-n: \"Y\" y -root", "y -root"},
    };
    // The command is what is left after the leading "-", a visual such as "GL:" or "default-n:",
    // and a double-quoted label are dropped. A single-quoted path with spaces stays whole.
    for (const auto& c : cases)
        EXPECT_EQ(TXScreenSaverPrefs::EntryCommand(c.entry), c.command) << c.entry;
}

TEST(XScreenSaverPrefs, RewritingTheListKeepsEveryOtherLine)
{
    TXScreenSaverPrefs prefs(SampleFile);
    QStringList programs = SamplePrograms;
    programs.prepend("\"Night Sky\"  '/home/me/Night Sky.scr' /s");
    // Index 3 after the prepend is the original third entry, the xdaliclock line.
    programs.removeAt(3);
    prefs.SetPrograms(programs);

    const QString text = prefs.Text();
    EXPECT_EQ(TXScreenSaverPrefs(text).Programs(), programs);
    // Everything before "programs:" and everything from the newline before pointerHysteresis must
    // come through unchanged. Only the list block between them is rewritten.
    const qsizetype blockStart = SampleFile.indexOf("programs:");
    const qsizetype after = SampleFile.indexOf("\npointerHysteresis");
    EXPECT_TRUE(text.startsWith(SampleFile.left(blockStart))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(SampleFile.mid(after))) << text.toStdString();
    // A new entry is written as two tabs, the entry, two tabs, and the "\n\" continuation.
    EXPECT_TRUE(text.contains("\t\t\"Night Sky\"  '/home/me/Night Sky.scr' /s\t\t\\n\\\n")) << text.toStdString();
}

TEST(XScreenSaverPrefs, AnEmptyListRemovesTheProgramsLine)
{
    TXScreenSaverPrefs prefs(SampleFile);
    // With no entries the "programs:" line and its continuation lines go away. The blank lines
    // before pointerHysteresis stay.
    prefs.SetPrograms({});
    EXPECT_FALSE(prefs.Value("programs").has_value());
    EXPECT_FALSE(prefs.Text().contains("maze"));
    EXPECT_TRUE(prefs.Text().endsWith("\n\npointerHysteresis:\t10\n"));
}

TEST(XScreenSaverPrefs, ValuesAreReplacedInPlaceOrAddedBeforeThePrograms)
{
    // The appended "selected" line is a duplicate of the earlier one.
    TXScreenSaverPrefs prefs(SampleFile + "selected:\t4\n");
    prefs.SetValue("mode", "one");
    prefs.SetValue("selected", "0");
    prefs.SetValue("lock", "False");
    const QString text = prefs.Text();
    QString expected = SampleFile;
    // A replaced line takes the name as it was given, so "Mode" becomes "mode", followed by two
    // tabs. Only the first "selected" line is replaced; the later duplicate is dropped, because
    // the expected text does not contain it.
    expected.replace("Mode:\t\trandom\n", "mode:\t\tone\n");
    expected.replace("selected:\t2\n", "selected:\t\t0\n");
    // A value that is not yet in the file goes on its own line just before "programs:".
    expected.replace("programs:\t", "lock:\t\tFalse\nprograms:\t");
    EXPECT_EQ(text, expected);

    // Removal compares names without letter case, and removing a name that is not there changes
    // nothing.
    prefs.RemoveValue("Lock");
    prefs.RemoveValue("never there");
    expected.remove("lock:\t\tFalse\n");
    EXPECT_EQ(prefs.Text(), expected);
}

TEST(XScreenSaverPrefs, AnEmptyFileGetsItsLinesInOrder)
{
    // Here the lines go into an empty file.
    TXScreenSaverPrefs prefs;
    prefs.SetValue("timeout", "0:10:00");
    prefs.SetValue("mode", "one");
    prefs.SetPrograms({"\"A\"  a /s"});
    prefs.SetValue("selected", "0");
    // "selected" was set after the list but still comes before it. The list ends with an empty
    // line.
    EXPECT_EQ(prefs.Text(), "timeout:\t\t0:10:00\nmode:\t\tone\nselected:\t\t0\nprograms:\t\t\t\t\t\t\t      \\\n"
                            "\t\t\"A\"  a /s\t\t\\n\\\n\n");
}

TEST(XScreenSaverPrefs, AFileWithoutItsLastNewlineIsEndedBeforeAdding)
{
    TXScreenSaverPrefs prefs("timeout: 0:01:00");
    prefs.SetValue("mode", "one");
    // A newline is added after the old last line, and that line keeps its single space.
    EXPECT_EQ(prefs.Text(), "timeout: 0:01:00\nmode:\t\tone\n");
}

// Found by the fuzz target: a last line ending in a backslash would have swallowed the list.
TEST(XScreenSaverPrefs, ALastLineEndingInABackslashDoesNotSwallowWhatIsAdded)
{
    // The three texts are a value ending in a backslash with and without a final newline, and a
    // comment ending in a backslash.
    for (const QString& text : {QString("lock:\tTrue \\"), QString("lock:\tTrue \\\n"), QString("# note \\")}) {
        TXScreenSaverPrefs prefs(text);
        prefs.SetPrograms({"\"A\"  a /s"});
        prefs.SetValue("mode", "one");
        // Reading the written text again must find exactly the one entry and the new value. The
        // original text must stay at the start, unchanged.
        const TXScreenSaverPrefs again(prefs.Text());
        EXPECT_EQ(again.Programs(), QStringList{"\"A\"  a /s"}) << prefs.Text().toStdString();
        EXPECT_EQ(again.Value("mode"), "one") << prefs.Text().toStdString();
        EXPECT_TRUE(prefs.Text().startsWith(text)) << prefs.Text().toStdString();
    }
}

TEST(XScreenSaverPrefsFile, IsReplacedThroughALinkKeepingItsRights)
{
    const QString folder = testfiles::MakeTempFolder();
    const QString real = folder + "/dotfiles/xscreensaver";
    QDir().mkpath(folder + "/dotfiles");
    testfiles::WriteFile(real, "mode: random\n");
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner);
    const QString link = folder + "/.xscreensaver";
    // The link target is relative, so it resolves from the link's own folder.
    ASSERT_EQ(symlink("dotfiles/xscreensaver", QFile::encodeName(link).constData()), 0);

    std::optional<QString> text;
    QString error;
    ASSERT_TRUE(ReadXScreenSaverPrefs(link, text, error));
    ASSERT_EQ(text, "mode: random\n");
    // Writing through the link keeps the link. The real file gets the new content and keeps its
    // owner-only rights, and no temporary file is left in its folder.
    ASSERT_TRUE(WriteXScreenSaverPrefs(link, "mode: one\n", error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testfiles::ReadFile(real), "mode: one\n");
    const QFile::Permissions ownerGroupOther = QFile::permissions(real) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    EXPECT_EQ(ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QDir(folder + "/dotfiles").entryList(QDir::Files | QDir::Hidden), QStringList{"xscreensaver"});
}

TEST(XScreenSaverPrefsFile, MissingAndUnreadableFilesAreToldApart)
{
    const QString folder = testfiles::MakeTempFolder();
    // The text starts out as "stale" to show that a missing file resets it to no value while the
    // read itself still reports success.
    std::optional<QString> text = QString("stale");
    QString error;
    EXPECT_TRUE(ReadXScreenSaverPrefs(folder + "/.xscreensaver", text, error));
    EXPECT_FALSE(text.has_value());
    QDir().mkpath(folder + "/folder");
    // A folder at the path is an error, not a missing file, and the error text names the path.
    EXPECT_FALSE(ReadXScreenSaverPrefs(folder + "/folder", text, error));
    EXPECT_TRUE(error.contains("folder")) << error.toStdString();
    EXPECT_FALSE(WriteXScreenSaverPrefs(folder + "/folder", "x", error));
}


}  // namespace
