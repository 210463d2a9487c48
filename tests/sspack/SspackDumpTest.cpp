// sspack dump and rewrite on hand-built settings files.
#include "../package/HandBuiltFile.h"
#include "SspackRun.h"
#include "TestFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The caption bytes are Windows-1252, and the dump must print them as Café €.
const SampleItem kPicture{1, "Caf\xe9 \x80", "one.jpg", ".jpg", 0, 1234, 640, 480, 5};
// The negative last field checks that a signed value comes back as -3.
const SampleItem kSong{5, "Song", "song.mp3", ".mp3", 2000, 300, 0, 0, -3};

// Each call makes a new temporary folder, so samples never overwrite one another.
QString WriteSample(const QByteArray& bytes, const QString& name = "Sample.ssp")
{
    const QString path = testfiles::MakeTempFolder() + "/" + name;
    testfiles::WriteFile(path, bytes);
    return path;
}

TEST(SspackDump, PrintsEveryFieldInFileOrderAsJson)
{
    // One picture and one song at version 0x10005, which the rewrite tests treat as the current
    // version.
    const ProcessResult result = RunSspack({"dump", WriteSample(BuildSampleFile(0x10005, {kPicture}, {kSong}))});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(result.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out.constData();

    // Keys appear in the order of the file.
    const QByteArray& text = result.out;
    const char* order[] = {"\"Signature\"", "\"Version\"", "\"Title\"", "\"CaptionLocation\"", "\"CaptionFont\"",
                           "\"MediaPlayOrder\"", "\"TransitionCount\"", "\"Note\"", "\"LogoPictureSize\"",
                           "\"LogoPictureOffset\"", "\"PreviewFile\"", "\"ThemeName\"", "\"Reserved\"",
                           "\"MediaItems\"", "\"MusicItems\""};
    qsizetype last = -1;
    // indexOf finds each key's first occurrence, and each must come after the previous key; a
    // missing key gives -1 and fails. "Reserved" also appears inside items, but the top-level one
    // is found first because the item lists come after it.
    for (const char* key : order) {
        const qsizetype at = text.indexOf(key);
        EXPECT_GT(at, last) << key;
        last = at;
    }

    EXPECT_EQ(json["Signature"].toInteger(), 0xFFEEFFEE);
    EXPECT_EQ(json["Version"].toInteger(), 0x10005);
    EXPECT_EQ(json["Title"].toString(), QString::fromUtf8("Title été"));
    EXPECT_EQ(json["ImageInterval"].toInt(), 30);
    EXPECT_EQ(json["DisableMouse"].toBool(), true);
    const QJsonObject font = json["CaptionFont"].toObject();
    EXPECT_EQ(font["Name"].toString(), "Arial");
    EXPECT_EQ(font["Color"].toInt(), 0xFF);
    EXPECT_EQ(font["Size"].toInt(), 24);
    EXPECT_EQ(font["Style"].toInt(), 2);
    EXPECT_EQ(json["Transitions"].toArray(), (QJsonArray{11, 0x1FF, 127}));
    EXPECT_EQ(json["Reserved"].toArray(),
              (QJsonArray{7, 41, "r1", "", "r3", "r4", 9, 21, 22, 23, 24, 25, 77, 0xAB}));
    const QJsonObject item = json["MediaItems"].toArray()[0].toObject();
    // The dump turns the caption's Windows-1252 bytes into Unicode.
    EXPECT_EQ(item["Caption"].toString(), QString::fromUtf8("Café €"));
    EXPECT_EQ(item["Offset"].toInt(), 0);
    EXPECT_EQ(item["Size"].toInt(), 1234);
    EXPECT_EQ(item["Reserved"].toInt(), 5);
    EXPECT_EQ(json["MusicItems"].toArray()[0].toObject()["Reserved"].toInt(), -3);
}

TEST(SspackRewrite, ReproducesACurrentFileByteForByte)
{
    // Both an empty file and one with a repeated item must come back unchanged after being
    // rewritten in place.
    for (const QByteArray& original :
         {BuildSampleFile(0x10005, {}, {}), BuildSampleFile(0x10005, {kPicture, kPicture}, {kSong})}) {
        const QString path = WriteSample(original);
        const ProcessResult result = RunSspack({"rewrite", path});
        ASSERT_EQ(result.exitCode, 0) << result.err.constData();
        EXPECT_EQ(testfiles::ReadFile(path), original);
    }
}

TEST(SspackRewrite, BringsAnOldFileToTheCurrentVersion)
{
    const QString path = WriteSample(BuildSampleFile(0x10000, {kPicture}, {}));
    ASSERT_EQ(RunSspack({"rewrite", path}).exitCode, 0);
    const ProcessResult dump = RunSspack({"dump", path});
    const QJsonObject json = QJsonDocument::fromJson(dump.out).object();
    // The rewrite raises the version. ThemeName then reads empty and the last Reserved value reads
    // 0, where a current sample holds 0xAB.
    EXPECT_EQ(json["Version"].toInt(), 0x10005);
    EXPECT_EQ(json["ThemeName"].toString(), "");
    EXPECT_EQ(json["Reserved"].toArray().last().toInt(), 0);
    EXPECT_EQ(json["MediaItems"].toArray()[0].toObject()["FileType"].toString(), ".jpg");
}

TEST(SspackDump, TheDumpBuildsTheSameFileAgain)
{
    // The second item carries odd values (an empty caption, upper-case .MPG, offset -2, size 0)
    // that the build must copy as they are for the bytes to match.
    const QByteArray original = BuildSampleFile(0x10005, {kPicture, {3, "", "clip.mpg", ".MPG", -2, 0, 1, 2, 3}}, {kSong});
    const QString folder = testfiles::MakeTempFolder();
    const QString path = folder + "/Sample.ssp";
    testfiles::WriteFile(path, original);
    const ProcessResult dump = RunSspack({"dump", path});
    ASSERT_EQ(dump.exitCode, 0);
    testfiles::WriteFile(folder + "/Again.json", dump.out);
    // The output is named after the manifest, so it is Again.ssp.
    const ProcessResult build = RunSspack({"build", folder + "/Again.json", folder + "/out"});
    ASSERT_EQ(build.exitCode, 0) << build.err.constData();
    // Compared as spaced hex, so a failure shows where the bytes differ.
    EXPECT_EQ(testfiles::ReadFile(folder + "/out/Again.ssp").toHex(' '), original.toHex(' '));
    EXPECT_FALSE(QFile::exists(folder + "/out/Again.mda"));  // nothing was stored
}

TEST(SspackDump, RefusesDamagedFilesAndFilesOfAnotherKind)
{
    QByteArray tooLong = BuildSampleFile(0x10005, {}, {});
    tooLong.replace(8, 4, QByteArray::fromHex("a00f0000"));  // title length 4000
    QByteArray notSettings = BuildSampleFile(0x10005, {}, {});
    notSettings[0] = 'X';
    // Each message names the field path where reading stopped, such as MediaItems[0].Height.
    struct {
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {tooLong, "settings file: Title: string length 4000 exceeds 255"},
        {BuildSampleFile(0x10005, {kPicture}, {}).chopped(10),  // music count, Reserved, half of Height
         "settings file: MediaItems[0].Height: the file ends"},
        {notSettings, "not a settings file"},
        {QByteArray(), "settings file: Signature: the file ends"},
    };
    for (const auto& c : cases) {
        const QString path = WriteSample(c.bytes);
        // Both commands must refuse with the same message and print nothing to standard output.
        for (const char* command : {"dump", "rewrite"}) {
            const ProcessResult result = RunSspack({command, path});
            EXPECT_EQ(result.exitCode, 1) << command;
            EXPECT_TRUE(result.err.contains(c.message)) << command << ": " << result.err.constData();
            EXPECT_TRUE(result.out.isEmpty());
        }
        EXPECT_EQ(testfiles::ReadFile(path), c.bytes);  // never written
    }
    // A file that does not exist is also refused with exit code 1.
    EXPECT_EQ(RunSspack({"dump", testfiles::MakeTempFolder() + "/missing.ssp"}).exitCode, 1);
}

TEST(Sspack, UnknownCommandsShowTheUsage)
{
    // No arguments, an unknown command and dump without a file all count as usage errors.
    for (const QStringList& arguments : {QStringList{}, QStringList{"frobnicate"}, QStringList{"dump"}}) {
        const ProcessResult result = RunSspack(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.contains("usage: sspack")) << result.err.constData();
    }
}

}  // namespace
