#pragma once
// Pictures for the transition tests: every pixel differs from its neighbours and from the
// same pixel of a picture with another seed, so any misplaced, misscaled or mixed-up pixel
// changes a frame.

#include <QImage>
#include <cstdint>

namespace picshowtest {

inline QImage NoisePicture(QSize size, uint32_t seed)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            uint32_t h = (static_cast<uint32_t>(x) * 0x9e3779b1u) ^ (static_cast<uint32_t>(y) * 0x85ebca77u) ^
                         (seed * 0xc2b2ae3du);
            h ^= h >> 15;
            h *= 0x2c1b3c6du;
            h ^= h >> 12;
            row[x] = 0xff000000u | (h & 0xffffffu);
        }
    }
    return image;
}

}  // namespace picshowtest
