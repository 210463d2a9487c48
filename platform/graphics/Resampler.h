#pragma once
// The picture resampler: a separable linear (tent) filter.

#include <QImage>
#include <QSize>

// Resamples `source` to exactly `size`. Shrinking widens the filter's support with the
// reduction factor (a 10x reduction averages every 10x10 neighbourhood smoothly, no aliasing);
// enlarging is bilinear. Colours are filtered premultiplied, so transparent pixels do not bleed
// their colour. The same size gives an exact copy. Works in 8.14 fixed point, spreads both
// passes over the processor's cores. The result is Format_RGB32 for an opaque source and
// Format_ARGB32_Premultiplied otherwise; a null image for a null source, an empty size, a size
// beyond the picture loader's limits (MaxPictureSide, MaxPicturePixels) or too little memory.
QImage ResamplePicture(const QImage& source, QSize size);
