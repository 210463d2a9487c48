#pragma once
// Arithmetic on 32-bit premultiplied pixels, two 8-bit channels at a time.
#include <QRgb>

namespace swf {

// Each 8-bit channel of a premultiplied pixel times a / 255, rounded.
inline QRgb ByteMul(QRgb x, unsigned a)
{
    unsigned t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// `front` over `back`.
inline QRgb Over(QRgb front, QRgb back)
{
    return front + ByteMul(back, 255 - qAlpha(front));
}

}  // namespace swf
