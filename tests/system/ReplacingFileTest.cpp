// Files replaced in one step: complete or not at all, with sensible permissions, no leftovers.
#include "TestFiles.h"
#include "platform/system/ReplacingFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Hidden and system entries are listed too, so a leftover temporary file shows up whatever its
// name.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
}

TEST(ReplacingFile, ANewFileGetsOrdinaryPermissions)
{
    const QString folder = testfiles::MakeTempFolder();
    TReplacingFile file(folder + "/new.dat");
    ASSERT_TRUE(file.Open());
    EXPECT_FALSE(QFile::exists(folder + "/new.dat"));  // nothing under the name until complete
    ASSERT_TRUE(file.Write("first ") && file.Write("second"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(testfiles::ReadFile(folder + "/new.dat"), "first second");
    // The User flags are masked out so that only owner, group and other are compared, which means
    // the expected mode is 0644.
    EXPECT_EQ(QFile::permissions(folder + "/new.dat") & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(Entries(folder), QStringList{"new.dat"});
}

TEST(ReplacingFile, AReplacedFileKeepsItsPermissions)
{
    const QString folder = testfiles::MakeTempFolder();
    testfiles::WriteFile(folder + "/old.scr", "old");
    // Owner read, write and execute is not a mode a new file would get, so seeing it afterwards
    // shows the old file's rights were carried over.
    const QFile::Permissions rights = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                      | QFile::WriteUser | QFile::ExeUser;
    QFile::setPermissions(folder + "/old.scr", rights);
    TReplacingFile file(folder + "/old.scr");
    ASSERT_TRUE(file.Open() && file.Write("new") && file.Commit());
    EXPECT_EQ(testfiles::ReadFile(folder + "/old.scr"), "new");
    EXPECT_EQ(QFile::permissions(folder + "/old.scr"), rights);
    EXPECT_EQ(Entries(folder), QStringList{"old.scr"});
}

TEST(ReplacingFile, AFailureLeavesTheDestinationAndNoTemporaryFile)
{
    const QString folder = testfiles::MakeTempFolder();
    QDir().mkpath(folder + "/taken");
    {
        // Open and Write succeed here; only Commit finds the folder in the way and fails.
        TReplacingFile file(folder + "/taken");  // a folder stands in the way
        ASSERT_TRUE(file.Open() && file.Write("x"));
        EXPECT_FALSE(file.Commit());
    }
    {
        testfiles::WriteFile(folder + "/kept", "kept");
        // This object goes out of scope without Commit, so the existing file must keep its old
        // content.
        TReplacingFile file(folder + "/kept");
        ASSERT_TRUE(file.Open() && file.Write("never committed"));
    }
    EXPECT_EQ(testfiles::ReadFile(folder + "/kept"), "kept");
    TReplacingFile missing(folder + "/no such folder/x");
    // Open fails at once when the target's folder does not exist.
    EXPECT_FALSE(missing.Open());
    // None of the three attempts left a temporary file behind, and no folder was created for the
    // missing path.
    EXPECT_EQ(Entries(folder), (QStringList{"kept", "taken"}));
}

// The copy starts where the source was read up to, not where its read-ahead left the
// descriptor, and leaves the source just after the copied bytes.
TEST(ReplacingFile, CopiesFromAFileOrMemoryAtTheirPosition)
{
    const QString folder = testfiles::MakeTempFolder();
    QByteArray bytes;
    // The 100000 bytes repeat the alphabet, so a copy that starts at the wrong offset gives
    // different bytes from bytes.mid.
    for (int i = 0; i < 100000; ++i)
        bytes += char('a' + i % 26);
    testfiles::WriteFile(folder + "/package", bytes);
    QFile package(folder + "/package");
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    QBuffer memory(&bytes);
    ASSERT_TRUE(memory.open(QIODevice::ReadOnly));
    // The same steps run once on a real file and once on an in-memory buffer. The "copy" target
    // from the first pass is replaced in the second.
    for (QIODevice* source : {static_cast<QIODevice*>(&package), static_cast<QIODevice*>(&memory)}) {
        ASSERT_EQ(source->read(7), bytes.left(7));
        TReplacingFile file(folder + "/copy");
        ASSERT_TRUE(file.Open());
        // Two copies in a row give 16384 + 20000 = 36384 bytes, taken from offset 7 onwards.
        ASSERT_TRUE(file.CopyFrom(*source, 16384) && file.CopyFrom(*source, 20000) && file.Commit());
        EXPECT_EQ(testfiles::ReadFile(folder + "/copy"), bytes.mid(7, 36384));
        // The source now stands at 7 + 36384 = 36391.
        EXPECT_EQ(source->read(3), bytes.mid(36391, 3));
        TReplacingFile tooLong(folder + "/long");
        ASSERT_TRUE(tooLong.Open());
        // After the 3-byte read only 100000 - 36394 = 63606 bytes remain, so asking for 100000
        // fails instead of committing a short copy.
        EXPECT_FALSE(tooLong.CopyFrom(*source, 100000));
    }
}

}  // namespace
