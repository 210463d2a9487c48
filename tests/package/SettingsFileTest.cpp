// Reading and writing settings files: hand-built files of each version, round trips,
// and the behaviour of the package object around them.
#include "HandBuiltFile.h"
#include "TestFiles.h"
#include "saver/package/UnitScreenSaverFile.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The fields read in this order: kind, caption, file name, file type, offset, a number the tests
// do not read back, width, another number, and the reserved value. This matches how
// LoadsEveryValueOfACurrentFile reads them back.
const SampleItem kPicture{1, "First", "one.jpg", ".jpg", 0, 1234, 640, 480, 5};
const SampleItem kMovie{3, "", "clip.MPEG", ".MPEG", 1234, 99, 320, 240, 0};
const SampleItem kProgramFolderItem{2, "Anim", "anim.swf", ".swf", -2, 0, 550, 400, 0};
const SampleItem kSong{5, "Song", "song.mp3", ".mp3", 2000, 300, 0, 0, 0};

// Every call writes into a new temporary folder, so no two tests ever share a settings file.
QString WriteSettings(const QByteArray& bytes)
{
    const QString path = testfiles::MakeTempFolder() + "/Saver.ssp";
    testfiles::WriteFile(path, bytes);
    return path;
}

TEST(SettingsFile, LoadsEveryValueOfACurrentFile)
{
    TMulitFile package;
    // The second argument false opens the file without write access.
    // RewriteCutsTheOldTailAndFailsOnAReadOnlyPackage shows that Rewrite then fails.
    ASSERT_TRUE(package.OpenFile(WriteSettings(BuildSampleFile(0x10005, {kPicture, kMovie}, {kSong})), false));
    EXPECT_TRUE(package.Opened);
    EXPECT_EQ(package.Version, 0x10005u);
    EXPECT_EQ(package.Title, "Title \xe9t\xe9");
    EXPECT_EQ(package.EMail, "me@example.org");
    EXPECT_TRUE(package.DisableMouse);
    EXPECT_EQ(package.CaptionLocation, 5);
    EXPECT_EQ(package.CaptionFont.Name, "Arial");
    EXPECT_EQ(package.CaptionFont.Color, 0x0000FF);
    EXPECT_EQ(package.CaptionFont.Charset, 0);
    EXPECT_EQ(package.CaptionFont.Size, 24);
    EXPECT_EQ(package.CaptionFont.Style, TCaptionFont::Italic);
    EXPECT_EQ(package.ImageInterval, 30);
    EXPECT_EQ(package.MovieDisplaySize, 3);
    EXPECT_EQ(package.FlashDisplaySize, 6);
    EXPECT_EQ(package.MusicInterval, 42);
    EXPECT_TRUE(package.MusicMute);
    EXPECT_EQ(package.BackgroundColor, 0x00336699);
    EXPECT_EQ(package.Reserved.AfterBackgroundColor, 7);
    EXPECT_EQ(package.GradientDirection, 3);
    EXPECT_EQ(package.BackgroundPicture, "back.jpg");
    EXPECT_EQ(package.BackgroundPictureOffset, 100);
    EXPECT_EQ(package.BackgroundPictureLayout, 2);
    EXPECT_EQ(package.Reserved.AfterBackgroundPictureLayout, 41);
    EXPECT_EQ(package.TransitionCount, 3);
    EXPECT_EQ(package.Transitions[1], 0x1FF);
    EXPECT_EQ(package.Note, "Line one\r\nLine two");
    EXPECT_EQ(package.Reserved.AfterLogoPicture[2], "r3");
    EXPECT_EQ(package.Reserved.BeforeShowOptionPage, 9);
    EXPECT_TRUE(package.ShowOptionPage);
    EXPECT_EQ(package.Reserved.AfterShowLogo[4], 25);
    EXPECT_EQ(package.Reserved.BeforeLogoPictureSize, 77);
    EXPECT_EQ(package.LogoPictureSize, 3000);  // size is stored before offset for the logo
    EXPECT_EQ(package.LogoPictureOffset, 4000);
    EXPECT_TRUE(package.UsePreview);
    EXPECT_EQ(package.PreviewSize, 5000);
    EXPECT_EQ(package.PreviewOffset, 6000);
    EXPECT_EQ(package.Reserved.BeforeThemeName, 0xAB);
    EXPECT_EQ(package.ThemeName, "MetalLuna");
    ASSERT_EQ(package.MediaItems.Count(), 2);
    // Records keep the order in which they were stored, so index 1 is kMovie.
    const TItemRecord& movie = package.MediaItems.Records()[1];
    EXPECT_EQ(movie.Kind, 3);
    EXPECT_EQ(movie.FileName, "clip.MPEG");
    EXPECT_EQ(movie.Offset, 1234);
    EXPECT_EQ(movie.Width, 320);
    EXPECT_EQ(package.MediaItems.Records()[0].Reserved, 5);
    ASSERT_EQ(package.MusicItems.Count(), 1);
    EXPECT_EQ(package.MusicItems.Records()[0].Kind, 5);
}

