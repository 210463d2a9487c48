// Copying stored media out of a real archive file into files and memory.
#include "TestFiles.h"
#include "saver/package/UnitScreenSaverFile.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray ArchiveBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 3) & 0xFF);
    return bytes;
}

class MediaArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testfiles::MakeTempFolder();
        archive = folder + "/Saver.mda";
        testfiles::WriteFile(archive, ArchiveBytes(50));
    }
    QString folder;
    QString archive;
};

struct RangeCase {
    const char* name;
    qint64 position, count;
    bool succeeds;
    qint64 expectedStart, expectedSize;
};

void PrintTo(const RangeCase& c, std::ostream* out)
{
    *out << c.name;
}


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
        // The target was replaced before the copy failed; no older bytes remain.
        EXPECT_TRUE(testfiles::ReadFile(target).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(, MediaArchiveRanges, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaArchive, MissingArchiveIsAnErrorForTheCaller)
{
    QBuffer stream;
    EXPECT_THROW(TScreenSaverFile::ExtractToFile(folder + "/none.mda", folder + "/x", 0, 1), EFileError);
    EXPECT_THROW(TScreenSaverFile::ExtractToStream(folder + "/none.mda", stream, 0, 1), EFileError);
    EXPECT_FALSE(QFile::exists(folder + "/x"));
}

TEST_F(MediaArchive, TargetThatCannotBeCreatedIsAnErrorForTheCaller)
{
    EXPECT_THROW(TScreenSaverFile::ExtractToFile(archive, folder + "/no/such/folder/x", 0, 1), EFileError);
}

TEST_F(MediaArchive, StreamIsEmptiedAndRefilled)
{
    QBuffer stream;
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
