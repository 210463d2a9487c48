#pragma once
// Comparing pictures in tests.

#include <QImage>

namespace testimages {

// Peak signal-to-noise ratio in dB over the colour channels of two pictures compared
// premultiplied; infinity when they are equal, 0 when their sizes differ or one is null.
double Psnr(const QImage& a, const QImage& b);

}  // namespace testimages
