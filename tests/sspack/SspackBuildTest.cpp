// sspack build on media made by third-party tools, and on manifests it must refuse.
#include "SspackRun.h"
#include "TestFiles.h"
#include "saver/package/UnitScreenSaverFile.h"

#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Shares one set of media fixtures among its tests and gives each manifest its own temporary
// folder, whose out subfolder receives what sspack builds.
class SspackBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A function-local static runs MakeMedia only once per test process, however many tests
        // use the fixture. If it failed, every later SetUp sees the same empty string and fails
        // too, while the tool's own error is reported only in the first test.
        static const QString madeIn = MakeMedia();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against
        // missing media.
        ASSERT_FALSE(madeIn.isEmpty()) << "the media fixtures could not be made";
        // Points at the static, which outlives every test, so Manifest can still read it later.
        media = &madeIn;
    }

    // Media made once for the whole run: pictures by ImageMagick, a Flash movie, a movie
    // and a song by ffmpeg. Returns their folder, or an empty string when a tool failed.
    static QString MakeMedia()
    {
        const QString m = testfiles::MakeTempFolder();
        // Each entry is a program and its arguments. For both tools the output file's extension
        // chooses the format written, as with layers.psd and anim.swf.
        const std::pair<const char*, QStringList> tools[] = {
            {"convert", {"-size", "64x48", "gradient:red-blue", m + "/photo.jpg"}},
            {"convert", {"-size", "40x30", "xc:orange", m + "/layers.psd"}},
            {"convert", {"-size", "30x20", "xc:green", m + "/green.png"}},
            {"convert", {"-size", "30x20", "xc:green", m + "/green.gif"}},
            {"ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=5:duration=1",
                        "-c:v", "mjpeg", m + "/anim.swf"}},
            {"ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=96x64:rate=25:duration=1",
                        m + "/clip.mpg"}},
            {"ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                        m + "/song.mp3"}},
        };
        for (const auto& [program, arguments] : tools) {
            const ProcessResult made = RunProgram(program, arguments);
            if (made.exitCode != 0) {
                ADD_FAILURE() << program << ": " << made.err.constData();
                // Stops at the first tool that exits non-zero, so later fixtures are not made and
                // every test fails in SetUp.
                return {};
            }
        }
        // A JPEG cut short: it starts like one but does not decode.
        QFile photo(m + "/photo.jpg");
        // A failure here adds no message of its own; SetUp's assertion then reports it.
        if (!photo.open(QIODevice::ReadOnly))
            return {};
        // Keeps the first half of the bytes. For example, a 2000-byte photo.jpg gives a 1000-byte
        // cut.jpg.
        testfiles::WriteFile(m + "/cut.jpg", photo.readAll().left(int(photo.size() / 2)));
        return m;
    }

    // Writes a manifest into a fresh folder and returns its path.
    QString Manifest(const QString& json)
    {
        // Each call replaces folder, so a test must call Manifest before it passes folder + "/out"
        // to sspack.
        folder = testfiles::MakeTempFolder();
        QString text = json;
        // Every $MEDIA is replaced by the fixture folder's path, as it stands, before the text is
        // saved as UTF-8.
        testfiles::WriteFile(folder + "/Pack.json", text.replace("$MEDIA", *media).toUtf8());
        return folder + "/Pack.json";
    }

    // Set by SetUp to the static folder path; never null once a test body runs.
    const QString* media = nullptr;
    QString folder;
};

