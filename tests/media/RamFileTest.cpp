// Reading Real metafiles: comments, relative and absolute addresses, network addresses,
// and files that are not lists of addresses.
#include "platform/media/RamFile.h"

#include "TestFiles.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Lines are trimmed, both CRLF and LF endings are accepted, and comment lines starting with # and
// blank lines are dropped; the addresses keep file order.
TEST(MediaRamFile, ReadsAddressesSkippingCommentsAndBlankLines)
{
    const QString folder = testfiles::MakeTempFolder();
    const QString path = folder + "/list.ram";
    testfiles::WriteFile(path, "# comment\r\n\r\n  clip.rm  \r\nhttp://example.org/a.rm\n");
    const RamContents ram = ReadRamFile(path);
    EXPECT_TRUE(ram.error.isEmpty());
    EXPECT_EQ(ram.addresses, QStringList({"clip.rm", "http://example.org/a.rm"}));
}

// A file with no addresses, a 70 KiB file and a missing file each give an error that names the
// file; the oversized one also yields no addresses.
TEST(MediaRamFile, RefusesFilesThatAreNotListsOfAddresses)
{
    const QString folder = testfiles::MakeTempFolder();
    testfiles::WriteFile(folder + "/empty.ram", "# only a comment\n\n");
    testfiles::WriteFile(folder + "/huge.ram", QByteArray(70 * 1024, 'a'));
    for (const QString& name : {QStringLiteral("empty.ram"), QStringLiteral("huge.ram"), QStringLiteral("none.ram")}) {
        const RamContents ram = ReadRamFile(folder + "/" + name);
        EXPECT_FALSE(ram.error.isEmpty()) << name.toStdString();
        EXPECT_TRUE(ram.error.contains(name)) << ram.error.toStdString();
    }
    EXPECT_TRUE(ReadRamFile(folder + "/huge.ram").addresses.isEmpty());
}

TEST(MediaRamFile, FirstPlayableAddressSkipsMissingFiles)
{
    const QString folder = testfiles::MakeTempFolder();
    testfiles::WriteFile(folder + "/b.rm", "x");
    QDir().mkpath(folder + "/sub");
    testfiles::WriteFile(folder + "/sub/c.rm", "x");

    struct Case {
        QStringList addresses;
        QString expected;
    };
    // rtsp counts as playable without any check and is taken before a later existing file; pnm
    // does not count; a folder or an empty list gives an empty string.
    const Case cases[] = {
        {{"a.rm", "b.rm"}, folder + "/b.rm"},
        {{"file://" + folder + "/missing.rm", "sub/c.rm"}, folder + "/sub/c.rm"},
        {{"file://" + folder + "/b.rm"}, folder + "/b.rm"},
        {{"missing.rm", "rtsp://example.org/live.rm", "b.rm"}, "rtsp://example.org/live.rm"},
        {{"pnm://example.org/old.rm", "missing.rm"}, QString()},
        {{"sub"}, QString()},  // a folder is no clip
        {{}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstPlayableAddress(c.addresses, folder), c.expected) << c.addresses.join(' ').toStdString();
}

// Metafile names are recognised by their .ram ending in any case; a bare "ram" with no dot does
// not count.
TEST(MediaRamFile, RecognisesMetafileNames)
{
    EXPECT_TRUE(IsRamFile("/a/b/list.ram"));
    EXPECT_TRUE(IsRamFile("LIST.RAM"));
    EXPECT_FALSE(IsRamFile("clip.rm"));
    EXPECT_FALSE(IsRamFile("ram"));
}

}  // namespace
