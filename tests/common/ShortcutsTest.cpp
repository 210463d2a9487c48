// Shortcuts as desktop entries: each one validates and, started by GLib's launcher as a desktop
// would, runs its program with its argument in the program's folder.
#include "DesktopTools.h"
#include "TestFiles.h"
#include "common/Shortcuts.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The desktop folder is Desktop in the home; the programs folder is applications under
// XDG_DATA_HOME, read from the environment here.
TEST(SpecialFolders, AreTheDesktopAndTheMenuOfTheUsersHome)
{
    EXPECT_EQ(GetDesktopFolder(), QDir::homePath() + "/Desktop");
    EXPECT_EQ(GetProgramsFolder(), QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/applications");
}

// Folder and program names carry spaces, quotes, an apostrophe, %, $, ; and |, so the written Exec
// line has to quote each for the launcher; "\\s" is a backslash followed by s.
TEST(Shortcuts, StartTheProgramWithItsArgumentInItsFolder)
{
    const struct {
        const char* folder;
        const char* program;
        const char* arguments;
        int iconIndex;
    } cases[] = {
        {"savers", "Night.exe", "/C", 2},
        {"my savers", "Joe's \"Night\" Sky.scr", "\\s", 0},
        {"100% $HOME", "a;b|c.exe", "/U", 1},
        {"plain", "Night.exe", "", 0},
    };
    for (const auto& c : cases) {
        const QString root = testfiles::MakeTempFolder();
        const QString folder = root + "/" + c.folder;
        QDir().mkpath(folder);
        const QString program = folder + "/" + c.program;
        desktoptools::WriteRecorder(program, root + "/record.txt");
        // The shortcut sits in root, apart from the program's folder, so the recorded working
        // folder shows it was taken from the program.
        const QString shortcut = root + "/Run it.desktop";

        ASSERT_TRUE(CreateShortcut(program, c.arguments, shortcut, c.iconIndex, "Run Screensaver")) << c.program;
        // ValidationErrors gives an empty string when the entry passes.
        EXPECT_EQ(desktoptools::ValidationErrors(shortcut), QString()) << c.program;
        // Name comes from the shortcut's file name without .desktop; Comment is the description
        // passed in.
        EXPECT_EQ(desktoptools::RawValue(shortcut, "Name"), "Run it");
        EXPECT_EQ(desktoptools::RawValue(shortcut, "Comment"), "Run Screensaver");
        EXPECT_EQ(desktoptools::RawValue(shortcut, "Icon"), ProgramIconFile(program, c.iconIndex));
        // An empty argument is expected as no argument at all, not as one empty string.
        const QStringList expected = QString(c.arguments).isEmpty() ? QStringList() : QStringList{c.arguments};
        EXPECT_EQ(desktoptools::LaunchAndRecord(shortcut, root + "/record.txt"), desktoptools::Recorded(expected, folder))
            << c.program;
    }
}

TEST(Shortcuts, ProgramIconsLieBesideTheProgramNamedByIndex)
{
    EXPECT_EQ(ProgramIconFile("/a/b/Night Sky.exe", 0), "/a/b/Night Sky-0.png");
    EXPECT_EQ(ProgramIconFile("/a/b/Night Sky.scr", 2), "/a/b/Night Sky-2.png");
    // Only the last extension is replaced by -index.png, so the dots in the folder b.c and in
    // Night.Sky stay.
    EXPECT_EQ(ProgramIconFile("/a/b.c/Night.Sky.exe", 1), "/a/b.c/Night.Sky-1.png");
}

TEST(Shortcuts, AShortcutToADocumentOpensIt)
{
    const QString root = testfiles::MakeTempFolder() + "/read me";
    QDir().mkpath(root);
    testfiles::WriteFile(root + "/readme.txt", "text");
    const QString shortcut = root + "/Uninstall Readme.desktop";
    // A target that is a text file gives a Link entry whose URL is the encoded file URL, with the
    // space in "read me" becoming %20, and no Exec line.
    ASSERT_TRUE(CreateShortcut(root + "/readme.txt", QString(), shortcut, 0, "Readme"));
    EXPECT_EQ(desktoptools::ValidationErrors(shortcut), QString());
    EXPECT_EQ(desktoptools::RawValue(shortcut, "Type"), "Link");
    EXPECT_EQ(desktoptools::RawValue(shortcut, "URL"), QUrl::fromLocalFile(root + "/readme.txt").toString(QUrl::FullyEncoded));
    EXPECT_TRUE(desktoptools::RawValue(shortcut, "URL").contains("read%20me")) << desktoptools::RawValue(shortcut, "URL").toStdString();
    EXPECT_EQ(desktoptools::RawValue(shortcut, "Name"), "Uninstall Readme");
    EXPECT_EQ(desktoptools::RawValue(shortcut, "Exec"), QString());
}

TEST(Shortcuts, AnIconShortcutShowsTheGivenPicture)
{
    const QString root = testfiles::MakeTempFolder();
    desktoptools::WriteRecorder(root + "/Night.exe", root + "/record.txt");
    // Here the icon path is taken as given instead of from ProgramIconFile.
    ASSERT_TRUE(CreateIconShortcut(root + "/Night.exe", "/S", root + "/Night.desktop", root + "/Night.png",
                                   "Run Screensaver"));
    EXPECT_EQ(desktoptools::ValidationErrors(root + "/Night.desktop"), QString());
    EXPECT_EQ(desktoptools::RawValue(root + "/Night.desktop", "Icon"), root + "/Night.png");
    EXPECT_EQ(desktoptools::LaunchAndRecord(root + "/Night.desktop", root + "/record.txt"),
              desktoptools::Recorded({"/S"}, root));
}

TEST(Shortcuts, AWebShortcutHoldsItsAddressAndDescription)
{
    const QString root = testfiles::MakeTempFolder();
    const QString shortcut = root + "/Night Sky on the Web.desktop";
    // The address is stored unencoded, space and ampersand included, and the entry gets no Icon.
    ASSERT_TRUE(CreateWebShortcut("http://example.com/night sky?a=1&b=2", shortcut, "on the web"));
    EXPECT_EQ(desktoptools::ValidationErrors(shortcut), QString());
    EXPECT_EQ(desktoptools::RawValue(shortcut, "Type"), "Link");
    EXPECT_EQ(desktoptools::RawValue(shortcut, "URL"), "http://example.com/night sky?a=1&b=2");
    EXPECT_EQ(desktoptools::RawValue(shortcut, "Comment"), "on the web");
    EXPECT_EQ(desktoptools::RawValue(shortcut, "Icon"), QString());
}

TEST(Shortcuts, AShortcutThatCannotBeWrittenIsReported)
{
    const QString root = testfiles::MakeTempFolder();
    // A missing parent folder makes both writers fail; neither one creates it.
    EXPECT_FALSE(CreateShortcut("/bin/true", "", root + "/missing folder/x.desktop", 0, "x"));
    EXPECT_FALSE(CreateWebShortcut("http://x", root + "/missing folder/x.desktop", "x"));
}

TEST(NormalizeWebAddress, AddsTheSchemeOnlyWhereHttpIsMissing)
{
    const struct {
        const char* address;
        const char* normalized;
    } cases[] = {
        {"www.example.com", "http://www.example.com"},
        {"http://www.example.com", "http://www.example.com"},
        {"HTTPS://example.com", "HTTPS://example.com"},
        {"HtTp://example.com", "HtTp://example.com"},
        {"example.com/http/", "example.com/http/"},
        {"example.com/?q=hTtP", "example.com/?q=hTtP"},
        {"ftp://example.com", "http://ftp://example.com"},
        {"htp://example.com", "http://htp://example.com"},
        {"", "http://"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeWebAddress(c.address), c.normalized) << c.address;
}

}  // namespace
