#pragma once
// Video frames into pictures, by a conversion of our own that checks the frame's memory
// first. The backend names a frame's pixel format and hands over its planes; a frame whose
// planes are too small for the format it claims (seen with formats the backend mislabels)
// is refused instead of being read past its end.

#include <QImage>
#include <QList>
#include <QSize>
#include <QVideoFrame>
#include <QVideoFrameFormat>

// One plane of a mapped frame: where it starts, bytes per row, and how many bytes it holds.
struct FramePlane {
    const uchar* data = nullptr;
    qsizetype bytesPerLine = 0;
    qsizetype bytes = 0;
};

// True when these planes hold a whole picture of this format and size. Formats whose
// layout is not known here are never trusted.
bool PlanesFitFormat(QVideoFrameFormat::PixelFormat format, QSize size, const QList<FramePlane>& planes);

// The picture the planes hold, as 32-bit RGB; a null picture when they do not fit the format.
QImage ImageFromPlanes(QVideoFrameFormat::PixelFormat format, QSize size, const QList<FramePlane>& planes);

// The frame as a picture; a null picture when it cannot be mapped or does not fit its format.
QImage FrameToImage(const QVideoFrame& frame);
// True when FrameToImage would give a picture, without converting the frame.
bool FrameIsReadable(const QVideoFrame& frame);
