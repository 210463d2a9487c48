// The package reader on setup files built byte by byte: field order and encodings, start
// entries by their conditions, and damaged or hostile packages refused before anything is
// written.
#include "TestFiles.h"
#include "TestPackage.h"
#include "setup/PackageReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using setuptest::TestPackage;

namespace {

// Holds the bytes, the buffer over them and a reader on that buffer, and opens the reader at once.
// Members are built in declaration order, so the buffer exists before the reader that takes it,
// and the bytes live as long as the buffer reading them.
struct OpenedPackage {
    QByteArray bytes;
    QBuffer stream;
    TPackageReader reader{stream};
    TInstallData data;
    bool opened = false;

    explicit OpenedPackage(const TestPackage& package) : bytes(package.Bytes())
    {
        stream.setData(bytes);
        stream.open(QIODevice::ReadOnly);
        // Open fills data only on success. The failing cases below rely on it staying default, and
        // LastError explains a false result.
        opened = reader.Open(data);
    }
};

// Counts every entry, hidden ones included, so a stray dot-file left by extraction would change
// the counts compared below.
QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

}  // namespace

// Each header field gets a distinct value, so a field read from the wrong place or in the wrong
// order shows up as a mismatch.
TEST(PackageReader, ReadsEveryHeaderFieldInFileOrder)
{
    TestPackage package = TestPackage::Minimal();
    package.Set("Copyright", "(c) 2026 Demo Makers")
        .Set("WebAddress", "http://example.org/demo")
        .Set("DesktopLinkName", "Demo Saver")
        .Set("BackdropPicture", "back.jpg")
        .Set("ThemeName", "Luna")
        .SetInt("GradientStartColor", 0x00112233)
        .SetInt("GradientEndColor", 0x00445566)
        .SetInt("GradientDirection", 0x0102)
        .SetInt("ShowBackdrop", 1)
        .SetInt("StartMenuFolder", 1)
        .SetInt("WebLink", 0)
        .SetInt("UninstallLink", 1)
        .SetInt("ConfigureLink", 0)
        .SetInt("RunLink", 1)
        .SetInt("DesktopIcon", 1)
        .SetInt("HasBackdropPicture", 0)
        .SetInt("Readme", 1)
        .SetInt("ReadmeFromBefore", 0);
    OpenedPackage opened(package);
    ASSERT_TRUE(opened.opened) << opened.reader.LastError().toStdString();
    const TInstallData& d = opened.data;
    EXPECT_EQ(d.Name, "Demo");
    EXPECT_EQ(d.Copyright, "(c) 2026 Demo Makers");
    EXPECT_EQ(d.WebAddress, "http://example.org/demo");
    EXPECT_EQ(d.DesktopLinkName, "Demo Saver");
    EXPECT_EQ(d.BackdropPicture, "back.jpg");
    EXPECT_EQ(d.ThemeName, "Luna");
    EXPECT_EQ(d.GradientStartColor, 0x00112233);
    EXPECT_EQ(d.GradientEndColor, 0x00445566);
    EXPECT_EQ(d.GradientDirection, 0x0102);
    // Each flag is compared with its stored int as "nonzero is true", and the field name is
    // printed when one differs.
    const std::pair<const char*, bool> flags[] = {
        {"ShowBackdrop", d.ShowBackdrop}, {"StartMenuFolder", d.StartMenuFolder}, {"WebLink", d.WebLink},
        {"UninstallLink", d.UninstallLink}, {"ConfigureLink", d.ConfigureLink}, {"RunLink", d.RunLink},
        {"DesktopIcon", d.DesktopIcon}, {"HasBackdropPicture", d.HasBackdropPicture}, {"Readme", d.Readme},
        {"ReadmeFromBefore", d.ReadmeFromBefore}};
    for (const auto& [field, value] : flags)
        EXPECT_EQ(value, package.Ints.at(field) != 0) << field;
    // No text, icon or picture name is set, so no start entry is expected.
    EXPECT_TRUE(opened.reader.StartEntries().empty());
    // With no texts, icon or picture, the install entries start right after the header.
    EXPECT_EQ(opened.stream.pos(), package.HeaderEnd());
    // The reader knows the minimal package's three install entries right after Open, while the
    // check above shows the stream still stands at the header's end.
    EXPECT_EQ(opened.reader.InstallEntries().size(), 3u);
}

