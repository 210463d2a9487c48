#pragma once
// Decoding through Qt's image readers (BMP, GIF, PNG, TIFF, ICO).

#include "platform/graphics/PictureLoader.h"

// Decodes `bytes` as exactly the Qt image format `format` ("bmp", "gif", "png", "tiff", "ico"),
// never guessing another format from the content. The first frame of an animation or the
// largest image of an icon is taken. Truncated data is an error, not a partly grey picture.
TPictureResult DecodeWithQt(QByteArrayView bytes, const QByteArray& format, const QString& name);
