#pragma once
// What the authoring tool learns from a media file itself.

#include <QSize>
#include <QString>

// The size the picture declares, or an invalid size when it cannot be read.
QSize PictureSize(const QString& path);

// The frame size of a Flash movie (uncompressed, zlib or LZMA), in pixels; an invalid
// size when the file is not a readable SWF.
QSize SwfFrameSize(const QString& path);

// Why the file cannot serve as a stored picture (stored pictures are decoded as JPEG):
// empty when it is a JPEG that decodes, else the file and the fault.
QString JpegFault(const QString& path);
