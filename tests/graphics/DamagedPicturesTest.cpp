// Damaged, mislabelled, empty and oversized pictures: each must give an error that names the
// file and the fault, and no picture.

#include "PictureCompare.h"
#include "PsdPlaceholder.h"
#include "TestFiles.h"
#include "platform/graphics/PictureLoader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

using namespace picturecompare;

namespace {

// One file the loader must refuse: Bytes go under FileName in a fresh temporary folder. An empty
// Fault only requires that some fault text follows the name.
struct TDamagedCase {
    std::string Name;
    QString FileName;    // name the damaged bytes are stored under
    QByteArray Bytes;
    QString Fault;       // expected part of the message after "<file name>: "
};

// Lets gtest print a case by its name rather than by its bytes.
std::ostream& operator<<(std::ostream& out, const TDamagedCase& c) { return out << c.Name; }

QByteArray FixtureBytes(const QString& name)
{
    const QByteArray bytes = testfiles::ReadFile(Fixture(name));
    // Without this check, a missing fixture would become an empty file, which the cases with no
    // Fault text would still pass as refused.
    EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
    return bytes;
}

std::string CaseName(QString text)
{
    // gtest allows only letters, digits and underscores in parameter names, so "bmp24.bmp cut at
    // 20" becomes bmp24_bmp_cut_at_20.
    for (QChar& ch : text) {
        if (!ch.isLetterOrNumber()) ch = '_';
    }
    return text.toStdString();
}

// Each fixture cut at several points: inside the header, in the middle and near the end of
// its data.
std::vector<TDamagedCase> TruncatedCases()
{
    const char* files[] = {"bmp24.bmp", "bmp8.dib", "rle8.rle", "still.gif", "alpha.png", "lzw.tif",
                           "deep.tif", "deep12.tif", "planar12.tif", "alpha12.tif", "tiled12.tif", "icon.ico", "rgb.psd", "rgb-rle.psd", "cmyk.psd", "baseline.jpg",
                           "progressive.jpeg", "cmyk.jpg", "restart.jpg", "drawing.wmf", "drawing.emf"};
    std::vector<TDamagedCase> cases;
    for (const char* file : files) {
        const QByteArray bytes = FixtureBytes(file);
        const QString suffix = QFileInfo(file).suffix();
        // A 1000-byte fixture is cut at 20, 500 and 900 bytes.
        for (qsizetype cut : {qsizetype(20), bytes.size() / 2, bytes.size() * 9 / 10}) {
            // The cut in the name tells the three files apart, and the kept extension makes the
            // loader pick the fixture's own decoder.
            const QString name = QStringLiteral("cut%1.").arg(cut) + suffix;
            cases.push_back({CaseName(QString(file) + " cut at " + QString::number(cut)), name,
                             bytes.left(cut), QString()});
        }
    }
    return cases;
}

// A file whose content is another format than its extension names.
std::vector<TDamagedCase> MislabelledCases()
{
    // baseline.jpg appears twice, and the extension in the case name keeps the two names unique.
    const std::pair<const char*, const char*> pairs[] = {
        {"baseline.jpg", "png"}, {"alpha.png", "jpg"},   {"bmp24.bmp", "psd"}, {"rgb.psd", "gif"},
        {"still.gif", "tif"},    {"lzw.tif", "bmp"},     {"icon.ico", "jpeg"}, {"drawing.emf", "wmf"},
        {"drawing.wmf", "emf"},  {"baseline.jpg", "ico"},
    };
    std::vector<TDamagedCase> cases;
    for (const auto& [file, extension] : pairs) {
        cases.push_back({CaseName(QString(file) + " as " + extension), QStringLiteral("mislabelled.") + extension,
                         FixtureBytes(file), QString()});
    }
    return cases;
}

QByteArray Patched(QByteArray bytes, qsizetype at, const QByteArray& with)
{
    // Overwrites with.size() bytes from at, so the length is unchanged. The bytes are taken by
    // value, so the caller's copy is untouched.
    bytes.replace(at, with.size(), with);
    return bytes;
}

QByteArray BigEndian16(quint16 v) { QByteArray b(2, 0); qToBigEndian(v, b.data()); return b; }
QByteArray BigEndian32(quint32 v) { QByteArray b(4, 0); qToBigEndian(v, b.data()); return b; }
QByteArray LittleEndian16(quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; }
QByteArray LittleEndian32(quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; }

// Bitwise CRC-32 as PNG chunks use it: start from all ones, shift each bit out folding in the
// reflected polynomial, and invert at the end.
quint32 Crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // 0u - 1 is all ones and 0u - 0 is zero, so the polynomial is applied only when the
            // shifted-out bit was 1.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// The baseline JPEG's frame header claims width x height.
QByteArray JpegClaiming(quint16 width, quint16 height)
{
    const QByteArray bytes = FixtureBytes("baseline.jpg");
    // Baseline start-of-frame marker, followed by a two-byte length and a one-byte precision, so
    // height sits at +5 and width at +7.
    const qsizetype frame = bytes.indexOf("\xff\xc0");
    EXPECT_GT(frame, 0);
    return Patched(Patched(bytes, frame + 5, BigEndian16(height)), frame + 7, BigEndian16(width));
}

// The PNG's header chunk claims width x height, with its checksum made right again.
QByteArray PngClaiming(quint32 width, quint32 height)
{
    // The 8-byte signature, 4-byte chunk length and 4-byte type put the header's width at 16 and
    // height at 20.
    QByteArray bytes = Patched(Patched(FixtureBytes("alpha.png"), 16, BigEndian32(width)), 20, BigEndian32(height));
    // The checksum covers the type and the 13 data bytes, offsets 12 to 28, and is stored right
    // after them at 29.
    return Patched(bytes, 29, BigEndian32(Crc32(bytes.mid(12, 17))));
}

// Small files whose headers declare enormous pictures.
std::vector<TDamagedCase> OversizedCases()
{
    const QString tooLarge = QStringLiteral("too large");
    // 54 bytes and no pixels: a 14-byte file header pointing at offset 54, then a 40-byte info
    // header for 24 bits at 100000 x 100000.
    QByteArray bmp = "BM" + LittleEndian32(54) + LittleEndian32(0) + LittleEndian32(54) + LittleEndian32(40)
                     + LittleEndian32(100000) + LittleEndian32(100000) + LittleEndian16(1) + LittleEndian16(24)
                     + QByteArray(24, 0);
    // Channel count at 12, height at 14 and width at 18, after the 4-byte signature, 2-byte
    // version and 6 reserved bytes.
    const QByteArray psd = FixtureBytes("rgb.psd");
    // The JPEG and PSD pairs bracket the size limit: the larger claim is refused from the header,
    // the smaller passes and fails for want of data. The GIF patch sets the screen size after the
    // 6-byte signature to 65535 each way. The EMF patch sets the frame's right edge, in hundredths
    // of a millimetre, to 1000000, that is 10 metres.
    return {
        {"jpeg_60000x60000", "huge.jpg", JpegClaiming(60000, 60000), tooLarge},
        // Within the limit, but the data of so large a picture is not there.
        {"jpeg_20000x20000", "huge.jpg", JpegClaiming(20000, 20000), QStringLiteral("premature end")},
        {"png_100000x100000", "huge.png", PngClaiming(100000, 100000), QString()},
        {"bmp_100000x100000", "huge.bmp", bmp, tooLarge},
        {"gif_screen_65535x65535", "huge.gif", Patched(FixtureBytes("still.gif"), 6, QByteArray(4, '\xff')), tooLarge},
        {"psd_30000x30000", "huge.psd", Patched(Patched(psd, 14, BigEndian32(30000)), 18, BigEndian32(30000)), tooLarge},
        {"psd_20000x20000", "huge.psd", Patched(Patched(psd, 14, BigEndian32(20000)), 18, BigEndian32(20000)),
         QStringLiteral("truncated")},
        {"psd_60_channels", "channels.psd", Patched(psd, 12, BigEndian16(60)), QStringLiteral("channel count")},
        // Valid, but beyond both TIFF readers: the refusal names the reason.
        {"tiff_lab_12_bit", "lab.tif", FixtureBytes("lab12.tif"),
         QStringLiteral("photometric interpretation 8 with 12-bit samples is not supported")},
        {"emf_frame_of_10_metres", "huge.emf",
         Patched(FixtureBytes("drawing.emf"), 32, LittleEndian32(1000000)), tooLarge},
    };
}

// A layered document saved without a merged image, its layer records damaged.
std::vector<TDamagedCase> LayerCases()
{
    const QByteArray psd = WithPlaceholderMergedImage(FixtureBytes("layers.psd"));
    // Offset of the two-byte layer count; the first layer record follows it.
    const qsizetype count = PsdLayerCountOffset(psd);
    const qsizetype firstChannel = count + 2 + 16 + 2;  // after the count, the bounds and the channel count
    // The first layer's channel count, needed to find where its channel table ends.
    const int channels = qFromBigEndian<quint16>(psd.constData() + count + 2 + 16);
    // Each channel entry is a 2-byte id and a 4-byte length, so with 4 channels the blend
    // signature lies 24 bytes past firstChannel.
    const qsizetype signature = firstChannel + 6 * channels;
    // firstChannel + 2 is the first channel's length. signature + 12 skips the signature, the
    // blend key and four single bytes to reach the extra data length.
    return {
        {"psd_layer_count_9000", "layers.psd", Patched(psd, count, BigEndian16(9000)), QStringLiteral("layer count")},
        {"psd_layer_channel_longer_than_file", "layers.psd", Patched(psd, firstChannel + 2, BigEndian32(0x7fffffff)),
         QStringLiteral("layer data is truncated")},
        {"psd_layer_blend_signature", "layers.psd", Patched(psd, signature, "XXXX"),
         QStringLiteral("layer record 0 is damaged")},
        {"psd_layer_extra_data_too_long", "layers.psd", Patched(psd, signature + 12, BigEndian32(0x7fffffff)),
         QStringLiteral("layer record 0 is truncated")},
    };
}

std::vector<TDamagedCase> EmptyCases()
{
    // One empty file per extension, the aliases rle, dib, jpeg and tiff included, each expecting
    // the same fault.
    std::vector<TDamagedCase> cases;
    for (const char* extension : {"bmp", "rle", "dib", "jpg", "jpeg", "gif", "png", "tif", "tiff", "psd", "wmf",
                                  "emf", "ico"}) {
        cases.push_back({std::string("empty_") + extension, QStringLiteral("empty.") + extension, QByteArray(),
                         QStringLiteral("file is empty")});
    }
    return cases;
}

class DamagedPicturesTest : public testing::TestWithParam<TDamagedCase> {};

TEST_P(DamagedPicturesTest, IsRefusedWithAMessageNamingFileAndFault)
{
    const TDamagedCase& c = GetParam();
    const QString path = testfiles::MakeTempFolder() + "/" + c.FileName;
    testfiles::WriteFile(path, c.Bytes);
    // The requested size ignores the picture, so the refusal has to come from the damaged bytes.
    const TPictureResult result = LoadPicture(path, [](QSize) { return QSize(64, 48); });
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.Image.isNull());
    EXPECT_TRUE(result.Error.startsWith(c.FileName + ": ")) << result.Error.toStdString();
    // The name and ": " take FileName.size() + 2 characters, so this asks for at least three
    // characters of fault.
    EXPECT_GT(result.Error.size(), c.FileName.size() + 4) << "a fault must follow the name";
    if (!c.Fault.isEmpty()) {
        EXPECT_TRUE(result.Error.contains(c.Fault, Qt::CaseInsensitive)) << result.Error.toStdString();
    }
}

