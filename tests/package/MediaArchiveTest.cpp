// Copying stored media out of a real archive file into files and memory.
#include "TestFiles.h"
#include "saver/package/UnitScreenSaverFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Byte i of the archive is (7*i + 3) & 0xFF, so every slice is predictable and slices at different
// offsets differ, which exposes a wrong start. For example, byte 10 is 73 and byte 11 is 80.
QByteArray ArchiveBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 3) & 0xFF);
    return bytes;
}

// Each test gets a fresh temporary folder holding a 50-byte archive, so the folder listings and
// file contents checked later start from a known state.
class MediaArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testfiles::MakeTempFolder();
        archive = folder + "/Saver.mda";
        testfiles::WriteFile(archive, ArchiveBytes(50));
    }
    // Everything in the folder, hidden files included: no temporary file may be left.
    QStringList FolderEntries() const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    QString folder;
    QString archive;
};

// The position and count go straight to both extract calls. On success, expectedStart and
// expectedSize give the slice of the archive that the file and the buffer must hold.
struct RangeCase {
    const char* name;
    qint64 position, count;
    bool succeeds;
    qint64 expectedStart, expectedSize;
};

// Makes failure messages show the case name rather than the raw bytes of the struct.
void PrintTo(const RangeCase& c, std::ostream* out)
{
    *out << c.name;
}


// A zero count ignores the position and copies all 50 bytes. UpToTheLastByte ends exactly at
// 40+10=50, while ReachesPastTheEnd asks for 45+6=51 and fails.
const RangeCase kRanges[] = {
    {"Middle", 10, 20, true, 10, 20},
    {"UpToTheLastByte", 40, 10, true, 40, 10},
    {"ZeroCountCopiesTheWholeArchive", 33, 0, true, 0, 50},
    {"PastTheEnd", 100, 10, false, 0, 0},
    {"ReachesPastTheEnd", 45, 6, false, 0, 0},
    {"NegativePosition", -1, 5, false, 0, 0},
    {"NegativeCount", 0, -5, false, 0, 0},
    {"HugeCount", 1, qint64(1) << 40, false, 0, 0},
};

class MediaArchiveRanges : public MediaArchive, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(MediaArchiveRanges, ToFileAndToMemory)
{
    const RangeCase& c = GetParam();
    const QString target = folder + "/out.bin";
    // The target already exists, so a success has to replace it and a failure has to leave it as
    // it was.
    testfiles::WriteFile(target, "an older file of this name");
    const QString result = TScreenSaverFile::ExtractToFile(archive, target, c.position, c.count);
    QBuffer stream;
    const bool streamed = TScreenSaverFile::ExtractToStream(archive, stream, c.position, c.count);
    EXPECT_EQ(streamed, c.succeeds);
    if (c.succeeds) {
        const QByteArray expected = ArchiveBytes(50).mid(c.expectedStart, c.expectedSize);
        EXPECT_EQ(result, target);
        EXPECT_EQ(testfiles::ReadFile(target), expected);
        EXPECT_EQ(stream.data(), expected);
        EXPECT_EQ(stream.pos(), c.expectedSize);  // left at its end
    } else {
        EXPECT_EQ(result, QString());
        EXPECT_TRUE(stream.data().isEmpty());
        // The range is checked before the target is touched: the older file stays whole.
        EXPECT_EQ(testfiles::ReadFile(target), "an older file of this name");
    }
    // Whether the copy worked or not, the folder holds only these two names, so no temporary file
    // is left behind.
    EXPECT_EQ(FolderEntries(), QStringList({"Saver.mda", "out.bin"}));
}

