#include "tools/sspack/MediaProbe.h"

#include "platform/flash/SwfHeader.h"
#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/PictureLoader.h"

#include <QFile>
#include <QImageReader>

QSize PictureSize(const QString& path)
{
    // Most formats tell their size in their header; the others (PSD, metafiles) are
    // decoded by the system's own loader, which reports the size the picture declares.
    // Photographs are measured upright, as the loader turns them.
    QImageReader reader(path);
    const QSize declared = reader.size();
    if (!declared.isValid()) {
        return LoadPicture(path).PictureSize;
    }
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? declared.transposed() : declared;
}

QSize SwfFrameSize(const QString& path)
{
    const std::optional<SwfHeaderInfo> header = ReadSwfHeader(path, nullptr);
    return header ? QSize(header->frameWidth, header->frameHeight) : QSize();
}

QString JpegFault(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(3) != QByteArray("\xff\xd8\xff"))
        return QStringLiteral("%1: not a JPEG file").arg(path);
    file.seek(0);
    // A decode at the smallest scale finds damaged data quickly.
    const TPictureResult decoded = DecodeJpeg(file.readAll(), [](QSize) { return QSize(8, 8); }, path);
    return decoded ? QString() : decoded.Error;
}
