#pragma once
// A colour transform: each channel is multiplied, then offset (offsets in 0..255 units),
// the way PlaceObject gives it. Transforms of nested objects combine child first.
#include <QColor>
#include <QImage>

namespace swf {

struct ColorTransform {
    double redMultiply = 1, greenMultiply = 1, blueMultiply = 1, alphaMultiply = 1;
    double redAdd = 0, greenAdd = 0, blueAdd = 0, alphaAdd = 0;

    bool IsIdentity() const;
    // True when only the alpha multiplier differs from identity (drawn with opacity).
    bool IsAlphaOnly() const;
    QColor Apply(const QColor& color) const;
    // A copy of a premultiplied image with this transform applied to every pixel.
    QImage Apply(const QImage& image) const;
    // The transform that applies `inner` first, then this one.
    ColorTransform Combine(const ColorTransform& inner) const;
};

}  // namespace swf
