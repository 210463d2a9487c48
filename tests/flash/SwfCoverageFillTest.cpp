// The coverage rasterizer of solid fills against a reference made independently: each
// pixel's coverage counted on a 16x16 grid of samples of QPainter's aliased fill.
#include "platform/flash/SwfCoverageFill.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QImage Canvas()
{
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(30, 60, 90));
    return image;
}

int LargestDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// `path` filled over Canvas() with each pixel's coverage sampled 256 times.
QImage SupersampledFill(const QPainterPath& path, const QTransform& transform, const QColor& color)
{
    constexpr int kGrid = 16;
    QImage samples(64 * kGrid, 48 * kGrid, QImage::Format_Grayscale8);
    samples.fill(0);
    {
        QPainter painter(&samples);
        painter.setTransform(transform * QTransform::fromScale(kGrid, kGrid));
        painter.fillPath(path, Qt::white);
    }
    QImage out = Canvas();
    const QRgb source = qPremultiply(color.rgba());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            int inside = 0;
            for (int sy = 0; sy < kGrid; ++sy)
                for (int sx = 0; sx < kGrid; ++sx)
                    inside += samples.constScanLine(y * kGrid + sy)[x * kGrid + sx] != 0;
            const double coverage = inside / double(kGrid * kGrid);
            const QRgb d = out.pixel(x, y);
            auto channel = [&](int s, int dv) {
                return static_cast<int>(std::lround(s * coverage + dv * (1 - qAlpha(source) / 255.0 * coverage)));
            };
            out.setPixel(x, y, qRgba(channel(qRed(source), qRed(d)), channel(qGreen(source), qGreen(d)),
                                     channel(qBlue(source), qBlue(d)), channel(qAlpha(source), qAlpha(d))));
        }
    return out;
}

QPainterPath Ring(Qt::FillRule rule)
{
    // Two circles drawn the same way round: a ring when even-odd, a disc when winding.
    QPainterPath path;
    path.setFillRule(rule);
    path.moveTo(42, 24);
    path.arcTo(QRectF(10, 2, 40, 40), 0, 360);
    path.moveTo(38, 24);
    path.arcTo(QRectF(18, 10, 24, 24), 0, 360);
    return path;
}

TEST(CoverageFill, MatchesSupersampledCoverage)
{
    QPainterPath quads;
    quads.moveTo(5.3, 40.7);
    quads.quadTo(30, -10, 58.6, 40.2);
    quads.quadTo(30, 20, 5.3, 40.7);
    // Its first edge ends on the left side of the shape's box, where stepping along it
    // rounds to a hair left of that side.
    QPainterPath sliver;
    sliver.moveTo(2.1875, 2.83333325);
    sliver.lineTo(2, 3);
    sliver.lineTo(30, 20);
    sliver.closeSubpath();
    QPainterPath fractionalRect;
    fractionalRect.addRect(QRectF(3.25, 4.6, 40.3, 21.15));
    const struct {
        const char* name;
        QPainterPath path;
        QTransform transform;
        QColor color;
    } cases[] = {
        {"rectangle at fractional corners", fractionalRect, QTransform(), QColor(250, 200, 10)},
        {"curved lens", quads, QTransform(), QColor(0, 255, 0)},
        {"edge ending on the box's left side", sliver, QTransform(), QColor(200, 0, 100)},
        {"even-odd ring", Ring(Qt::OddEvenFill), QTransform(), QColor(255, 0, 0)},
        {"winding disc", Ring(Qt::WindingFill), QTransform(), QColor(255, 0, 0)},
        {"translucent, rotated and scaled", fractionalRect,
         QTransform().translate(32, 2).rotate(30).scale(0.8, 1.2), QColor(0, 0, 255, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = SupersampledFill(c.path, c.transform, c.color);
        // Twice with one filler: its buffer must be left clean for the next fill.
        for (int pass = 0; pass < 2; ++pass) {
            QImage filled = Canvas();
            swf::CoverageFill fill;
            ASSERT_TRUE(fill.Fill(filled, QRectF(filled.rect()), c.path, c.transform, qPremultiply(c.color.rgba())));
            // A 16x16 grid counts coverage in steps of 1/256; curves are flattened to a
            // twentieth of a pixel (QPainter's own antialiased fill of these curves is
            // up to 29 levels off the reference).
            EXPECT_LE(LargestDifference(filled, expected), 12) << "pass " << pass;
        }
    }
}

TEST(CoverageFill, RefusesWhatItCannotDrawAndLeavesTheImageAlone)
{
    QPainterPath rect;
    rect.addRect(QRectF(10, 10, 20, 20));
    const QImage untouched = Canvas();
    const struct {
        const char* name;
        QRectF area;
        QTransform transform;
        QImage::Format format;
    } cases[] = {
        {"reaches outside the clip", QRectF(0, 0, 25, 48), QTransform(), QImage::Format_ARGB32_Premultiplied},
        {"reaches outside the image", QRectF(0, 0, 64, 48), QTransform::fromTranslate(50, 0),
         QImage::Format_ARGB32_Premultiplied},
        {"perspective", QRectF(0, 0, 64, 48), QTransform(1, 0, 0.001, 0, 1, 0, 0, 0, 1),
         QImage::Format_ARGB32_Premultiplied},
        {"unpremultiplied image", QRectF(0, 0, 64, 48), QTransform(), QImage::Format_ARGB32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = untouched.convertToFormat(c.format);
        swf::CoverageFill fill;
        EXPECT_FALSE(fill.Fill(image, c.area, rect, c.transform, qRgb(255, 255, 255)));
        EXPECT_EQ(image, untouched.convertToFormat(c.format));
    }
}

}  // namespace
