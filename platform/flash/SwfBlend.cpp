/*
 * Lays an offscreen layer over what the painter has already drawn, using the object's blend mode.
 * CompositeLayer saves the painter, resets its world transform so the layer's origin is in device
 * pixels, and sets the opacity. Modes QPainter knows come from PainterMode, Invert is drawn as a
 * Difference with WhiteOfAlpha, and every other mode goes through Subtract. The painter's state is
 * restored afterwards, so callers keep their transform and composition mode.
 */
#include "platform/flash/SwfBlend.h"

#include <QPainterPath>
#include <algorithm>
#include <optional>

namespace swf {
namespace {

// The modes QPainter composes itself.
std::optional<QPainter::CompositionMode> PainterMode(BlendMode mode)
{
    // Layer maps to plain source-over, like Normal. Alpha keeps the backdrop only where the layer
    // has alpha (DestinationIn), and Erase removes it there (DestinationOut). Unlisted modes
    // return nullopt so that CompositeLayer handles them itself.
    switch (mode) {
    case BlendMode::Normal:
    case BlendMode::Layer:
        return QPainter::CompositionMode_SourceOver;
    case BlendMode::Multiply:
        return QPainter::CompositionMode_Multiply;
    case BlendMode::Screen:
        return QPainter::CompositionMode_Screen;
    case BlendMode::Lighten:
        return QPainter::CompositionMode_Lighten;
    case BlendMode::Darken:
        return QPainter::CompositionMode_Darken;
    case BlendMode::Difference:
        return QPainter::CompositionMode_Difference;
    case BlendMode::Add:
        return QPainter::CompositionMode_Plus;
    case BlendMode::Overlay:
        return QPainter::CompositionMode_Overlay;
    case BlendMode::HardLight:
        return QPainter::CompositionMode_HardLight;
    case BlendMode::Alpha:
        return QPainter::CompositionMode_DestinationIn;
    case BlendMode::Erase:
        return QPainter::CompositionMode_DestinationOut;
    default:
        return std::nullopt;
    }
}

// Invert turns the backdrop to its complement where the object is, in proportion to the
// object's alpha: a difference with white of the object's alpha.
QImage WhiteOfAlpha(const QImage& layer)
{
    // Each pixel is white premultiplied by the layer's alpha, so r = g = b = a stays a valid
    // premultiplied value; a half-transparent pixel becomes (128, 128, 128, 128).
    QImage white(layer.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < layer.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(white.scanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            const int a = qAlpha(in[x]);
            out[x] = qRgba(a, a, a, a);
        }
    }
    return white;
}

// Subtract takes the object's colours from the backdrop's, down to 0, keeping the
// backdrop's alpha. Painted directly into image devices (the painter's clip cut into the
// layer first); other devices hold an opaque backdrop, where it equals
// not(not(backdrop) + object).
void Subtract(QPainter& painter, QImage layer, QPoint origin)
{
    const QRect area(origin, layer.size());
    QPaintDevice* device = painter.device();
    auto* target = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    if (!target || (target->format() != QImage::Format_ARGB32_Premultiplied && target->format() != QImage::Format_RGB32)) {
        // The three passes invert, add, then invert again. Backdrop 200 and object 50 give 255 -
        // 200 = 55, then 105, then 150, which is 200 - 50. An object of 250 saturates at 255 and
        // ends at 0, the same floor as the pixel loop.
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(area, Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.drawImage(origin, layer);
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(area, Qt::white);
        return;
    }
    // The pixel loop below bypasses the painter, so it would ignore the clip. The clip is drawn
    // into a mask in layer coordinates (the world transform is identity here) and cut into the
    // layer, which leaves nothing to subtract outside it.
    if (painter.hasClipping()) {
        QImage mask(layer.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.translate(-origin);
        maskPainter.fillPath(painter.clipPath(), Qt::black);
        maskPainter.end();
        QPainter cut(&layer);
        cut.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        cut.drawImage(0, 0, mask);
    }
    // Only the part of the layer that lies over the target is touched, so rows and columns stay
    // inside both images.
    const QRect inside = area & target->rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(target->scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(layer.constScanLine(y - origin.y()));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb d = out[x], s = in[x - origin.x()];
            // Lowering the colour channels while keeping the backdrop's alpha keeps every channel
            // at or below alpha, so premultiplied pixels stay valid.
            out[x] = qRgba(std::max(0, qRed(d) - qRed(s)), std::max(0, qGreen(d) - qGreen(s)),
                           std::max(0, qBlue(d) - qBlue(s)), qAlpha(d));
        }
    }
}

}  // namespace

void CompositeLayer(QPainter& painter, const QImage& layer, QPoint origin, BlendMode mode, Backdrop backdrop,
                    double opacity)
{
    if ((mode == BlendMode::Alpha || mode == BlendMode::Erase) && backdrop == Backdrop::Stage)
        return;
    painter.save();
    painter.setWorldTransform(QTransform());
    painter.setOpacity(opacity);
    if (const auto composition = PainterMode(mode)) {
        painter.setCompositionMode(*composition);
        painter.drawImage(origin, layer);
    } else if (mode == BlendMode::Invert) {
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.drawImage(origin, WhiteOfAlpha(layer));
    } else {
        // The direct subtraction writes pixels without the painter, so the opacity is baked into a
        // copy first: at 0.5, a channel of 200 subtracts about 100.
        QImage faded = layer;
        if (opacity < 1) {
            faded.fill(Qt::transparent);
            QPainter fade(&faded);
            fade.setOpacity(opacity);
            fade.drawImage(0, 0, layer);
        }
        Subtract(painter, std::move(faded), origin);
    }
    painter.restore();
}

}  // namespace swf