TEST_F(SspackBuild, StoresMediaAndMeasuresPicturesAndMovies)
{
    const QString manifest = Manifest(R"({
      "Title": "Caf\u00e9 \u20ac",
      "ImageInterval": 9,
      "CaptionFont": {"Name": "DejaVu Sans", "Size": 20, "Style": 3},
      "Transitions": [5, 6, 7],
      "BackgroundMode": 2,
      "BackgroundPicture": {"File": "$MEDIA/green.png"},
      "LogoPicture": {"External": "$MEDIA/green.png"},
      "PreviewFile": {"File": "$MEDIA/photo.jpg"},
      "MediaItems": [
        {"File": "$MEDIA/photo.jpg", "Caption": "Photo"},
        {"File": "$MEDIA/anim.swf"},
        {"External": "$MEDIA/clip.mpg", "Width": 96, "Height": 64},
        {"External": "$MEDIA/layers.psd"},
        {"ProgramFile": "extra.rm"},
        {"Address": "http://127.0.0.1:8080/web.jpg", "Caption": "From the web"}
      ],
      "MusicItems": [{"File": "$MEDIA/song.mp3"}]
    })");
    // The package files are named after the manifest: Pack.ssp and Pack.mda in out.
    const ProcessResult result = RunSspack({"build", manifest, folder + "/out"});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();

    TMulitFile package;
    ASSERT_TRUE(package.OpenFile(folder + "/out/Pack.ssp", false)) << package.LastError().toStdString();
    // The JSON escapes are é and €. The package keeps the title as Windows-1252 bytes, where these
    // are 0xE9 and 0x80.
    EXPECT_EQ(package.Title, "Caf\xe9 \x80");
    EXPECT_EQ(package.ImageInterval, 9);
    // Style 3 in the manifest reads back as Bold and Italic together.
    EXPECT_EQ(package.CaptionFont.Style, TCaptionFont::Bold | TCaptionFont::Italic);
    EXPECT_EQ(package.TransitionCount, 3);
    // An External logo is not stored: its offset is -1, and its path as UTF-8 takes the place of
    // the data.
    EXPECT_EQ(package.LogoPictureOffset, -1);
    EXPECT_EQ(package.LogoPicture, (*media + "/green.png").toUtf8());
    // All six entries survive, including those that point outside the archive.
    ASSERT_EQ(package.MediaItems.Count(), 6);

    const QString archive = folder + "/out/Pack.mda";
    // Reads the whole archive again on each call and cuts out one stored file, so each comparison
    // checks the bytes exactly as they were written.
    auto stored = [&](std::int32_t offset, std::int32_t size) {
        return testfiles::ReadFile(archive).mid(offset, size);
    };
    EXPECT_EQ(stored(package.BackgroundPictureOffset, package.BackgroundPictureSize),
              testfiles::ReadFile(*media + "/green.png"));
    // A stored background keeps only its bare file name, without the fixture folder.
    EXPECT_EQ(package.BackgroundPicture, "green.png");

    const auto& items = package.MediaItems.Records();
    EXPECT_EQ(items[0].Kind, ItemKindPicture);
    EXPECT_EQ(items[0].FileName, "photo.jpg");
    EXPECT_EQ(items[0].FileType, ".jpg");
    // The 64x48 comes from the -size given to convert when photo.jpg was made.
    EXPECT_EQ(QSize(items[0].Width, items[0].Height), QSize(64, 48));
    EXPECT_EQ(stored(items[0].Offset, items[0].Size), testfiles::ReadFile(*media + "/photo.jpg"));
    EXPECT_EQ(package.PreviewOffset, items[0].Offset);  // one copy serves both
    EXPECT_EQ(items[1].Kind, ItemKindFlash);
    // The 160x120 comes from the testsrc size in the ffmpeg command for anim.swf.
    EXPECT_EQ(QSize(items[1].Width, items[1].Height), QSize(160, 120));
    EXPECT_EQ(stored(items[1].Offset, items[1].Size), testfiles::ReadFile(*media + "/anim.swf"));
    EXPECT_EQ(items[2].Kind, ItemKindMovie);
    // External items are referenced, not stored, so the offset holds the OffsetExternalFile marker
    // instead of a place in the archive.
    EXPECT_EQ(items[2].Offset, OffsetExternalFile);
    EXPECT_EQ(items[2].Width, 96);
    EXPECT_EQ(QSize(items[3].Width, items[3].Height), QSize(40, 30));  // measured by our own PSD decoder
    EXPECT_EQ(items[4].Kind, ItemKindReal);
    // The ProgramFile entry extra.rm comes out as an ItemKindReal item marked with
    // OffsetProgramFolder.
    EXPECT_EQ(items[4].Offset, OffsetProgramFolder);
    EXPECT_EQ(items[5].Offset, OffsetWebAddress);
    EXPECT_EQ(items[5].Kind, ItemKindPicture);
    const TItemRecord& song = package.MusicItems.Records()[0];
    EXPECT_EQ(song.Kind, 5);
    EXPECT_EQ(stored(song.Offset, song.Size), testfiles::ReadFile(*media + "/song.mp3"));

    // The stored media come out of the archive intact.
    QBuffer picture;
    ASSERT_TRUE(TScreenSaverFile::ExtractToStream(archive, picture, items[0].Offset, items[0].Size));
    // Extracting through TScreenSaverFile and decoding with QImage gives back 64x48, so the offset
    // and size cover the whole file.
    EXPECT_EQ(QImage::fromData(picture.data()).size(), QSize(64, 48));
}

