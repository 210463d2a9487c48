/*
 * Draws a player's current state into a QPainter target. Render maps the stage to the target, sets
 * painter-wide state and walks the main timeline; DrawTimeline goes through each display list by
 * depth and turns clip-depth objects into device-space clip paths for the depths they cover;
 * DrawObject picks the drawing routine for each kind of character. Shapes are drawn from a
 * per-transform image cache when they can be, otherwise path by path, and solid fills may be
 * written straight into the target image. The morph and shape-image caches hold pointers into the
 * current movie, so they are emptied whenever the movie changes.
 */
#include "platform/flash/SwfRenderer.h"

#include "platform/flash/SwfLimits.h"
#include "platform/flash/SwfMorphReader.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QTextOption>
#include <cmath>

namespace swf {
namespace {

// The gradient square of SWF runs from -16384 to 16384 twips before its matrix.
constexpr double kGradientHalf = 16384;
// When the morph cache reaches this many entries, ClearCaches empties every cache, the shape
// images included.
constexpr size_t kMorphCacheEntries = 256;
// Shapes up to this many device pixels are drawn through the image cache, which holds
// up to this many bytes.
constexpr double kMaxCachedShapePixels = 256 * 256;
// Byte and entry caps of the shape image cache; going past either empties the whole cache.
constexpr std::int64_t kMaxShapeImageBytes = 64 * 1024 * 1024;
constexpr size_t kMaxShapeImageEntries = 50000;

// Square root of the absolute determinant: the mean scale of the two axes, unaffected by rotation.
// For example, scale(2, 8) gives 4.
double ScaleOf(const QTransform& t)
{
    return std::sqrt(std::abs(t.determinant()));
}

// The sRGB transfer curve, for channels in 0..1.
double ToLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double ToSrgb(double c)
{
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// Each colour channel is blended in linear light and converted back; alpha is blended directly.
// Halfway between black and white gives 0.5 linear, about 0.735 in sRGB, which is lighter than a
// plain sRGB blend.
QColor MixLinear(const QColor& a, const QColor& b, double t)
{
    auto mix = [&](double x, double y) { return ToSrgb(ToLinear(x) + (ToLinear(y) - ToLinear(x)) * t); };
    return QColor::fromRgbF(static_cast<float>(mix(a.redF(), b.redF())), static_cast<float>(mix(a.greenF(), b.greenF())),
                            static_cast<float>(mix(a.blueF(), b.blueF())),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Positions are forced to be non-decreasing and inside 0..1, so a stop at 0.6 that follows one at
// 0.8 becomes 0.8. The colour transform is applied to each stop.
QGradientStops MakeStops(const FillStyle& fill, const ColorTransform& colors)
{
    QGradientStops stops;
    double last = 0;
    for (size_t i = 0; i < fill.stops.size(); ++i) {
        const double position = std::clamp(std::max(fill.stops[i].position, last), 0.0, 1.0);
        const QColor color = colors.Apply(fill.stops[i].color);
        // The first stop has no previous stop, so nothing is inserted before it. Between 0.2 and
        // 0.6, seven stops go in at 0.25, 0.3 and so on up to 0.55.
        if (fill.linearRgb && !stops.isEmpty()) {
            // Qt blends in sRGB; linear-light blending is approximated by extra stops.
            const QGradientStop previous = stops.back();
            constexpr int kSteps = 8;
            for (int s = 1; s < kSteps; ++s) {
                const double t = double(s) / kSteps;
                stops.append({previous.first + (position - previous.first) * t, MixLinear(previous.second, color, t)});
            }
        }
        stops.append({position, color});
        last = position;
    }
    return stops;
}

// The rectangle (device pixels) that solid fills may be written into directly: the
// target, inside the clip that the painter's owner set (for a widget, the area to paint
// without what widgets above it cover) when that clip is one rectangle.
QRectF DirectFillArea(const QPainter& painter, const QRectF& target)
{
    // An empty rectangle turns direct fills off. This happens when the painter has its own clip,
    // or when the transform does more than translate and scale, because then mapRect would not be
    // the exact covered area.
    if (painter.hasClipping() || painter.deviceTransform().type() > QTransform::TxScale)
        return {};
    const QRectF area = painter.deviceTransform().mapRect(target);
    // An empty system clip means nothing is excluded. A clip made of several rectangles cannot be
    // reduced to one rectangle, so direct fills are turned off for it.
    const QRegion system = painter.paintEngine()->systemClip();
    if (system.isEmpty())
        return area;
    return system.rectCount() == 1 ? area & QRectF(system.boundingRect()) : QRectF();
}

}  // namespace

// Scales the stage to fit the box while keeping its aspect ratio, and centres it. A 550×400 stage
// in a 1100×1000 box becomes 1100×800 at y + 100. When either size is empty, the result is a
// zero-sized rectangle at the box centre.
QRectF FitStage(const QSizeF& stage, const QRectF& box)
{
    if (stage.isEmpty() || box.isEmpty())
        return QRectF(box.center(), QSizeF(0, 0));
    const QSizeF size = stage.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                  size.width(), size.height());
}

void Renderer::Render(QPainter& painter, const Player& player, const QRectF& target)
{
    // Holding the movie's shared pointer keeps alive the shapes that the cache keys point to. A
    // different movie invalidates those keys, so the caches are cleared first.
    if (player.MoviePointer() != m_heldMovie) {
        ClearCaches();
        m_heldMovie = player.MoviePointer();
    }
    m_movie = m_heldMovie.get();
    m_frame = player.CurrentFrame();
    const QRectF stage = m_movie->stageTwips;
    if (stage.isEmpty() || target.isEmpty())
        return;
    // The x and y scales are set independently, so a target whose aspect differs from the stage
    // (one not made by FitStage) stretches the picture.
    QTransform view;
    view.translate(target.x(), target.y());
    view.scale(target.width() / stage.width(), target.height() / stage.height());
    view.translate(-stage.x(), -stage.y());

    const QTransform world = view * painter.worldTransform();
    // Device pixels per stage pixel, since one pixel is 20 twips. An 11000-twip-wide stage shown
    // 550 pixels wide gives 0.05 × 20 = 1.
    m_filterScale = ScaleOf(world) * 20;
    m_visibleArea = painter.worldTransform().mapRect(target).toAlignedRect();
    m_layerDepth = 0;
    // This must be computed before the clip below is set. Once that clip is set, hasClipping would
    // be true and direct fills would always be off. The target itself already bounds the area.
    m_directFillArea = DirectFillArea(painter, target);

    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The main timeline starts with an identity colour transform at nesting 0.
    DrawTimeline(painter, player.Root(), world, ColorTransform{}, 0);
    painter.restore();
}

void Renderer::DrawTimeline(QPainter& painter, const TimelineState& state, const QTransform& world,
                            const ColorTransform& colors, int nesting)
{
    // untilDepth is the mask's clipDepth. The area is kept in device coordinates so it can be
    // applied under an identity world transform.
    struct Mask {
        int untilDepth;
        QPainterPath area;  // device coordinates
    };
    std::vector<Mask> masks;
    for (auto entry = state.displayList.begin(); entry != state.displayList.end(); ++entry) {
        const auto& [depth, object] = *entry;
        // A mask covers depths up to and including its clipDepth. A mask at depth 3 with clipDepth
        // 5 clips depths 4 and 5, and is dropped on reaching depth 6.
        std::erase_if(masks, [depth = depth](const Mask& mask) { return mask.untilDepth < depth; });
        if (masks.empty()) {
            const DisplayIterator runEnd = DrawSolidRun(painter, entry, state.displayList.end(), world, colors, nesting);
            // DrawSolidRun returns the end of the objects it drew, or the entry itself when it
            // drew none. Stepping back one lets the loop's increment land on runEnd.
            if (runEnd != entry) {
                entry = std::prev(runEnd);
                continue;
            }
        }
        const QTransform transform = object.matrix * world;
        // Mask objects are not drawn. Their outline clips the depths after them, and every active
        // mask is intersected.
        if (object.clipDepth > 0) {
            masks.push_back({object.clipDepth, Outline(object, transform, nesting)});
            continue;
        }
        // Objects set their own transform, pen and brush: the painter is saved only to
        // undo a mask's clip, which is costly to do for every object.
        if (masks.empty()) {
            DrawPlaced(painter, object, transform, colors.Combine(object.colorTransform), nesting);
            continue;
        }
        painter.save();
        // Identity, because the mask paths are already in device coordinates.
        painter.setWorldTransform(QTransform());
        for (const Mask& mask : masks)
            painter.setClipPath(mask.area, Qt::IntersectClip);
        // Direct fills are turned off under a mask, since pixels written straight into the image
        // would not go through the clip path. They are restored afterwards.
        const QRectF directFillArea = std::exchange(m_directFillArea, QRectF());
        DrawPlaced(painter, object, transform, colors.Combine(object.colorTransform), nesting);
        m_directFillArea = directFillArea;
        painter.restore();
    }
}

// Sprites and buttons nested deeper than kMaxSpriteNesting are not drawn, which bounds the
// recursion through DrawTimeline.
void Renderer::DrawObject(QPainter& painter, const DisplayObject& object, const QTransform& world,
                          const ColorTransform& colors, int nesting)
{
    if (!object.character)
        return;
    if (const auto* shape = std::get_if<BuiltShape>(object.character)) {
        DrawShape(painter, *shape, world, colors);
    } else if (const auto* morph = std::get_if<MorphShape>(object.character)) {
        DrawShape(painter, Morph(object.characterId, *morph, object.ratio), world, colors);
    } else if (object.sprite && nesting < kMaxSpriteNesting) {
        DrawTimeline(painter, *object.sprite, world, colors, nesting + 1);
    } else if (const auto* text = std::get_if<StaticText>(object.character)) {
        DrawStaticText(painter, *text, world, colors);
    } else if (const auto* edit = std::get_if<EditText>(object.character)) {
        DrawEditText(painter, *edit, world, colors);
    }
}

// The cache is keyed by character id and ratio. When it is full, every cache is emptied before the
// new interpolation is stored. The returned reference stays valid until the next clear.
const BuiltShape& Renderer::Morph(CharacterKey id, const MorphShape& morph, int ratio)
{
    const auto key = std::make_pair(id, ratio);
    auto found = m_morphCache.find(key);
    if (found != m_morphCache.end())
        return found->second;
    if (m_morphCache.size() >= kMorphCacheEntries)
        ClearCaches();
    return m_morphCache.emplace(key, InterpolateMorph(morph, ratio)).first->second;
}

QBrush Renderer::MakeBrush(const FillStyle& fill, const ColorTransform& colors) const
{
    if (fill.kind == FillStyle::Kind::Solid)
        return QBrush(colors.Apply(fill.color));
    // Bitmap fills get no brush here, because DrawBitmapFill paints them. A gradient with no stops
    // draws nothing, and one with a single stop becomes a solid colour.
    if (fill.kind == FillStyle::Kind::Bitmap || fill.stops.empty())
        return QBrush(Qt::NoBrush);
    if (fill.stops.size() == 1)
        return QBrush(colors.Apply(fill.stops.front().color));
    const QGradient::Spread spread = fill.spread == FillStyle::Spread::Reflect  ? QGradient::ReflectSpread
                                     : fill.spread == FillStyle::Spread::Repeat ? QGradient::RepeatSpread
                                                                                : QGradient::PadSpread;
    QBrush brush;
    if (fill.kind == FillStyle::Kind::LinearGradient) {
        // Gradients are built across the SWF gradient square, and fill.matrix places them through
        // the brush transform.
        QLinearGradient gradient(-kGradientHalf, 0, kGradientHalf, 0);
        gradient.setStops(MakeStops(fill, colors));
        gradient.setSpread(spread);
        brush = QBrush(gradient);
    } else {
        QRadialGradient gradient(QPointF(0, 0), kGradientHalf,
                                 QPointF(fill.kind == FillStyle::Kind::FocalGradient ? fill.focalPoint * kGradientHalf : 0, 0));
        gradient.setStops(MakeStops(fill, colors));
        gradient.setSpread(spread);
        brush = QBrush(gradient);
    }
    brush.setTransform(fill.matrix);
    return brush;
}

void Renderer::ClearCaches()
{
    m_morphCache.clear();
    m_shapeImages.clear();
    m_shapeImageBytes = 0;
}

void Renderer::DrawShape(QPainter& painter, const BuiltShape& shape, const QTransform& world,
                         const ColorTransform& colors)
{
    // Cached images are rendered without a colour transform, so only an identity transform may use
    // them. Shapes with bitmap fills always draw directly.
    if (colors.IsIdentity() && !shape.hasBitmapFill && DrawCachedShape(painter, shape, world))
        return;
    DrawShapeDirect(painter, shape, world, colors);
}

bool Renderer::DrawCachedShape(QPainter& painter, const BuiltShape& shape, const QTransform& world)
{
    QPoint at;
    const QImage* image = CachedShapeImage(shape, world, &at);
    if (!image)
        return false;
    // The image is already in device pixels, so it is drawn at an integer position under an
    // identity transform.
    painter.setWorldTransform(QTransform());
    painter.drawImage(at, *image);
    return true;
}

const QImage* Renderer::CachedShapeImage(const BuiltShape& shape, const QTransform& world, QPoint* at)
{
    if (!world.isAffine() || shape.bounds.isEmpty())
        return nullptr;
    // Translation is rounded to quarter pixels and split into a whole-pixel offset, applied when
    // drawing, and a fraction, baked into the image. For example, dx = 10.37 rounds to 10.25,
    // giving whole 10, fraction 0.25 and key step 1. Moving a shape by whole pixels therefore
    // reuses its image, while the linear part of the transform must match exactly.
    const double dx = std::round(world.dx() * 4) / 4;
    const double dy = std::round(world.dy() * 4) / 4;
    const double wholeX = std::floor(dx), wholeY = std::floor(dy);
    const QTransform local(world.m11(), world.m12(), world.m21(), world.m22(), dx - wholeX, dy - wholeY);
    // Two pixels of margin hold antialiasing and one-pixel hairlines.
    const QRectF area = local.mapRect(shape.bounds).adjusted(-2, -2, 2, 2);
    // Non-affine transforms, empty bounds and areas larger than 256×256 pixels are drawn directly
    // instead.
    if (area.width() * area.height() > kMaxCachedShapePixels)
        return nullptr;
    const ShapeImageKey key{&shape, world.m11(), world.m12(), world.m21(), world.m22(),
                            static_cast<int>((dx - wholeX) * 4), static_cast<int>((dy - wholeY) * 4)};
    auto found = m_shapeImages.find(key);
    // The first time a key is seen, only an empty entry is recorded, and the shape is drawn
    // directly. An image is rendered only when the same shape and transform come back, so a
    // one-off transform costs no image.
    if (found == m_shapeImages.end()) {
        if (m_shapeImages.size() >= kMaxShapeImageEntries)
            m_shapeImages.clear();
        m_shapeImages.emplace(key, ShapeImage{});
        return nullptr;
    }
    if (found->second.image.isNull()) {
        const QPoint origin(static_cast<int>(std::floor(area.left())), static_cast<int>(std::floor(area.top())));
        // The size runs from the floor of the area to its ceiling inclusive, hence the + 1.
        const QSize size(static_cast<int>(std::ceil(area.right())) - origin.x() + 1,
                         static_cast<int>(std::ceil(area.bottom())) - origin.y() + 1);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter imagePainter(&image);
        imagePainter.setRenderHint(QPainter::Antialiasing);
        // The whole image is opened to direct fills. Its painter has no clip, source-over mode,
        // full opacity and antialiasing, so solid fills can go straight into it. The previous area
        // is restored afterwards.
        const QRectF directFillArea = std::exchange(m_directFillArea, QRectF(image.rect()));
        // Shifting by -origin puts the area's top-left at image pixel (0, 0).
        DrawShapeDirect(imagePainter, shape, local * QTransform::fromTranslate(-origin.x(), -origin.y()), ColorTransform{});
        m_directFillArea = directFillArea;
        imagePainter.end();
        m_shapeImageBytes += image.sizeInBytes();
        // Past the byte cap every image is dropped, and the count restarts at this image.
        if (m_shapeImageBytes > kMaxShapeImageBytes) {
            m_shapeImages.clear();
            m_shapeImageBytes = image.sizeInBytes();
        }
        // The clear above may have removed the placeholder and invalidated found, so
        // insert_or_assign re-adds the entry and refreshes the iterator.
        found = m_shapeImages.insert_or_assign(key, ShapeImage{std::move(image), origin}).first;
    }
    *at = QPoint(static_cast<int>(wholeX), static_cast<int>(wholeY)) + found->second.origin;
    return &found->second.image;
}

void Renderer::DrawShapeDirect(QPainter& painter, const BuiltShape& shape, const QTransform& world,
                               const ColorTransform& colors)
{
    painter.setWorldTransform(world);
    const double scale = ScaleOf(world);
    QImage* direct = DirectFillTarget(painter);
    // Within each layer, fills are drawn before strokes, so strokes lie over that layer's fills.
    // Later layers cover earlier ones.
    for (const auto& layer : shape.layers) {
        painter.setPen(Qt::NoPen);
        for (const auto& fill : layer.fills) {
            if (fill.style.kind == FillStyle::Kind::Bitmap) {
                DrawBitmapFill(painter, fill.style, fill.path, world, colors);
                continue;
            }
            // Solid fills are first handed to m_coverageFill with the device transform and the
            // premultiplied colour. When it returns false, they are painted through the painter as
            // usual.
            if (direct && fill.style.kind == FillStyle::Kind::Solid &&
                m_coverageFill.Fill(*direct, m_directFillArea, fill.path, painter.deviceTransform(),
                                    qPremultiply(colors.Apply(fill.style.color).rgba())))
                continue;
            painter.setBrush(MakeBrush(fill.style, colors));
            painter.drawPath(fill.path);
        }
        // Clears the brush so that strokes outline their paths without filling them.
        painter.setBrush(Qt::NoBrush);
        for (const auto& stroke : layer.strokes) {
            QPen pen(stroke.style.hasFill ? MakeBrush(stroke.style.fill, colors)
                                          : QBrush(colors.Apply(stroke.style.color)),
                     stroke.style.width, Qt::SolidLine, stroke.style.cap, stroke.style.join);
            pen.setMiterLimit(stroke.style.miterLimit);
            // Lines thinner than a pixel are drawn one pixel wide, as hairlines are.
            if (stroke.style.width * scale < 1) {
                pen.setCosmetic(true);
                pen.setWidthF(1);
            }
            painter.setPen(pen);
            painter.drawPath(stroke.path);
        }
    }
}

QImage* Renderer::DirectFillTarget(QPainter& painter) const
{
    // A widget is painted through its window's image, which the engine holds.
    QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    // Direct writes need a QImage device, a non-empty area, source-over mode, full opacity and
    // antialiasing. Any other case returns null and the painter is used.
    if (m_directFillArea.isEmpty() || !device || device->devType() != QInternal::Image ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1 ||
        !painter.testRenderHint(QPainter::Antialiasing))
        return nullptr;
    return static_cast<QImage*>(device);
}

void Renderer::DrawBitmapFill(QPainter& painter, const FillStyle& fill, const QPainterPath& path,
                              const QTransform& world, const ColorTransform& colors)
{
    // The bitmap is looked up by id as the movie stands at the current frame.
    const Character* character = m_movie->Find(m_movie->KeyAt(fill.bitmapId, m_frame));
    const Bitmap* bitmap = character ? std::get_if<Bitmap>(character) : nullptr;
    if (!bitmap || bitmap->image.isNull())
        return;
    // save/restore undoes the opacity, hint, clip and transform set below.
    painter.save();
    QImage image = bitmap->image;
    // An alpha-only colour transform becomes the painter's opacity, clamped to 0..1. Any other
    // transform makes a converted copy of the image.
    if (colors.IsAlphaOnly())
        painter.setOpacity(std::clamp(colors.alphaMultiply, 0.0, 1.0));
    else
        image = colors.Apply(image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, fill.smooth);
    if (fill.repeat) {
        QBrush brush(image);
        brush.setTransform(fill.matrix);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        painter.drawPath(path);
    } else {
        // One copy of the bitmap, cut to the shape. A shape that is exactly the bitmap's
        // rectangle (as movie writers emit for pictures) needs no clip path.
        const QRectF imageArea = fill.matrix.mapRect(QRectF(image.rect()));
        const QRectF pathArea = path.boundingRect();
        // The path must match the image's rectangle within one unit of the shape's coordinates,
        // with no rotation and at most six path elements.
        const bool coversImage = fill.matrix.isAffine() && !fill.matrix.isRotating() &&
                                 std::abs(imageArea.left() - pathArea.left()) < 1 &&
                                 std::abs(imageArea.top() - pathArea.top()) < 1 &&
                                 std::abs(imageArea.right() - pathArea.right()) < 1 &&
                                 std::abs(imageArea.bottom() - pathArea.bottom()) < 1 &&
                                 path.elementCount() <= 6;
        if (!coversImage)
            painter.setClipPath(path, Qt::IntersectClip);
        // Image pixels go through the fill matrix into shape space, then to the device.
        painter.setWorldTransform(fill.matrix * world);
        painter.drawImage(QPointF(0, 0), image);
    }
    painter.restore();
}

void Renderer::DrawStaticText(QPainter& painter, const StaticText& text, const QTransform& world,
                              const ColorTransform& colors)
{
    const QTransform textWorld = text.matrix * world;
    painter.setPen(Qt::NoPen);
    for (const TextRun& run : text.runs) {
        const Font* font = m_movie->Find(run.fontId) ? std::get_if<Font>(m_movie->Find(run.fontId)) : nullptr;
        if (!font)
            continue;
        painter.setBrush(colors.Apply(run.color));
        // Glyph outlines are in font units. A height of 240 with an em square of 1024 scales them
        // by about 0.234.
        const double scale = run.height / font->emSquare;
        double x = run.origin.x();
        for (const auto& [index, advance] : run.glyphs) {
            if (index >= 0 && index < static_cast<int>(font->glyphs.size())) {
                QTransform glyph;
                glyph.translate(x, run.origin.y());
                glyph.scale(scale, scale);
                painter.setWorldTransform(glyph * textWorld);
                painter.drawPath(font->glyphs[index]);
            }
            // The pen always moves by the glyph's advance, so a glyph index outside the font
            // leaves a gap. A run whose font is missing is skipped entirely.
            x += advance;
        }
    }
}

void Renderer::DrawEditText(QPainter& painter, const EditText& text, const QTransform& world,
                            const ColorTransform& colors)
{
    painter.setWorldTransform(world);
    const QRectF box = text.bounds.adjusted(text.leftMargin + text.indent, 0, -text.rightMargin, 0);
    const Font* font = text.fontId && m_movie->Find(*text.fontId) ? std::get_if<Font>(m_movie->Find(*text.fontId)) : nullptr;
    if (text.border) {
        // The 20-twip pen and both border colours go through the colour transform.
        painter.setPen(QPen(colors.Apply(Qt::black), 20));
        painter.setBrush(colors.Apply(Qt::white));
        painter.drawRect(text.bounds);
    }
    if (text.useOutlines && font && !font->codes.empty()) {
        // Embedded glyphs, laid out on one line per text line with the font's advances.
        const double scale = text.height / font->emSquare;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.Apply(text.color));
        // The baseline sits 0.8 of the height below the top. Each following line is lower by the
        // height plus the leading.
        double y = box.top() + text.height * 0.8;
        for (const QString& line : text.text.split(QLatin1Char('\n'))) {
            double x = box.left();
            for (const QChar c : line) {
                const auto at = std::find(font->codes.begin(), font->codes.end(), c.unicode());
                // Characters the font lacks are skipped without advancing.
                if (at == font->codes.end())
                    continue;
                const size_t index = static_cast<size_t>(at - font->codes.begin());
                if (index < font->glyphs.size()) {
                    QTransform glyph;
                    glyph.translate(x, y);
                    glyph.scale(scale, scale);
                    painter.setWorldTransform(glyph * world);
                    painter.drawPath(font->glyphs[index]);
                }
                // A glyph without an advance moves the pen by 0.6 of the height.
                x += index < font->advances.size() ? font->advances[index] * scale : text.height * 0.6;
            }
            y += text.height + text.leading;
        }
        return;
    }
    // Device font: the named family (or the default sans serif) at the field's height.
    QFont device(font && !font->name.isEmpty() ? font->name : QStringLiteral("Sans Serif"));
    // The pixel size is in field units (twips), and the painter's world transform scales it to the
    // device. It is never below 1.
    device.setPixelSize(std::max(1, static_cast<int>(text.height)));
    if (font) {
        device.setBold(font->bold);
        device.setItalic(font->italic);
    }
    painter.setFont(device);
    painter.setPen(colors.Apply(text.color));
    // An align of 1 right-aligns the text, 2 centres it, and any other value left-aligns it.
    QTextOption option(text.align == 1 ? Qt::AlignRight : text.align == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    option.setWrapMode(text.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    painter.drawText(box, text.text, option);
}

// Builds the device-space area that a mask object covers. Sprites contribute their children's
// outlines, except the children's own masks, up to the nesting cap. Edit text contributes its
// bounds and static text its glyph outlines.
QPainterPath Renderer::Outline(const DisplayObject& object, const QTransform& world, int nesting)
{
    QPainterPath area;
    if (!object.character)
        return area;
    if (const auto* shape = std::get_if<BuiltShape>(object.character)) {
        area = world.map(shape->outline);
    } else if (const auto* morph = std::get_if<MorphShape>(object.character)) {
        area = world.map(Morph(object.characterId, *morph, object.ratio).outline);
    } else if (object.sprite && nesting < kMaxSpriteNesting) {
        for (const auto& [depth, child] : object.sprite->displayList)
            if (child.clipDepth == 0)
                area.addPath(Outline(child, child.matrix * world, nesting + 1));
    } else if (const auto* edit = std::get_if<EditText>(object.character)) {
        area.addPolygon(world.map(QPolygonF(edit->bounds)));
    } else if (const auto* text = std::get_if<StaticText>(object.character)) {
        for (const TextRun& run : text->runs) {
            const Font* font = m_movie->Find(run.fontId) ? std::get_if<Font>(m_movie->Find(run.fontId)) : nullptr;
            double x = run.origin.x();
            for (const auto& [index, advance] : run.glyphs) {
                if (font && index >= 0 && index < static_cast<int>(font->glyphs.size())) {
                    QTransform glyph;
                    glyph.translate(x, run.origin.y());
                    glyph.scale(run.height / font->emSquare, run.height / font->emSquare);
                    area.addPath((glyph * text->matrix * world).map(font->glyphs[index]));
                }
                x += advance;
            }
        }
    }
    // Winding fill, so overlapping pieces add up to their union rather than cancelling out as they
    // would under odd-even filling.
    area.setFillRule(Qt::WindingFill);
    return area;
}

}  // namespace swf
