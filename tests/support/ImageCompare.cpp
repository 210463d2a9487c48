/*
 * Computes the peak signal-to-noise ratio of two pictures: it converts both to premultiplied ARGB,
 * adds up the squared differences of each pixel's three colour bytes, and turns their mean into
 * decibels.
 */
#include "ImageCompare.h"

#include <cmath>
#include <limits>

namespace testimages {

double Psnr(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double squares = 0;
    for (int y = 0; y < pa.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(pa.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(pb.constScanLine(y));
        for (int x = 0; x < pa.width(); ++x) {
            // Shifts 0, 8 and 16 pick the blue, green and red bytes of a QRgb. Alpha at 24 is
            // skipped, but premultiplication has already folded it into these three.
            for (int shift = 0; shift < 24; shift += 8) {
                const double d = int((la[x] >> shift) & 0xff) - int((lb[x] >> shift) & 0xff);
                squares += d * d;
            }
        }
    }
    if (squares == 0)
        return std::numeric_limits<double>::infinity();
    // The mean is over three channels per pixel. For example, with 2x2 pictures and one channel
    // off by 255, squares is 65025 and the mean is 65025/12, giving 10·log10(12) ≈ 10.8 dB.
    const double meanSquare = squares / (3.0 * pa.width() * pa.height());
    return 10 * std::log10(255.0 * 255.0 / meanSquare);
}

}  // namespace testimages