TEST_F(SspackBuild, RefusesBadManifestsAndWritesNothing)
{
    // Each case pairs a manifest with part of the expected error text. json is null where the loop
    // below builds a text too long to write here.
    struct {
        const char* name;
        const char* json;
        const char* message;
    } cases[] = {
        {"NotJson", "{ nope", "not a JSON object"},
        {"UnknownKey", R"({"Titel": "x"})", "unknown key \"Titel\""},
        {"LongTitle", nullptr, "Title: is 300 bytes long; at most 255 can be stored"},
        {"NotInTheCodePage", R"({"Title": "\u65e5\u672c"})", "Title: holds a character that Windows-1252 cannot store"},
        {"ByteOutOfRange", R"({"CaptionLocation": 300})", "CaptionLocation: 300 is outside 0 to 255"},
        {"NotABool", R"({"MusicMute": 1})", "MusicMute: must be true or false"},
        {"Fraction", R"({"ImageInterval": 1.5})", "ImageInterval: must be a whole number"},
        {"TooManyTransitions", nullptr, "Transitions: must be a list of at most 256 numbers"},
        {"StoredGif", R"({"MediaItems": [{"File": "$MEDIA/green.gif"}]})", "a picture stored in the archive must be a JPEG picture"},
        {"StoredPngPreview", R"({"PreviewFile": {"File": "$MEDIA/green.png"}})", "a stored preview must be a JPEG picture"},
        {"MissingFile", R"({"MediaItems": [{"File": "$MEDIA/none.jpg"}]})", "none.jpg is not a readable file"},
        {"DamagedStoredJpeg", R"({"MediaItems": [{"File": "$MEDIA/cut.jpg"}]})", "cut.jpg: "},
        {"PngIsNoMediaKind", R"({"MediaItems": [{"File": "$MEDIA/green.png"}]})", "green.png is not a picture"},
        {"SongAsMedia", R"({"MediaItems": [{"File": "$MEDIA/song.mp3"}]})", "is not a picture, Flash movie, movie or Real media file"},
        {"TwoSources", R"({"MediaItems": [{"File": "$MEDIA/photo.jpg", "Address": "http://x/y.jpg"}]})", "needs exactly one of"},
        {"ProgramFileWithFolder", R"({"MediaItems": [{"ProgramFile": "../x.swf"}]})", "must be a bare file name"},
        {"NotHttp", R"({"MediaItems": [{"Address": "file:///etc/passwd.jpg"}]})", "must be an http:// address"},
        {"BadName", R"({"Name": "../escape"})", "Name: must be a plain file name"},
    };
    // Every case gets a fresh folder from Manifest, so output from an earlier case cannot hide a
    // later case's output.
    for (const auto& c : cases) {
        QString json = c.json ? QString::fromUtf8(c.json) : QString();
        // Compares the names by content; comparing the const char* values would compare pointers.
        if (QByteArray(c.name) == "LongTitle")
            json = QStringLiteral(R"({"Title": "%1"})").arg(QString(300, 'x'));
        if (QByteArray(c.name) == "TooManyTransitions") {
            QStringList numbers;
            // Writes 0 to 256, which is 257 numbers, one over the limit.
            for (int i = 0; i < 257; ++i)
                numbers << QString::number(i);
            json = QStringLiteral(R"({"Transitions": [%1]})").arg(numbers.join(','));
        }
        const QString manifest = Manifest(json);
        const ProcessResult result = RunSspack({"build", manifest, folder + "/out"});
        // Refusals exit with 1, while usage errors use 2.
        EXPECT_EQ(result.exitCode, 1) << c.name;
        // This is a substring match, so DamagedStoredJpeg pins only the file name prefix of its
        // message.
        EXPECT_TRUE(result.err.contains(c.message)) << c.name << ": " << result.err.constData();
        // A refused build must leave out with no entries.
        EXPECT_TRUE(QDir(folder + "/out").isEmpty()) << c.name;
    }
}

}  // namespace
