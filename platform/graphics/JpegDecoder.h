#pragma once
// JPEG decoding through libjpeg-turbo, straight from memory.

#include "platform/graphics/PictureLoader.h"

// Decodes JPEG bytes: baseline, progressive and arithmetic-coded, grayscale, YCbCr, RGB,
// CMYK and YCCK (Adobe's inverted CMYK included), with restart markers. The ICC profile is
// ignored. With a target smaller than the picture the data is decoded at the smallest scale
// M/8 that still covers the target and then resampled to exactly the target size, so large
// photographs are never expanded in full. Corrupt or truncated data gives libjpeg's own message;
// `name` starts that message (a file name, or "JPEG data" for bytes from the media archive).
TPictureResult DecodeJpeg(QByteArrayView bytes, const TTargetSize& target = {},
                          const QString& name = QStringLiteral("JPEG data"));

// The scale numerator M (of M/8, 1 to 8) that libjpeg should decode a picture of `picture`
// size at so that the result still covers `target` in both directions.
int JpegScaleNumerator(QSize picture, QSize target);
