#pragma once
// The system's one picture loader: every picture the show, the preview, the settings dialog
// and the setup's backdrop display comes through here.
//
//   TPictureResult r = LoadPicture(path);                       // picture at its own size
//   TPictureResult r = LoadPicture(path, [&](QSize picture) {   // decoded straight to a size
//       return FitRect(picture.width(), picture.height(), W, H).ToQRect().size(); });
//   TPictureResult r = DecodeJpeg(archiveBytes, targetFn);      // stored pictures (JPEG)
//   if (!r) { show r.Error; }                                   // "photo.jpg: Premature end of ..."
//
// Every function here returns its failures as values and never throws; no picture is ever
// returned half-decoded. The functions keep no state between calls and may run on worker
// threads; metafiles draw text through Qt's fonts and so need a QGuiApplication.
// See also DecodeJpeg (JpegDecoder.h) and ResamplePicture (Resampler.h).

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

// Decides the size a picture is delivered at, given the size the picture declares. An empty
// or invalid result, or no function at all, means "the picture's own size".
using TTargetSize = std::function<QSize(QSize pictureSize)>;

// A decoded picture, or the reason why there is none.
struct TPictureResult {
    // 32-bit image (QImage::Format_RGB32, or Format_ARGB32_Premultiplied when the picture has
    // transparency) of the target size; null on failure.
    QImage Image;
    // The size the picture itself declares, before any scaling; invalid on failure.
    QSize PictureSize;
    // Empty on success; otherwise the file (or "JPEG data") and the fault, for a message box.
    QString Error;

    explicit operator bool() const { return Error.isEmpty(); }
    static TPictureResult Failure(const QString& error) { return TPictureResult{{}, {}, error}; }
};

// Pictures larger than this in either direction, or in area, are refused before decoding.
inline constexpr int MaxPictureSide = 30000;
inline constexpr qint64 MaxPicturePixels = 500'000'000;

// Loads a picture file with the decoder its extension names (case-insensitive): ".bmp", ".rle",
// ".dib", ".jpg", ".jpeg", ".jpe", ".jfif", ".gif", ".png", ".tif", ".tiff", ".psd", ".wmf",
// ".emf", ".ico". Content of another format than the extension is an error. With a target,
// JPEG is decoded at the smallest DCT scale that covers the target and every format is then
// resampled to exactly the target size. Photographs are turned upright by their camera
// orientation (Exif in JPEG, the orientation field of TIFF): the picture size, the size given
// to the target function and the picture delivered are all upright.
TPictureResult LoadPicture(const QString& path, const TTargetSize& target = {});

// True when LoadPicture has a decoder for the file name's extension.
bool IsLoadablePicture(const QString& path);
