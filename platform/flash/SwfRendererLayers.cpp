// The renderer's offscreen path: objects with filters or a blend mode are drawn into an
// image of their own (grown by what the filters add around them), filtered, then laid
// onto the picture beneath.
#include "platform/flash/SwfBlend.h"
#include "platform/flash/SwfFilterRender.h"
#include "platform/flash/SwfLimits.h"
#include "platform/flash/SwfRenderer.h"

namespace swf {

void Renderer::DrawPlaced(QPainter& painter, const DisplayObject& object, const QTransform& world,
                          const ColorTransform& colors, int nesting)
{
    if (!object.visible)
        return;
    if (object.opaqueBackground) {
        painter.setWorldTransform(QTransform());
        painter.fillRect(Bounds(object, world, nesting), colors.Apply(*object.opaqueBackground));
    }
    if (object.filters.empty() && object.blendMode == BlendMode::Normal)
        DrawObject(painter, object, world, colors, nesting);
    else
        DrawLayered(painter, object, world, colors, nesting);
}

void Renderer::DrawLayered(QPainter& painter, const DisplayObject& object, const QTransform& world,
                           const ColorTransform& colors, int nesting)
{
    const QMargins extents = FilterExtents(object.filters, m_filterScale);
    const QRectF bounds = Bounds(object, world, nesting);
    if (bounds.isEmpty())
        return;
    // What lies off the visible area matters only as far as the filters reach into it.
    const QRect area = bounds.toAlignedRect().marginsAdded(extents) & m_visibleArea.marginsAdded(extents);
    if (area.isEmpty())
        return;
    if (std::int64_t(area.width()) * area.height() > kMaxFilterImagePixels) {
        DrawObject(painter, object, world, colors, nesting);
        return;
    }
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        const QRect outerArea = std::exchange(m_visibleArea, QRect(QPoint(0, 0), area.size()));
        const QRectF outerDirectFillArea = std::exchange(m_directFillArea, QRectF(layer.rect()));
        ++m_layerDepth;
        // The colour transform applies to the filtered picture, shadows and glows included.
        DrawObject(layerPainter, object, world * QTransform::fromTranslate(-area.x(), -area.y()), ColorTransform{},
                   nesting);
        --m_layerDepth;
        m_visibleArea = outerArea;
        m_directFillArea = outerDirectFillArea;
    }
    ApplyFilters(layer, object.filters, m_filterScale);
    double opacity = 1;
    if (colors.IsAlphaOnly())
        opacity = std::clamp(colors.alphaMultiply, 0.0, 1.0);
    else
        layer = colors.Apply(layer);
    CompositeLayer(painter, layer, area.topLeft(), object.blendMode, m_layerDepth > 0 ? Backdrop::Layer : Backdrop::Stage,
                   opacity);
}

QRectF Renderer::Bounds(const DisplayObject& object, const QTransform& world, int nesting)
{
    QRectF area;
    if (!object.character)
        return area;
    if (const auto* shape = std::get_if<BuiltShape>(object.character)) {
        area = world.mapRect(shape->bounds);
    } else if (const auto* morph = std::get_if<MorphShape>(object.character)) {
        area = world.mapRect(Morph(object.characterId, *morph, object.ratio).bounds);
    } else if (object.sprite) {
        if (nesting < kMaxSpriteNesting)
            for (const auto& [depth, child] : object.sprite->displayList)
                area |= Bounds(child, child.matrix * world, nesting + 1)
                            .marginsAdded(QMarginsF(FilterExtents(child.filters, m_filterScale)));
    } else {
        area = Outline(object, world, nesting).boundingRect();
    }
    // Antialiasing and hairlines reach a pixel beyond the geometry.
    return area.isEmpty() ? area : area.adjusted(-2, -2, 2, 2);
}

}  // namespace swf