// Only the lowest byte of each 32-bit flag decides it. 256 is 0x100, whose low byte is 0, so
// false; 257 ends in 1, so true. -256 is 0xFFFFFF00 and 0x7FFFFF00 also ends in 0x00, so both are
// false. -1 ends in 0xFF, which is nonzero and so true.
TEST(PackageReader, BooleansCountOnlyTheirLowByte)
{
    const struct {
        std::int32_t stored;
        bool expected;
    } cases[] = {{0, false}, {1, true}, {256, false}, {257, true}, {-256, false}, {0x7FFFFF00, false}, {-1, true}};
    for (const auto& c : cases) {
        TestPackage package = TestPackage::Minimal();
        for (const char* field : {"ShowBackdrop", "StartMenuFolder", "DesktopIcon", "Readme", "ReadmeFromBefore"})
            package.SetInt(field, c.stored);
        OpenedPackage opened(package);
        ASSERT_TRUE(opened.opened) << c.stored << ": " << opened.reader.LastError().toStdString();
        EXPECT_EQ(opened.data.ShowBackdrop, c.expected) << c.stored;
        EXPECT_EQ(opened.data.StartMenuFolder, c.expected) << c.stored;
        EXPECT_EQ(opened.data.DesktopIcon, c.expected) << c.stored;
        EXPECT_EQ(opened.data.Readme, c.expected) << c.stored;
        EXPECT_EQ(opened.data.ReadmeFromBefore, c.expected) << c.stored;
    }
}

TEST(PackageReader, StringsOfZeroOrNegativeLengthAreEmptyAndTakeFourBytes)
{
    // Any length of zero or below gives an empty string and moves past only its four-byte length
    // word. The int32 minimum is in the list because it has no positive counterpart.
    for (const std::int32_t length : {0, -1, -5, std::numeric_limits<std::int32_t>::min()}) {
        TestPackage package = TestPackage::Minimal();
        package.Set("ThemeName", "Luna").Set("DesktopLinkName", "Link");
        package.RawLengths["Copyright"] = length;
        package.RawLengths["WebAddress"] = length;
        package.RawLengths["IconFile"] = length;
        OpenedPackage opened(package);
        ASSERT_TRUE(opened.opened) << length << ": " << opened.reader.LastError().toStdString();
        EXPECT_TRUE(opened.data.Copyright.isEmpty());
        EXPECT_TRUE(opened.data.WebAddress.isEmpty());
        EXPECT_TRUE(opened.data.IconFile.isEmpty());
        // The fields after them are where four-byte lengths leave them.
        EXPECT_EQ(opened.data.DesktopLinkName, "Link") << length;
        EXPECT_EQ(opened.data.ThemeName, "Luna") << length;
    }
}

TEST(PackageReader, WindowsTextIsDecoded)
{
    TestPackage package = TestPackage::Minimal();
    package.Set("Copyright", "\xA9 Caf\xE9 \x80");
    OpenedPackage opened(package);
    ASSERT_TRUE(opened.opened);
    // The expected text shows single bytes above 0x7F decoded by the Windows code page. 0xA9 and
    // 0xE9 match Latin-1, but 0x80 becomes the euro sign, where Latin-1 would give a control
    // character.
    EXPECT_EQ(opened.data.Copyright, QString::fromUtf8("© Café €"));
}

