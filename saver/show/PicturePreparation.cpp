/*
 * Builds one picture frame from a job without touching any widget. ReadPicture chooses the source
 * by Offset. External and program-folder files go through LoadPicture, and archive ranges are
 * decoded as JPEG. An optional target-size function lets the decoder produce the picture at its
 * fitted size. The frame is an RGB32 copy of the background with the picture tiled or placed on
 * it.
 */
#include "saver/show/PicturePreparation.h"

#include "common/Ansi1252.h"
#include "common/UnitGlobe.h"
#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/PictureLoader.h"
#include "saver/package/UnitScreenSaverFile.h"
#include "saver/show/ShowRules.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>

namespace {

TPictureResult ReadPicture(const TPictureJob& job, const TTargetSize& target, QSize screen)
{
    const QString fileName = AnsiToText(job.Item.FileName);
    if (job.Item.Offset == OffsetExternalFile || job.Item.Offset == OffsetProgramFolder) {
        QString path = fileName;
        if (job.Item.Offset == OffsetProgramFolder) {
            // A file of the program folder, by its bare name only.
            path = StoredMediaTarget(job.AppDir, job.Item.FileName);
            if (path.isEmpty())
                return TPictureResult::Failure(fileName + QStringLiteral(": not a file name"));
        }
        // A missing file gives a black image instead of a failure.
        if (!FileExists(path)) {
            // A missing picture shows as black for its display time.
            QImage black(target ? target(screen) : screen, QImage::Format_RGB32);
            // If the fitted size gives a null image, the screen size is tried.
            if (black.isNull())
                black = QImage(screen, QImage::Format_RGB32);
            black.fill(Qt::black);
            return TPictureResult{black, screen, {}};
        }
        return LoadPicture(path, target);
    }
    // Pictures stored in the media archive are JPEG; a Size of 0 means the whole archive.
    QBuffer stream;
    try {
        // A false return means the range is not in the archive; it is reported with the item's
        // name.
        if (!TScreenSaverFile::ExtractToStream(job.MediaFileName, stream, job.Item.Offset, job.Item.Size))
            return TPictureResult::Failure(QStringLiteral("%1: the media archive does not hold this picture").arg(fileName));
    } catch (const EFileError& error) {
        return TPictureResult::Failure(QString::fromLocal8Bit(error.what()));
    }
    return DecodeJpeg(stream.data(), target);
}

}  // namespace

TPreparedPicture PreparePicture(const TPictureJob& job)
{
    // The frame is composed in device pixels: the background's own size.
    const QSize screen = job.Background.size();
    TTargetSize target;
    // Without EnlargeFit the target stays empty, so pictures load at their own size.
    if (job.EnlargeFit)
        target = [screen](QSize picture) {
            // The size FitRect gives for the picture inside the screen, in device pixels.
            return FitRect(picture.width(), picture.height(), screen.width(), screen.height()).ToQRect().size();
        };
    const TPictureResult picture = ReadPicture(job, target, screen);
    if (!picture || picture.Image.isNull())
        return {QImage(), picture.Error.isEmpty() ? QStringLiteral("picture could not be read") : picture.Error};

    QImage frame = job.Background.convertToFormat(QImage::Format_RGB32);
    if (frame.isNull())
        return {QImage(), QStringLiteral("not enough memory for the frame")};
    frame.setDevicePixelRatio(1);
    QPainter painter(&frame);
    const QImage& scaled = picture.Image;
    if (job.Tile) {
        // Copies from the top-left corner cover the whole frame.
        painter.fillRect(frame.rect(), QBrush(scaled));
    } else {
        const QPoint position = PicturePosition(scaled.size(), screen, job.RandomPosition, *QRandomGenerator::global());
        painter.drawImage(position, scaled);
    }
    painter.end();
    frame.setDevicePixelRatio(job.Background.devicePixelRatio());
    return {frame, {}};
}
