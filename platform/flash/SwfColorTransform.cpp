/*
 * Applies the multiply-then-add channel transform to colours and images, and composes two
 * transforms into one. Channel rounds each result and clamps it into 0..255.
 */
#include "platform/flash/SwfColorTransform.h"

#include <algorithm>
#include <cmath>

namespace swf {
namespace {

int Channel(int value, double multiply, double add)
{
    // Red 200 with multiply 0.5 and add 30 gives 130. Add 100 with multiply 1 would give 300 and
    // clamp to 255.
    return std::clamp(static_cast<int>(std::lround(value * multiply + add)), 0, 255);
}

}  // namespace

bool ColorTransform::IsIdentity() const
{
    return IsAlphaOnly() && alphaMultiply == 1;
}

bool ColorTransform::IsAlphaOnly() const
{
    return redMultiply == 1 && greenMultiply == 1 && blueMultiply == 1 && redAdd == 0 && greenAdd == 0 &&
           blueAdd == 0 && alphaAdd == 0;
}

QColor ColorTransform::Apply(const QColor& color) const
{
    return QColor(Channel(color.red(), redMultiply, redAdd), Channel(color.green(), greenMultiply, greenAdd),
                  Channel(color.blue(), blueMultiply, blueAdd), Channel(color.alpha(), alphaMultiply, alphaAdd));
}

QImage ColorTransform::Apply(const QImage& image) const
{
    // The multipliers act on straight colour, so premultiplied input is unpremultiplied first and
    // premultiplied again at the end.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(Channel(qRed(p), redMultiply, redAdd), Channel(qGreen(p), greenMultiply, greenAdd),
                            Channel(qBlue(p), blueMultiply, blueAdd), Channel(qAlpha(p), alphaMultiply, alphaAdd));
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

ColorTransform ColorTransform::Combine(const ColorTransform& inner) const
{
    ColorTransform out;
    out.redMultiply = inner.redMultiply * redMultiply;
    out.greenMultiply = inner.greenMultiply * greenMultiply;
    out.blueMultiply = inner.blueMultiply * blueMultiply;
    out.alphaMultiply = inner.alphaMultiply * alphaMultiply;
    // Applying inner and then outer gives (v * mi + ai) * mo + ao, hence these products. Inner 0.5
    // and 20 under outer 2 and 10 give multiply 1 and add 50.
    out.redAdd = inner.redAdd * redMultiply + redAdd;
    out.greenAdd = inner.greenAdd * greenMultiply + greenAdd;
    out.blueAdd = inner.blueAdd * blueMultiply + blueAdd;
    out.alphaAdd = inner.alphaAdd * alphaMultiply + alphaAdd;
    return out;
}

}  // namespace swf