// Start entries come in a fixed order: licence, info before, info after, icon, picture. A picture
// name alone is not enough; it also needs HasBackdropPicture, so the fifth case expects no entry.
TEST(PackageReader, StartEntriesFollowTheirConditions)
{
    const struct {
        const char* name;
        std::map<QString, QByteArray> strings;
        bool hasPicture;
        std::vector<QByteArray> expectedNames;
    } cases[] = {
        {"none", {}, false, {}},
        {"licence only", {{"LicenseFile", "license.txt"}}, false, {"license.txt"}},
        {"every text", {{"LicenseFile", "l.txt"}, {"InfoBeforeFile", "b.txt"}, {"InfoAfterFile", "a.txt"}}, false,
         {"l.txt", "b.txt", "a.txt"}},
        {"icon and picture", {{"IconFile", "demo.ico"}, {"BackdropPicture", "back.jpg"}}, true, {"demo.ico", "back.jpg"}},
        {"picture name without picture", {{"BackdropPicture", "back.jpg"}}, false, {}},
        {"all five", {{"LicenseFile", "l.txt"}, {"InfoBeforeFile", "b.txt"}, {"InfoAfterFile", "a.txt"},
                      {"IconFile", "i.ico"}, {"BackdropPicture", "p.jpg"}}, true,
         {"l.txt", "b.txt", "a.txt", "i.ico", "p.jpg"}},
    };
    for (const auto& c : cases) {
        TestPackage package = TestPackage::Minimal();
        for (const auto& [field, text] : c.strings)
            package.Set(field, text);
        package.SetInt("HasBackdropPicture", c.hasPicture ? 1 : 0);
        // The package stores one body per expected entry, in the expected reading order. Each body
        // names its file, so two entries swapped in order are caught.
        for (const QByteArray& name : c.expectedNames)
            package.StartEntries.push_back("contents of " + name);
        OpenedPackage opened(package);
        ASSERT_TRUE(opened.opened) << c.name << ": " << opened.reader.LastError().toStdString();
        ASSERT_EQ(opened.reader.StartEntries().size(), c.expectedNames.size()) << c.name;

        const QString folder = testfiles::MakeTempFolder();
        QStringList written;
        // Extraction writes each start entry under its bare name in the folder and reports the
        // written paths in reading order.
        ASSERT_TRUE(opened.reader.ExtractStartEntries(folder, written)) << c.name;
        QStringList expectedPaths;
        for (const QByteArray& name : c.expectedNames) {
            expectedPaths << folder + "/" + QString::fromLatin1(name);
            EXPECT_EQ(testfiles::ReadFile(expectedPaths.last()), "contents of " + name) << c.name;
        }
        EXPECT_EQ(written, expectedPaths) << c.name;
        // Nothing else appears in the folder, hidden files included.
        EXPECT_EQ(FolderEntries(folder).size(), c.expectedNames.size()) << c.name;
        // The stream now stands at the first install entry.
        TPackageEntry first;
        // Extraction has consumed every start entry, so in each case the next read gives the first
        // install entry, the program.
        ASSERT_TRUE(opened.reader.ReadInstallEntry(first)) << c.name;
        EXPECT_EQ(first.Name, "Demo.scr") << c.name;
    }
}

TEST(PackageReader, EmptyEntriesGiveEmptyFilesAndReadingGoesOn)
{
    TestPackage package = TestPackage::Minimal();
    package.Set("LicenseFile", "license.txt").Set("InfoAfterFile", "after.txt");
    package.StartEntries = {"", "after text"};
    package.InstallEntries.insert(package.InstallEntries.begin() + 1, {"empty.dat", ""});
    OpenedPackage opened(package);
    ASSERT_TRUE(opened.opened) << opened.reader.LastError().toStdString();
    const QString folder = testfiles::MakeTempFolder();
    QStringList written;
    // The empty licence entry still creates its file with size zero, and the entry after it is
    // still read from the right place.
    ASSERT_TRUE(opened.reader.ExtractStartEntries(folder, written));
    EXPECT_TRUE(QFile::exists(folder + "/license.txt"));
    EXPECT_EQ(QFileInfo(folder + "/license.txt").size(), 0);
    EXPECT_EQ(testfiles::ReadFile(folder + "/after.txt"), "after text");

    // Install entries read and copied one after another, the empty one included.
    QStringList names;
    QByteArray copied;
    TPackageEntry entry;
    // ReadInstallEntry returns false at the end marker. LastError staying empty is what tells that
    // end apart from a failure.
    while (opened.reader.ReadInstallEntry(entry)) {
        names << entry.Name;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // Each entry's body must be copied before the next entry header can be read, since they
        // follow one another in the stream.
        ASSERT_TRUE(opened.reader.CopyEntryData(entry.Size, out));
        // A bar follows each body, so the empty entry shows as two bars in a row in the expected
        // text.
        copied += out.data() + "|";
    }
    EXPECT_TRUE(opened.reader.LastError().isEmpty()) << opened.reader.LastError().toStdString();
    EXPECT_EQ(names, QStringList({"Demo.scr", "empty.dat", "Demo.ssp", "Demo.mda"}));
    EXPECT_EQ(copied, "#!/bin/sh\necho engine\n||settings|media|");
}