struct VersionCase {
    const char* name;
    std::uint32_t version;
    std::uint8_t reservedBeforeTheme;
    QByteArray themeName;
};

void PrintTo(const VersionCase& c, std::ostream* out)
{
    *out << c.name;
}


class SettingsFileVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(SettingsFileVersions, ReadsTheValuesOfItsVersionAndRewritesAsCurrent)
{
    const VersionCase& c = GetParam();
    // The first name has no stored type and ends in ".JPG". The second has a dot only in its
    // folder part, so its derived type is empty: the extension comes from the last path component
    // only.
    const SampleItem oldStyleName{1, "", "C:\\Pics.d\\PHOTO.JPG", "", 0, 10, 0, 0, 0};
    const SampleItem dotInFolder{1, "", "C:\\pics.v2\\photo", "", 0, 10, 0, 0, 0};
    const QString path = WriteSettings(BuildSampleFile(c.version, {oldStyleName, dotInFolder, kMovie}, {}));
    {
        TMulitFile package;
        ASSERT_TRUE(package.OpenFile(path, true));
        EXPECT_EQ(package.Version, c.version);
        EXPECT_EQ(package.Reserved.BeforeThemeName, c.reservedBeforeTheme);
        EXPECT_EQ(package.ThemeName, c.themeName);
        ASSERT_EQ(package.MediaItems.Count(), 3);
        // Files older than 0x10001 store no file type, so the type is derived from the name.
        if (c.version < 0x10001) {
            // Without stored file types, the type is the name's extension in its stored case.
            EXPECT_EQ(package.MediaItems.Records()[0].FileType, ".JPG");
            EXPECT_EQ(package.MediaItems.Records()[1].FileType, "");
            EXPECT_EQ(package.MediaItems.Records()[2].FileType, ".MPEG");
        }
        // The package is opened writable, and its scope ends before the reread so the file is
        // released first.
        ASSERT_TRUE(package.Rewrite());
    }
    TMulitFile reread;
    ASSERT_TRUE(reread.OpenFile(path, false));
    // Every version is rewritten as 0x10005, including the newer 0x20000. The byte before the
    // theme name and the theme name itself survive as read, even where an old version gave 0 and
    // "".
    EXPECT_EQ(reread.Version, 0x10005u);
    EXPECT_EQ(reread.Reserved.BeforeThemeName, c.reservedBeforeTheme);
    EXPECT_EQ(reread.ThemeName, c.themeName);
    EXPECT_EQ(reread.Title, "Title \xe9t\xe9");
    EXPECT_EQ(reread.MediaItems.Count(), 3);
}

