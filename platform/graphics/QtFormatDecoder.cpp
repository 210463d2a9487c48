/*
 * Decodes bytes with one named Qt image format and turns each failure into a message that starts
 * with the picture's name. The bytes are wrapped in a read-only buffer without being copied, and
 * the reader is held to that format. The declared size is checked against the loader's limits, BMP
 * and GIF data get a structural walk, and only then is the image decoded and converted to a 32-bit
 * format. FaultOf words the reader's error, and LargestImageOf picks an icon's frame.
 */
#include "platform/graphics/QtFormatDecoder.h"

#include "platform/graphics/StructureCheck.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// Used only after read() gave a null image; "png" with an unsupported format gives "not a PNG
// picture".
QString FaultOf(const QImageReader& reader, const QByteArray& format)
{
    const QString formatName = QString::fromLatin1(format).toUpper();
    switch (reader.error()) {
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("not a %1 picture").arg(formatName);
    case QImageReader::InvalidDataError:
        return QStringLiteral("%1 data is damaged or truncated (%2)").arg(formatName, reader.errorString());
    default:
        return reader.errorString();
    }
}

// An icon holds several images; the largest one is the picture.
int LargestImageOf(QImageReader& reader)
{
    int best = 0;
    // Starting below zero makes image 0 the pick even when every size reads 0x0; the strict
    // comparison keeps the earlier image on a tie.
    qint64 bestArea = -1;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i)) {
            break;
        }
        const QSize size = reader.size();
        if (qint64(size.width()) * size.height() > bestArea) {
            bestArea = qint64(size.width()) * size.height();
            best = i;
        }
    }
    return best;
}

}  // namespace

TPictureResult DecodeWithQt(QByteArrayView bytes, const QByteArray& format, const QString& name)
{
    const auto failure = [&](const QString& fault) {
        return TPictureResult::Failure(name + QStringLiteral(": ") + fault);
    };
    // Room for the largest picture the loader accepts, in 16-bit channels.
    QImageReader::setAllocationLimit(int(MaxPicturePixels * 8 / (1024 * 1024)));
    // fromRawData does not copy, so `bytes` must stay alive until read() returns, which it does
    // here.
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Without these two settings the content could select another reader than `format`.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);  // TIFF photographs stand upright by their orientation field
    if (!reader.canRead()) {
        return failure(QStringLiteral("not a %1 picture").arg(QString::fromLatin1(format).toUpper()));
    }
    // The frame must be chosen before the size is read, so that the limit applies to the image
    // actually decoded.
    if (format == "ico") {
        reader.jumpToImage(LargestImageOf(reader));
    }
    // An invalid size means the reader cannot tell the size in advance; the check is then skipped.
    const QSize declared = reader.size();
    if (declared.isValid() && (declared.width() > MaxPictureSide || declared.height() > MaxPictureSide
                               || qint64(declared.width()) * declared.height() > MaxPicturePixels)) {
        return failure(QStringLiteral("picture of %1x%2 is too large").arg(declared.width()).arg(declared.height()));
    }
    // These walks run before read(), so truncated BMP or GIF data is refused instead of being
    // partly decoded.
    const QString malformed = format == "bmp"   ? CheckBmpStructure(bytes)
                               : format == "gif" ? CheckGifStructure(bytes)
                                                 : QString();
    if (!malformed.isEmpty()) {
        return failure(malformed);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return failure(FaultOf(reader, format));
    }
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return TPictureResult{image, image.size(), {}};
}