TEST(PackageReader, ExtractingOverwritesAnExistingFile)
{
    TestPackage package = TestPackage::Minimal();
    package.Set("LicenseFile", "license.txt");
    package.StartEntries = {"new"};
    OpenedPackage opened(package);
    ASSERT_TRUE(opened.opened);
    const QString folder = testfiles::MakeTempFolder();
    // The existing file is longer than the new text, so comparing the whole content also checks
    // that the file was truncated, not written over in place.
    testfiles::WriteFile(folder + "/license.txt", "an older and longer text");
    QStringList written;
    ASSERT_TRUE(opened.reader.ExtractStartEntries(folder, written));
    EXPECT_EQ(testfiles::ReadFile(folder + "/license.txt"), "new");
}

TEST(PackageReader, FilesWithoutPackageAreRecognisedCheaply)
{
    // The trailer ends with a four-byte start offset and a four-byte marker, so three bytes cannot
    // hold one. The twelve-byte case carries the marker's bytes in another order and must be
    // turned down.
    const struct {
        const char* name;
        QByteArray bytes;
        bool hasPackage;
    } cases[] = {
        {"empty file", "", false},
        {"shorter than the trailer", "\xEE\xFF\xEE", false},
        {"plain program", "\x7F" "ELF and more bytes", false},
        {"magic in another order", QByteArray("abcd\0\0\0\0\xFF\xEE\xFF\xEE", 12), false},
        {"sound package", TestPackage::Minimal().Bytes(), true},
    };
    for (const auto& c : cases) {
        QBuffer stream;
        stream.setData(c.bytes);
        stream.open(QIODevice::ReadOnly);
        // The buffer starts two bytes in, or at the end of a shorter input. The check below then
        // shows that HasPackage puts the position back where it found it, rather than leaving it
        // at the start or the end.
        stream.seek(std::min<qint64>(2, c.bytes.size()));
        const qint64 before = stream.pos();
        EXPECT_EQ(TPackageReader::HasPackage(stream), c.hasPackage) << c.name;
        EXPECT_EQ(stream.pos(), before) << c.name;
    }
}