INSTANTIATE_TEST_SUITE_P(, MediaArchiveRanges, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaArchive, MissingArchiveIsAnErrorForTheCaller)
{
    QBuffer stream;
    // A missing archive throws EFileError instead of returning an empty result, and the target is
    // never created.
    EXPECT_THROW(TScreenSaverFile::ExtractToFile(folder + "/none.mda", folder + "/x", 0, 1), EFileError);
    EXPECT_THROW(TScreenSaverFile::ExtractToStream(folder + "/none.mda", stream, 0, 1), EFileError);
    EXPECT_FALSE(QFile::exists(folder + "/x"));
}

TEST_F(MediaArchive, TargetThatCannotBeCreatedIsAnErrorForTheCaller)
{
    // A target folder that does not exist throws, whereas a folder sitting at the target path only
    // returns an empty string.
    EXPECT_THROW(TScreenSaverFile::ExtractToFile(archive, folder + "/no/such/folder/x", 0, 1), EFileError);
}

TEST_F(MediaArchive, ALinkAtTheTargetIsReplacedNotFollowed)
{
    // The file the link points to lives in a second temporary folder, outside the archive's
    // folder.
    const QString elsewhere = testfiles::MakeTempFolder() + "/precious.txt";
    testfiles::WriteFile(elsewhere, "not to be overwritten");
    const QString target = folder + "/item.swf";
    ASSERT_EQ(symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(target).constData()), 0);

    EXPECT_EQ(TScreenSaverFile::ExtractToFile(archive, target, 0, 10), target);
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(testfiles::ReadFile(target), ArchiveBytes(50).left(10));
    EXPECT_EQ(testfiles::ReadFile(elsewhere), "not to be overwritten");
    // Group and other read bits are cleared on the new file.
    EXPECT_EQ(QFile::permissions(target) & (QFile::ReadGroup | QFile::ReadOther), 0);  // private to us
}

TEST_F(MediaArchive, AFolderAtTheTargetFailsAndStaysAsItWas)
{
    const QString target = folder + "/item.mpg";
    ASSERT_TRUE(QDir().mkpath(target + "/inside"));
    EXPECT_EQ(TScreenSaverFile::ExtractToFile(archive, target, 0, 10), QString());
    EXPECT_TRUE(QFileInfo(target + "/inside").isDir());
    EXPECT_EQ(FolderEntries(), QStringList({"Saver.mda", "item.mpg"}));
}

TEST_F(MediaArchive, StreamIsEmptiedAndRefilled)
{
    QBuffer stream;
    // The buffer is filled with 500 bytes and left positioned at 500. Extraction replaces that
    // content rather than appending to it.
    stream.open(QIODevice::ReadWrite);
    stream.write(QByteArray(500, 'x'));
    ASSERT_TRUE(TScreenSaverFile::ExtractToStream(archive, stream, 5, 3));
    EXPECT_EQ(stream.data(), ArchiveBytes(50).mid(5, 3));
    EXPECT_EQ(stream.pos(), 3);
}

TEST_F(MediaArchive, EmptyTargetFailsLikeAFailedCopy)
{
    EXPECT_EQ(TScreenSaverFile::ExtractToFile(archive, QString(), 0, 10), QString());
}

// Only a bare name becomes folder + "/" + name, with the name's bytes read as Latin-1. Empty
// names, "." and "..", and anything containing "/" or "\" give an empty string, but "a..b.jpg" is
// accepted.
TEST(StoredMediaTarget, OnlyBareNamesBecomeFilesInTheTempFolder)
{
    struct {
        QByteArray name;
        QString expected;
    } cases[] = {
        {"photo.jpg", "/tmp/x/photo.jpg"},
        {"a..b.jpg", "/tmp/x/a..b.jpg"},
        {"caf\xe9.jpg", QString::fromUtf8("/tmp/x/café.jpg")},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"../escape.jpg", ""},
        {"sub/photo.jpg", ""},
        {"/etc/passwd", ""},
        {"..\\windows.jpg", ""},
        {"C:\\pics\\a.jpg", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredMediaTarget("/tmp/x", c.name), c.expected) << c.name.constData();
}

}  // namespace
