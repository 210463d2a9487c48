// Desktop entries written by us, checked with the freedesktop validator and run through GLib's
// launcher: the program must receive exactly the arguments it was given, however they look.
#include "DesktopTools.h"
#include "TestFiles.h"
#include "platform/system/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// One quoting case: the folder and file name end up in the program path, and with the arguments
// form the entry's Command.
struct TArgumentCase {
    const char* label;
    QString folderName;  // the program's folder, inside a fresh temp folder
    QString programName;
    QStringList arguments;
};

// GoogleTest prints the label in failure messages instead of the struct's bytes.
void PrintTo(const TArgumentCase& c, std::ostream* out)
{
    *out << c.label;
}

class ExecArguments : public ::testing::TestWithParam<TArgumentCase> {};

// Builds a recorder script under an awkward path, writes a desktop entry that runs it with awkward
// arguments, then requires the validator to accept the entry and GLib's launcher to deliver
// exactly those arguments in the entry's working folder.
TEST_P(ExecArguments, ReachTheProgramUnchangedAndRunNothingElse)
{
    const TArgumentCase& c = GetParam();
    const QString root = testfiles::MakeTempFolder();
    const QString folder = root + "/" + c.folderName;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + "/" + c.programName;
    const QString record = root + "/record.txt";
    // The record lives in root, outside the program's folder, and its name is the same for every
    // case.
    desktoptools::WriteRecorder(program, record);

    TDesktopEntry entry;
    entry.Name = c.label;
    // The program path is the first element of Command; the arguments follow it.
    entry.Command = QStringList{program} + c.arguments;
    entry.WorkingFolder = folder;
    const QString path = root + "/entry.desktop";
    ASSERT_TRUE(WriteDesktopEntry(path, entry));

    EXPECT_EQ(desktoptools::ValidationErrors(path), QString()) << testfiles::ReadFile(path).constData();
    // The expected text is built from the same arguments and folder, so every byte must survive
    // the entry's quoting, gio's parsing and the recorder's shell.
    EXPECT_EQ(desktoptools::LaunchAndRecord(path, record), desktoptools::Recorded(c.arguments, folder))
        << testfiles::ReadFile(path).constData();
    // The arguments that try to run a command of their own create this file when they do.
    EXPECT_FALSE(QFile::exists(root + "/pwned"));
}

// Fills %1 with "pwned": "; touch ../%1" becomes "; touch ../pwned". Run from the program's folder
// root/pwn, ../pwned lands in root, where the test looks for it.
QString Pwned(const char* form)
{
    return QString::fromLatin1(form).arg("pwned");
}