// Every damaged or hostile package is refused by Open, with a message naming the fault,
// and leaves the header record untouched.
TEST(PackageReader, DamagedAndHostilePackagesAreRefused)
{
    // Each helper changes one thing in an otherwise valid minimal package, so that change is the
    // single fault Open must report.
    const auto withString = [](const char* field, const QByteArray& text) {
        TestPackage package = TestPackage::Minimal();
        package.Set(field, text);
        return package;
    };
    const auto withEntryName = [](const QByteArray& name) {
        TestPackage package = TestPackage::Minimal();
        package.InstallEntries.push_back({name, "x"});
        return package;
    };
    struct Case {
        const char* name;
        TestPackage package;
        const char* fault;
    };
    // Names from the header and names of install entries must be bare file names. Each case breaks
    // that rule one way: empty, ".", "..", a slash, a backslash, a NUL byte, an absolute path or a
    // drive path.
    std::vector<Case> cases = {
        {"empty Name", withString("Name", ""), "Name \"\" is not a bare file name"},
        {"Name with a slash", withString("Name", "../Demo"), "Name \"../Demo\""},
        {"Name is ..", withString("Name", ".."), "Name \"..\""},
        {"Name is .", withString("Name", "."), "Name \".\""},
        {"Name with a backslash", withString("Name", "dir\\Demo"), "Name \"dir\\Demo\""},
        {"Name with a NUL", withString("Name", QByteArray("De\0mo", 5)), "Name"},
        {"absolute licence", withString("LicenseFile", "/etc/passwd"), "LicenseFile \"/etc/passwd\""},
        {"licence climbing up", withString("LicenseFile", "../../x.txt"), "LicenseFile"},
        {"info before with a folder", withString("InfoBeforeFile", "a/b.txt"), "InfoBeforeFile"},
        {"info after is ..", withString("InfoAfterFile", ".."), "InfoAfterFile"},
        {"icon with a Windows path", withString("IconFile", "C:\\Windows\\x.ico"), "IconFile"},
        {"backdrop picture absolute", withString("BackdropPicture", "/tmp/p.jpg"), "BackdropPicture"},
        {"desktop link climbing up", withString("DesktopLinkName", "../../.bashrc"), "DesktopLinkName"},
        {"install entry with a folder", withEntryName("sub/evil"), "install entry \"sub/evil\""},
        {"install entry absolute", withEntryName("/home/user/.profile"), "install entry \"/home/user/.profile\""},
        {"install entry is ..", withEntryName(".."), "install entry \"..\""},
        {"install entry without name", withEntryName(""), "install entry \"\""},
    };
    {
        TestPackage p = TestPackage::Minimal();
        p.StartOffset = -4;
        cases.push_back({"start offset negative", p, "start offset -4 lies outside the file"});
        // 1 << 30 is 1073741824, far past the end of the small package, while -4 lies before its
        // start. Both values are named in the message.
        p.StartOffset = 1 << 30;
        cases.push_back({"start offset beyond the file", p, "start offset 1073741824 lies outside the file"});
    }
    {
        TestPackage p = TestPackage::Minimal();
        p.Set("LicenseFile", "license.txt");
        // A licence entry claiming far more than the file holds.
        TestPackage big = p;
        big.InstallEntries.clear();
        // With no install entries and no end marker, the file ends with the licence entry's size
        // word and five bytes. Read little-endian, FF FF FF 7F is 2147483647, the int32 maximum.
        big.EndMarker = false;
        big.Tail = QByteArray("\xFF\xFF\xFF\x7F", 4) + "short";
        cases.push_back({"start entry larger than the file", big, "start entry \"license.txt\" claims 2147483647 bytes"});
        TestPackage negative = big;
        // Read the same way, F0 FF FF FF is -16.
        negative.Tail = QByteArray("\xF0\xFF\xFF\xFF", 4);
        cases.push_back({"start entry of negative size", negative, "claims -16 bytes"});
    }
    {
        TestPackage p = TestPackage::Minimal();
        // Index 1 is the second install entry, Demo.ssp. Its stored size is replaced while its
        // bytes stay as they were.
        p.RawInstallSizes[1] = 1000000;
        cases.push_back({"install entry larger than the package", p, "install entry \"Demo.ssp\" claims 1000000 bytes"});
        p.RawInstallSizes[1] = -2;
        cases.push_back({"install entry of negative size", p, "install entry \"Demo.ssp\" claims -2 bytes"});
    }
    {
        TestPackage p = TestPackage::Minimal();
        p.EndMarker = false;
        cases.push_back({"no end marker", p, "no end marker"});
        // This package keeps the end marker but has no entries before it. The next one has
        // entries, but none is named after Name with ".scr".
        p.InstallEntries.clear();
        p.EndMarker = true;
        cases.push_back({"no install entries", p, "no install entries"});
        p.InstallEntries = {{"Other.scr", "x"}, {"Demo.ssp", "y"}};
        cases.push_back({"no program entry", p, "no install entry \"Demo.scr\""});
    }
    {
        // The header stops inside its fourth string.
        TestPackage p = TestPackage::Minimal();
        p.HeaderBytes = 26;
        // Entries and end marker are removed as well, so the cut header is the only fault.
        p.InstallEntries.clear();
        p.EndMarker = false;
        cases.push_back({"header cut short", p, "header cut short"});
        TestPackage huge = TestPackage::Minimal();
        huge.RawLengths["Copyright"] = std::numeric_limits<std::int32_t>::max();
        cases.push_back({"string longer than the file", huge, "header cut short"});
    }

    for (const Case& c : cases) {
        OpenedPackage opened(c.package);
        EXPECT_FALSE(opened.opened) << c.name;
        const QString error = opened.reader.LastError();
        // Every message starts with the common prefix, followed by the text naming the specific
        // fault.
        EXPECT_TRUE(error.startsWith("setup package: ")) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.fault))) << c.name << ": " << error.toStdString();
        // A refused package leaves the header record as it was, so Name, which every valid package
        // sets, stays empty.
        EXPECT_TRUE(opened.data.Name.isEmpty()) << c.name;
    }
}