// Five sets share one test. gtest prefixes each case name with its set, so names need only be
// unique within a set.
INSTANTIATE_TEST_SUITE_P(Truncated, DamagedPicturesTest, testing::ValuesIn(TruncatedCases()),
                         [](const auto& info) { return info.param.Name; });
INSTANTIATE_TEST_SUITE_P(Mislabelled, DamagedPicturesTest, testing::ValuesIn(MislabelledCases()),
                         [](const auto& info) { return info.param.Name; });
INSTANTIATE_TEST_SUITE_P(Oversized, DamagedPicturesTest, testing::ValuesIn(OversizedCases()),
                         [](const auto& info) { return info.param.Name; });
INSTANTIATE_TEST_SUITE_P(Layers, DamagedPicturesTest, testing::ValuesIn(LayerCases()),
                         [](const auto& info) { return info.param.Name; });
INSTANTIATE_TEST_SUITE_P(Empty, DamagedPicturesTest, testing::ValuesIn(EmptyCases()),
                         [](const auto& info) { return info.param.Name; });

TEST(DamagedPictures, ATargetBeyondTheLimitsIsAnError)
{
    for (const char* file : {"baseline.jpg", "rgb.psd"}) {
        // Both a JPEG and a PSD must give this exact message for the target, whatever the picture
        // itself holds.
        const TPictureResult result = LoadPicture(Fixture(file), [](QSize) { return QSize(40000, 40000); });
        EXPECT_FALSE(result);
        EXPECT_EQ(result.Error, QString(file) + ": cannot scale to 40000x40000");
    }
}

TEST(DamagedPictures, MissingFileFolderAndUnknownExtensionAreErrors)
{
    const QString folder = testfiles::MakeTempFolder();
    const TPictureResult missing = LoadPicture(folder + "/absent.jpg");
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.Error.startsWith("absent.jpg: ")) << missing.Error.toStdString();

    QDir(folder).mkdir("album.jpg");
    const TPictureResult folderResult = LoadPicture(folder + "/album.jpg");
    EXPECT_FALSE(folderResult);
    EXPECT_EQ(folderResult.Error, "album.jpg: is a folder, not a picture file");

    // Valid JPEG bytes under .txt are refused, so the type comes from the extension, not from the
    // content.
    testfiles::WriteFile(folder + "/notes.txt", FixtureBytes("baseline.jpg"));
    const TPictureResult unknown = LoadPicture(folder + "/notes.txt");
    EXPECT_FALSE(unknown);
    EXPECT_EQ(unknown.Error, "notes.txt: unknown picture type");
}

}  // namespace
