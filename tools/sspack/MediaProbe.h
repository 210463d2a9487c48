#pragma once
// What the authoring tool learns from a media file itself.

#include <QSize>
#include <QString>

// The picture's size from its header, or an invalid size when it cannot be read.
QSize PictureSize(const QString& path);

// The frame size of a Flash movie (uncompressed, zlib or LZMA), in pixels; an invalid
// size when the file is not a readable SWF.
QSize SwfFrameSize(const QString& path);

// True when the file starts like a JPEG stream (stored pictures are decoded as JPEG).
bool IsJpegFile(const QString& path);