// The percent case matters because the desktop entry format reserves % for field codes such as %f
// and %u and writes a literal percent as %%; these arguments must reach the program as typed.
INSTANTIATE_TEST_SUITE_P(
    Quoting, ExecArguments,
    ::testing::Values(
        TArgumentCase{"plain", "bin", "saver", {"/s"}},
        TArgumentCase{"spaces", "My Savers", "Night Sky.exe", {"/C", "two words"}},
        TArgumentCase{"backslash argument", "savers", "x.scr", {"\\s", "a\\\\b", "\\"}},
        TArgumentCase{"quotes", "say \"hi\"", "it's.exe", {"\"", "'", "a\"b'c"}},
        TArgumentCase{"percent", "100%", "50%off.exe", {"%f", "%%", "%", "%u%U"}},
        TArgumentCase{"shell characters", "a;b|c&d", "x$(y)`z`.exe", {"$HOME", "~", "*", "?", "#", "<in>", "(x)"}},
        TArgumentCase{"commands", "pwn", "p.exe",
                      {Pwned("; touch ../%1"), Pwned("$(touch ../%1)"), Pwned("`touch ../%1`"), Pwned("| touch ../%1"),
                       Pwned("\"; touch ../%1; \"")}},
        TArgumentCase{"empty and blank", "e", "e.exe", {"", " ", "\t", "a  b"}},
        TArgumentCase{"non-ASCII", "Écrans", "Nuit étoilée ✨.scr", {"ü", "日本"}},
        TArgumentCase{"equals and leading space", " lead", "=x.exe", {"=", " first", "key=value"}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the label becomes '_': "backslash argument" becomes "backslash_argument".
        std::string name = info.param.label;
        // The cast keeps std::isalnum defined for bytes above 127.
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Labels and comments are read back by GLib's launcher itself: the field code %c passes the
// entry's Name to the program.
TEST(DesktopEntryText, NamesReadBackAsWritten)
{
    // The program path here is plain, so only the escaping of the Name value is under test.
    const QString root = testfiles::MakeTempFolder();
    const QString program = root + "/recorder";
    const QString record = root + "/record.txt";
    desktoptools::WriteRecorder(program, record);
    const QStringList names = {"Night Sky", " leading space", "back\\slash", "tab\there", "a\\nb", "Run \"My\" Saver's",
                               "50% off"};
    for (const QString& name : names) {
        const QString path = root + "/name.desktop";
        // DesktopStringValue escapes the name for a string value, and %c hands the unescaped Name
        // to the recorder as one argument; "a\\nb" is a, backslash, n, b in C++, and must come
        // back that way rather than as a line break.
        QByteArray text = "[Desktop Entry]\nType=Application\nName=" + DesktopStringValue(name).toUtf8() + "\nExec="
                          + program.toUtf8() + " %c\n";
        testfiles::WriteFile(path, text);
        EXPECT_EQ(desktoptools::ValidationErrors(path), QString()) << text.constData();
        // No Path key is written, so the recorder runs in the launcher's working folder, the
        // test's current folder.
        EXPECT_EQ(desktoptools::LaunchAndRecord(path, record), desktoptools::Recorded({name}, QDir::currentPath()))
            << text.constData();
    }
}

TEST(DesktopEntryText, LinksAndApplicationsValidate)
{
    const QString root = testfiles::MakeTempFolder();
    TDesktopEntry link;
    link.Type = TDesktopEntryType::Link;
    link.Name = "Night Sky on the Web";
    link.Comment = "on the web";
    // The URL holds a space, quotes and &, and RawValue reads the line without unescaping, so the
    // URL must stand in the file exactly as given.
    link.Url = "http://example.com/a b?x=1&y=\"2\"";
    ASSERT_TRUE(WriteDesktopEntry(root + "/link.desktop", link));
    EXPECT_EQ(desktoptools::ValidationErrors(root + "/link.desktop"), QString());
    EXPECT_EQ(desktoptools::RawValue(root + "/link.desktop", "Type"), "Link");
    EXPECT_EQ(desktoptools::RawValue(root + "/link.desktop", "URL"), link.Url);
    // RawValue gives an empty string for an absent key, so this requires a link entry to have no
    // Exec line.
    EXPECT_EQ(desktoptools::RawValue(root + "/link.desktop", "Exec"), QString());

    TDesktopEntry program;
    program.Name = "Configure Night Sky";
    program.Comment = "Configure Screensaver";
    // The space and dash in the icon path must be written unchanged.
    program.Icon = root + "/Night Sky-2.png";
    program.Command = {root + "/Night Sky.exe", "/C"};
    program.WorkingFolder = root;
    ASSERT_TRUE(WriteDesktopEntry(root + "/app.desktop", program));
    EXPECT_EQ(desktoptools::ValidationErrors(root + "/app.desktop"), QString());
    EXPECT_EQ(desktoptools::RawValue(root + "/app.desktop", "Icon"), program.Icon);
    // The Path key carries the entry's working folder.
    EXPECT_EQ(desktoptools::RawValue(root + "/app.desktop", "Path"), root);
}

TEST(DesktopEntryText, AFolderInTheWayIsReported)
{
    const QString root = testfiles::MakeTempFolder();
    // A folder at the entry's path makes the write fail, and the error text must name that path.
    QDir().mkpath(root + "/taken.desktop");
    TDesktopEntry entry;
    entry.Name = "x";
    entry.Command = {"/bin/true"};
    QString error;
    EXPECT_FALSE(WriteDesktopEntry(root + "/taken.desktop", entry, &error));
    EXPECT_TRUE(error.contains("taken.desktop")) << error.toStdString();
}

}  // namespace