// v10004 carries the reserved byte but no theme name, and the theme name first appears with
// v10005.
INSTANTIATE_TEST_SUITE_P(, SettingsFileVersions,
                         ::testing::Values(VersionCase{"v10000", 0x10000, 0, ""}, VersionCase{"v10004", 0x10004, 0xAB, ""},
                                           VersionCase{"v10005", 0x10005, 0xAB, "MetalLuna"},
                                           VersionCase{"v20000", 0x20000, 0xAB, "MetalLuna"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFile, RewriteReproducesACurrentFileByteForByte)
{
    // The program-folder item with offset -2 is included, so that kind of item must be reproduced
    // as well.
    const QByteArray original = BuildSampleFile(0x10005, {kPicture, kMovie, kProgramFolderItem}, {kSong});
    const QString path = WriteSettings(original);
    TMulitFile package;
    ASSERT_TRUE(package.OpenFile(path, true));
    ASSERT_TRUE(package.Rewrite());
    package.Close();
    // Comparing the files as spaced hex makes a failure show exactly which bytes differ.
    EXPECT_EQ(testfiles::ReadFile(path).toHex(' '), original.toHex(' '));
}

TEST(SettingsFile, SaveThenLoadKeepsEveryField)
{
    const QString path = WriteSettings(BuildSampleFile(0x10005, {}, {}));
    TMulitFile written;
    ASSERT_TRUE(written.OpenFile(path, true));
    // The title holds byte values across the range except zero, including 0x80 and 0xFF, so the
    // string encoding must carry them through unchanged.
    written.Title = QByteArray("\x01\x7f\x80\xff-all bytes but zero", 23);
    // The fields are name, color, charset, size and style. The color has its top bit set and the
    // size is negative, so the sign of both words must round-trip.
    written.CaptionFont = {"Courier New", std::int32_t(0x80000005), 238, -12, TCaptionFont::Bold | TCaptionFont::StrikeOut};
    // The count is 256 and every one of the 256 transition entries is given a distinct value.
    written.TransitionCount = 256;
    for (int i = 0; i < 256; ++i)
        written.Transitions[i] = i * 1000 - 7;
    written.BackgroundPictureOffset = -1;
    written.PreviewOffset = std::numeric_limits<std::int32_t>::min();
    written.Reserved.AfterShowLogo = {1, 2, 3, 4, 255};
    // Odd i goes to music and even i to media, giving 25 items in each list. Each item gets
    // distinct values.
    for (int i = 0; i < 50; ++i) {
        TItemRecord& item = (i % 2 ? written.MusicItems : written.MediaItems).Add();
        item = {QByteArray("caption ") + QByteArray::number(i), "f" + QByteArray::number(i) + ".jpg", ".jpg",
                std::uint8_t(i % 5), i * 10, i, i + 1, i + 2, -i};
    }
    ASSERT_TRUE(written.Rewrite());

    TMulitFile read;
    ASSERT_TRUE(read.OpenFile(path, false));
    EXPECT_EQ(read.Title, written.Title);
    // Comparing the two objects as TPackageFields checks every stored field at once. The separate
    // title check before it gives a readable message if that field fails.
    EXPECT_TRUE(static_cast<const TPackageFields&>(read) == static_cast<const TPackageFields&>(written));
}

TEST(SettingsFile, StringByteFFEndsTheString)
{
    QByteArray bytes = BuildSampleFile(0x10005, {}, {});
    // Replace the title by "ab", a stored 0xFF byte, then "cd".
    const qsizetype oldTitleLength = qFromLittleEndian<std::int32_t>(bytes.constData() + 8);
    const QByteArray title = QByteArray::fromHex("05000000") + QByteArray::fromHex("9e9dff9c9b");
    bytes = bytes.left(8) + title + bytes.mid(8 + 4 + oldTitleLength);
    TMulitFile package;
    ASSERT_TRUE(package.OpenFile(WriteSettings(bytes), false));
    // Reading stops at the 0xFF byte, yet all five bytes are still skipped, which is why the
    // AuthorName that follows reads correctly.
    EXPECT_EQ(package.Title, "ab");
    EXPECT_EQ(package.AuthorName, "Author");

    // Longer strings are decoded eight bytes at a time; the end may fall anywhere in them.
    for (int zeroAt : {0, 7, 8, 11, 16, 23}) {
        QByteArray text = "0123456789abcdefghijklmn";  // 24 bytes
        text[zeroAt] = '\0';
        HandBuiltFile title;
        title.String(text);
        QByteArray withTitle = BuildSampleFile(0x10005, {}, {});
        withTitle = withTitle.left(8) + title.Bytes() + withTitle.mid(8 + 4 + oldTitleLength);
        TMulitFile longer;
        ASSERT_TRUE(longer.OpenFile(WriteSettings(withTitle), false)) << zeroAt;
        EXPECT_EQ(longer.Title, text.left(zeroAt)) << zeroAt;
        EXPECT_EQ(longer.AuthorName, "Author");
    }
}

TEST(SettingsFile, StoredStyleBitsAreAddedToTheFontsStyle)
{
    struct {
        std::uint32_t stored;
        std::uint8_t before;
        std::uint8_t expected;
    } cases[] = {{5, 0, TCaptionFont::Bold | TCaptionFont::Underline},
                 {8, 0, TCaptionFont::StrikeOut},
                 {0xFFF0, 0, 0},  // bits above strike-out mean nothing
                 {1, TCaptionFont::Italic, TCaptionFont::Bold | TCaptionFont::Italic}};
    // The stored bits are ORed into the style already set before opening. In the last case, Italic
    // plus a stored 1 gives Bold | Italic.
    for (const auto& c : cases) {
        HandBuiltFile prefix;
        QByteArray bytes = BuildSampleFile(0x10005, {}, {});
        // The style word is the 4th word after the font name "Arial".
        const qsizetype fontName = bytes.indexOf(QByteArray::fromHex("05000000") + QByteArray::fromHex("be8d969e93"));
        ASSERT_GT(fontName, 0);
        // The offset skips the 4-byte length word, the 5 name bytes and three 4-byte words, which
        // lands on the fourth word: fontName + 21.
        const qsizetype styleAt = fontName + 4 + 5 + 12;
        prefix.Word(c.stored);
        bytes.replace(styleAt, 4, prefix.Bytes());
        TMulitFile package;
        package.CaptionFont.Style = c.before;
        ASSERT_TRUE(package.OpenFile(WriteSettings(bytes), false));
        EXPECT_EQ(package.CaptionFont.Style, c.expected) << "stored " << c.stored;
        // The Qt font built from the caption font must show the same bold and underline bits.
        const QFont font = package.CaptionFont.ToQFont();
        EXPECT_EQ(font.bold(), bool(c.expected & TCaptionFont::Bold));
        EXPECT_EQ(font.underline(), bool(c.expected & TCaptionFont::Underline));
    }
}

// Only items with offset -1 whose named file is missing are dropped when the file is opened, in
// both lists. Stored, program-folder and web items that name a missing file are kept.
TEST(SettingsFile, ItemsNamingMissingExternalFilesAreDropped)
{
    const QString folder = testfiles::MakeTempFolder();
    testfiles::WriteFile(folder + "/here.jpg", "x");
    const QByteArray here = (folder + "/here.jpg").toLocal8Bit();
    const QByteArray gone = (folder + "/gone.jpg").toLocal8Bit();
    const QString path = WriteSettings(BuildSampleFile(
        0x10005,
        {{1, "kept external", here, ".jpg", -1, 0, 0, 0, 0}, {1, "dropped", gone, ".jpg", -1, 0, 0, 0, 0},
         {1, "kept stored", "gone.jpg", ".jpg", 0, 5, 0, 0, 0}, {1, "kept program folder", "gone.jpg", ".jpg", -2, 0, 0, 0, 0},
         {1, "kept web", "http://127.0.0.1/none.jpg", ".jpg", -5, 0, 0, 0, 0}},
        {{5, "dropped song", gone, ".mp3", -1, 0, 0, 0, 0}}));
    TMulitFile package;
    ASSERT_TRUE(package.OpenFile(path, true));
    ASSERT_EQ(package.MediaItems.Count(), 4);
    for (const TItemRecord& item : package.MediaItems.Records())
        EXPECT_TRUE(item.Caption.startsWith("kept")) << item.Caption.constData();
    EXPECT_EQ(package.MusicItems.Count(), 0);
    // The rewrite stores the filtered lists, so reopening finds the same four items.
    ASSERT_TRUE(package.Rewrite());
    package.Close();
    TMulitFile reread;
    ASSERT_TRUE(reread.OpenFile(path, false));
    EXPECT_EQ(reread.MediaItems.Count(), 4);
}

// With both lists empty, the file ends in 8 stored bytes of 0xFF: one 4-byte count of zero for
// each of the two lists.
TEST(SettingsFile, EmptyItemListsAreStoredAsASingleZero)
{
    const QString path = WriteSettings(BuildSampleFile(0x10005, {}, {}));
    TMulitFile package;
    ASSERT_TRUE(package.OpenFile(path, true));
    ASSERT_TRUE(package.Rewrite());
    EXPECT_EQ(testfiles::ReadFile(path).right(8), QByteArray(8, '\xff'));
}

// OpenFile does not clear the lists first, so items that were already there stay in front of the
// loaded ones.
TEST(SettingsFile, LoadAppendsBehindItemsAlreadyPresent)
{
    TMulitFile package;
    package.MediaItems.Add().Caption = "mine";
    ASSERT_TRUE(package.OpenFile(WriteSettings(BuildSampleFile(0x10005, {kPicture}, {})), false));
    ASSERT_EQ(package.MediaItems.Count(), 2);
    EXPECT_EQ(package.MediaItems.Records()[0].Caption, "mine");
    EXPECT_EQ(package.MediaItems.Records()[1].Caption, "First");
}

// Changing the first byte breaks the signature, yet the file still opens. It keeps the mismatched
// Signature, default values and empty lists.
TEST(SettingsFile, WrongSignatureOpensWithDefaults)
{
    QByteArray bytes = BuildSampleFile(0x10005, {kPicture}, {});
    bytes[0] = 0x12;
    TMulitFile package;
    ASSERT_TRUE(package.OpenFile(WriteSettings(bytes), true));
    EXPECT_TRUE(package.Opened);
    EXPECT_NE(package.Signature, kSettingsSignature);
    EXPECT_EQ(package.Title, "");
    EXPECT_EQ(package.ImageInterval, 15);
    EXPECT_EQ(package.MediaItems.Count(), 0);
    // Confirming the dialog then writes a file of defaults.
    ASSERT_TRUE(package.Rewrite());
    TMulitFile reread;
    ASSERT_TRUE(reread.OpenFile(package.FileName, false));
    // After the rewrite the file carries the proper signature, and the defaults are read back.
    EXPECT_EQ(reread.Signature, kSettingsSignature);
    EXPECT_EQ(reread.ImageInterval, 15);
}

// A failed open still records FileName, but leaves no stream and no opened state, and Rewrite
// refuses to run.
TEST(SettingsFile, MissingFileDoesNotOpen)
{
    TMulitFile package;
    const QString path = testfiles::MakeTempFolder() + "/none.ssp";
    EXPECT_FALSE(package.OpenFile(path, false));
    EXPECT_FALSE(package.Opened);
    EXPECT_EQ(package.FileName, path);
    EXPECT_EQ(package.Stream, nullptr);
    EXPECT_FALSE(package.Rewrite());
}

TEST(SettingsFile, RewriteCutsTheOldTailAndFailsOnAReadOnlyPackage)
{
    // The 1000 trailing bytes check that Rewrite shortens the file to the new content instead of
    // leaving the old tail behind.
    QByteArray bytes = BuildSampleFile(0x10005, {kPicture, kMovie}, {kSong}) + QByteArray(1000, 'z');
    const QString path = WriteSettings(bytes);
    {
        TMulitFile readOnly;
        ASSERT_TRUE(readOnly.OpenFile(path, false));
        readOnly.Title = "changed";
        // A package opened read-only fails to rewrite and sets LastError, and the next check shows
        // the file was left byte for byte.
        EXPECT_FALSE(readOnly.Rewrite());
        EXPECT_FALSE(readOnly.LastError().isEmpty());
    }
    EXPECT_EQ(testfiles::ReadFile(path), bytes);
    TMulitFile package;
    ASSERT_TRUE(package.OpenFile(path, true));
    package.MediaItems.Clear();
    ASSERT_TRUE(package.Rewrite());
    package.Close();
    // The result equals a freshly built file with only the song, which proves both that the media
    // list was rebuilt and that the tail was cut.
    EXPECT_EQ(testfiles::ReadFile(path), BuildSampleFile(0x10005, {}, {kSong}));
}

// Strings longer than 255 bytes keep their first 255 bytes when saved, for both the package's own
// strings and item file names.
TEST(SettingsFile, LongStringsAreCutTo255BytesOnSave)
{
    const QString path = WriteSettings(BuildSampleFile(0x10005, {}, {}));
    TMulitFile package;
    ASSERT_TRUE(package.OpenFile(path, true));
    package.Note = QByteArray(300, 'n');
    package.MediaItems.Add().FileName = QByteArray(1000, 'f');
    ASSERT_TRUE(package.Rewrite());
    package.Close();
    TMulitFile reread;
    ASSERT_TRUE(reread.OpenFile(path, false)) << reread.LastError().toStdString();
    EXPECT_EQ(reread.Note, QByteArray(255, 'n'));
    ASSERT_EQ(reread.MediaItems.Count(), 1);
    EXPECT_EQ(reread.MediaItems.Records()[0].FileName, QByteArray(255, 'f'));
}

// Close resets the fields to their defaults, for example GradientStartColor 0xFFFFFF and offsets
// -1. ThemeName and the byte before it still hold MetalLuna and 0xAB.
TEST(SettingsFile, CloseAndClearRestoreDefaultsButKeepTheThemeName)
{
    TMulitFile package;
    ASSERT_TRUE(package.OpenFile(WriteSettings(BuildSampleFile(0x10005, {kPicture}, {kSong})), false));
    package.Close();
    EXPECT_FALSE(package.Opened);
    EXPECT_TRUE(package.FileName.isEmpty());
    EXPECT_EQ(package.Stream, nullptr);
    EXPECT_EQ(package.Title, "");
    EXPECT_EQ(package.MediaItems.Count(), 0);
    EXPECT_EQ(package.MusicItems.Count(), 0);
    EXPECT_EQ(package.GradientStartColor, 0xFFFFFF);
    EXPECT_EQ(package.BackgroundPictureLayout, 1);
    EXPECT_EQ(package.Reserved.AfterBackgroundPictureLayout, 40);
    EXPECT_EQ(package.LogoPictureOffset, -1);
    EXPECT_EQ(package.PreviewOffset, -1);
    EXPECT_EQ(package.ThemeName, "MetalLuna");
    EXPECT_EQ(package.Reserved.BeforeThemeName, 0xAB);
}

// Each setter calls OnChange with the package only when the value actually changes. ImageInterval
// 15 and DisableMouse false are already the defaults, so they report nothing, while SetCaptionFont
// reports even when given the same font.
TEST(SettingsFile, SettersReportOnlyRealChanges)
{
    TMulitFile package;
    int changes = 0;
    package.OnChange = [&](TScreenSaverFile* sender) {
        EXPECT_EQ(sender, &package);
        ++changes;
    };
    package.SetImageInterval(15);  // the default: no change
    package.SetDisableMouse(false);
    EXPECT_EQ(changes, 0);
    package.SetImageInterval(20);
    package.SetMusicMute(true);
    package.SetFlashDisplaySize(6);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(package.ImageInterval, 20);
    package.SetCaptionFont(package.CaptionFont);  // always reports
    EXPECT_EQ(changes, 4);
}

// GetTransitions sets count to TransitionCount (3 here) and copies only that many entries, so
// buffer[3] keeps its -99.
TEST(SettingsFile, GetTransitionsCopiesTheValidEntries)
{
    TMulitFile package;
    ASSERT_TRUE(package.OpenFile(WriteSettings(BuildSampleFile(0x10005, {}, {})), false));
    std::array<std::int32_t, kMaxTransitions> buffer{};
    buffer[3] = -99;
    int count = -1;
    package.GetTransitions(buffer, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(buffer[0], 11);
    EXPECT_EQ(buffer[1], 0x1FF);
    EXPECT_EQ(buffer[2], 127);
    EXPECT_EQ(buffer[3], -99);
}

}  // namespace
