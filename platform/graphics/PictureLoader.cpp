/*
 * Matches a file's lower-cased extension against a fixed table to pick a decoder. It then checks
 * the file: not a folder, opens, at most 2^31 bytes, and not empty. After that it reads the whole
 * file into memory and hands the bytes on. JPEG goes straight to DecodeJpeg, which applies the
 * target itself. Every other format decodes at its own size and is afterwards resampled when the
 * target function asks for a different, non-empty size. Each failure is returned as a
 * TPictureResult whose message starts with the file name.
 */
#include "platform/graphics/PictureLoader.h"

#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/MetafileDecoder.h"
#include "platform/graphics/PsdDecoder.h"
#include "platform/graphics/QtFormatDecoder.h"
#include "platform/graphics/Resampler.h"
#include "platform/graphics/TiffDecoder.h"

#include <QFile>
#include <QFileInfo>

namespace {

enum class TDecoder { None, Jpeg, Qt, Tiff, Psd, Wmf, Emf };

struct TExtension {
    const char* Suffix;
    TDecoder Decoder;
    const char* QtFormat;
};

// QtFormat is the format name given to Qt's reader, and it is empty for formats that have a
// decoder of their own. TIFF lists both a decoder and a Qt format because the Qt reader is tried
// first.
constexpr TExtension Extensions[] = {
    {"bmp", TDecoder::Qt, "bmp"},   {"rle", TDecoder::Qt, "bmp"},   {"dib", TDecoder::Qt, "bmp"},
    {"jpg", TDecoder::Jpeg, ""},    {"jpeg", TDecoder::Jpeg, ""},   {"jpe", TDecoder::Jpeg, ""},
    {"jfif", TDecoder::Jpeg, ""},   {"gif", TDecoder::Qt, "gif"},   {"png", TDecoder::Qt, "png"},
    {"tif", TDecoder::Tiff, "tiff"}, {"tiff", TDecoder::Tiff, "tiff"}, {"ico", TDecoder::Qt, "ico"},
    {"psd", TDecoder::Psd, ""},     {"wmf", TDecoder::Wmf, ""},     {"emf", TDecoder::Emf, ""},
};

const TExtension* FindExtension(const QString& path)
{
    // QFileInfo::suffix is the text after the last dot, so "a.tar.JPG" gives "jpg". A name without
    // a dot gives an empty suffix, which matches no entry.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const TExtension& extension : Extensions) {
        if (suffix == QLatin1String(extension.Suffix)) {
            return &extension;
        }
    }
    return nullptr;
}

// Largest file the loader reads into memory.
constexpr qint64 MaxFileBytes = qint64(1) << 31;

}  // namespace

bool IsLoadablePicture(const QString& path)
{
    return FindExtension(path) != nullptr;
}

TPictureResult LoadPicture(const QString& path, const TTargetSize& target)
{
    const QString name = QFileInfo(path).fileName();
    const TExtension* extension = FindExtension(path);
    if (!extension) {
        return TPictureResult::Failure(name + QStringLiteral(": unknown picture type"));
    }
    // The extension check runs first, so a folder named like a picture reaches this point and gets
    // its own message instead of an open or read error.
    if (QFileInfo(path).isDir()) {
        return TPictureResult::Failure(name + QStringLiteral(": is a folder, not a picture file"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return TPictureResult::Failure(name + QStringLiteral(": ") + file.errorString());
    }
    // The size is checked before readAll, so a file over the limit fails without being loaded.
    if (file.size() > MaxFileBytes) {
        return TPictureResult::Failure(name + QStringLiteral(": file is too large"));
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        return TPictureResult::Failure(name + QStringLiteral(": file is empty"));
    }
    if (extension->Decoder == TDecoder::Jpeg) {
        return DecodeJpeg(bytes, target, name);  // scales while decoding
    }
    TPictureResult result;
    switch (extension->Decoder) {
    case TDecoder::Qt: result = DecodeWithQt(bytes, extension->QtFormat, name); break;
    case TDecoder::Tiff:
        // Qt's reader takes the common TIFF pictures; libtiff itself the rest, or names the
        // reason why not.
        result = DecodeWithQt(bytes, extension->QtFormat, name);
        if (!result) {
            result = DecodeTiff(bytes, name);
        }
        break;
    case TDecoder::Psd: result = DecodePsd(bytes, name); break;
    case TDecoder::Wmf: result = DecodeWmf(bytes, name); break;
    case TDecoder::Emf: result = DecodeEmf(bytes, name); break;
    default: break;
    }
    // The target function is asked with the size the decoder reports. An empty answer, or one
    // equal to the decoded size, keeps the image exactly as decoded.
    if (result && target) {
        const QSize size = target(result.PictureSize);
        if (!size.isEmpty() && size != result.Image.size()) {
            result.Image = ResamplePicture(result.Image, size);
            // A null result from the resampler is turned into a failure, so the unscaled picture
            // is not handed back in its place.
            if (result.Image.isNull()) {
                return TPictureResult::Failure(name + QStringLiteral(": cannot scale to %1x%2").arg(size.width()).arg(size.height()));
            }
        }
    }
    return result;
}
