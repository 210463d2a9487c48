// Runs of small solid shapes: vector movies often pile thousands of them on top of each
// other, and drawing them front to back skips what later shapes hide.
#include "platform/flash/SwfRenderer.h"

#include <cmath>

namespace swf {
namespace {

// Shorter runs gain too little to pay for the layer.
constexpr size_t kMinRunShapes = 8;
// Larger shapes are drawn on their own: they hide much but cost a lot to rasterize
// under a layer that must then be as large.
constexpr std::int64_t kMaxRunShapePixels = 256 * 256;

// The shape an object shows when it is a shape filled with solid colours only, no
// lines, drawn as it stands (no mask, filter, blend mode or background).
const BuiltShape* SolidShape(const DisplayObject& object)
{
    const auto* shape = object.character ? std::get_if<BuiltShape>(object.character) : nullptr;
    if (!shape || object.clipDepth > 0 || !object.filters.empty() || object.blendMode != BlendMode::Normal ||
        object.opaqueBackground || shape->hasBitmapFill)
        return nullptr;
    for (const auto& layer : shape->layers) {
        if (!layer.strokes.empty())
            return nullptr;
        for (const auto& fill : layer.fills)
            if (fill.style.kind != FillStyle::Kind::Solid)
                return nullptr;
    }
    return shape;
}

}  // namespace

Renderer::DisplayIterator Renderer::DrawSolidRun(QPainter& painter, DisplayIterator first, DisplayIterator last,
                                                 const QTransform& world, const ColorTransform& colors, int nesting)
{
    // Most entries start no run: they are passed over before the painter is asked anything.
    if (!SolidShape(first->second))
        return first;
    QImage* image = DirectFillTarget(painter);
    if (!image)
        return first;
    painter.setWorldTransform(QTransform());
    const QTransform toDevice = painter.deviceTransform();
    // The whole pixels of the clip: shapes are cut to them.
    const QRect clip =
        QRect(QPoint(int(std::ceil(m_directFillArea.left())), int(std::ceil(m_directFillArea.top()))),
              QPoint(int(std::floor(m_directFillArea.right())) - 1, int(std::floor(m_directFillArea.bottom())) - 1)) &
        image->rect();
    m_runShapes.clear();
    QRect area;
    std::int64_t shapePixels = 0;
    DisplayIterator end = first;
    for (; end != last; ++end) {
        const DisplayObject& object = end->second;
        const BuiltShape* shape = SolidShape(object);
        if (!shape)
            break;
        const QTransform placed = object.matrix * world;
        const QTransform transform = placed * toDevice;
        if (!transform.isAffine())
            break;
        // Cut to the clip before rounding to whole pixels, so that huge boxes stay in range.
        const QRectF box = transform.mapRect(shape->bounds) & QRectF(clip);
        if (box.width() * box.height() > kMaxRunShapePixels)
            break;
        if (!object.visible || box.isEmpty())
            continue;
        const QRect pixels = box.toAlignedRect() & clip;
        m_runShapes.push_back({shape, placed, transform, colors.Combine(object.colorTransform), pixels});
        area |= pixels;
        shapePixels += std::int64_t(pixels.width()) * pixels.height();
    }
    if (end == first)
        return first;
    // Clearing and laying the layer must cost well less than what the shapes draw: on
    // average every pixel of it is drawn twice.
    if (m_runShapes.size() < kMinRunShapes || 2 * std::int64_t(area.width()) * area.height() > shapePixels) {
        DrawOrdinary(painter, first, end, world, colors, nesting);
        return end;
    }
    m_underLayer.Begin(area);
    // Shapes drawn as they stand are kept as images, as the ordinary way keeps them.
    const bool cacheImages = toDevice.isIdentity();
    bool drawn = true;
    for (auto run = m_runShapes.rbegin(); run != m_runShapes.rend() && drawn; ++run) {
        if (m_underLayer.Hides(run->pixels))
            continue;
        if (cacheImages && run->colors.IsIdentity()) {
            QPoint at;
            if (const QImage* cached = CachedShapeImage(*run->shape, run->world, &at)) {
                m_underLayer.BlendImageUnder(*cached, at);
                continue;
            }
        }
        for (auto layer = run->shape->layers.rbegin(); layer != run->shape->layers.rend(); ++layer)
            for (auto fill = layer->fills.rbegin(); fill != layer->fills.rend() && drawn; ++fill)
                drawn = m_coverageFill.FillUnder(m_underLayer, fill->path, run->transform,
                                                 qPremultiply(run->colors.Apply(fill->style.color).rgba()));
    }
    if (drawn)
        m_underLayer.CompositeOnto(*image);
    else
        DrawOrdinary(painter, first, end, world, colors, nesting);  // a fill too large for the layer
    return end;
}

void Renderer::DrawOrdinary(QPainter& painter, DisplayIterator first, DisplayIterator last, const QTransform& world,
                            const ColorTransform& colors, int nesting)
{
    for (DisplayIterator entry = first; entry != last; ++entry)
        DrawPlaced(painter, entry->second, entry->second.matrix * world, colors.Combine(entry->second.colorTransform),
                   nesting);
}

}  // namespace swf
