#pragma once
// Draws the current frame of a player with QPainter: shapes with their fills and strokes,
// bitmaps, morph shapes at their ratio, sprites, static and edit text, colour transforms,
// clip-depth masks, and filters and blend modes (objects drawn offscreen first).
#include "platform/flash/SwfCoverageFill.h"
#include "platform/flash/SwfPlayer.h"
#include "platform/flash/SwfUnderLayer.h"

#include <QPainter>
#include <map>
#include <tuple>

namespace swf {

// The largest rectangle of the stage's aspect ratio inside `box`, centred in it.
QRectF FitStage(const QSizeF& stage, const QRectF& box);

class Renderer {
public:
    // Draws the stage (without its background) scaled into `target`, clipped to it.
    void Render(QPainter& painter, const Player& player, const QRectF& target);

private:
    using DisplayIterator = std::map<int, DisplayObject>::const_iterator;

    void DrawTimeline(QPainter& painter, const TimelineState& state, const QTransform& world,
                      const ColorTransform& colors, int nesting);
    // Draws the run of small shapes with only solid fills that starts at `first`: front
    // to back through m_underLayer when it is long and piled up enough to gain from it,
    // in order otherwise. Returns the end of the run, `first` when no run starts there.
    DisplayIterator DrawSolidRun(QPainter& painter, DisplayIterator first, DisplayIterator last,
                                 const QTransform& world, const ColorTransform& colors, int nesting);
    void DrawOrdinary(QPainter& painter, DisplayIterator first, DisplayIterator last, const QTransform& world,
                      const ColorTransform& colors, int nesting);
    // An object as its display-list entry asks: hidden, over an opaque background, or
    // through an offscreen layer for its filters and blend mode.
    void DrawPlaced(QPainter& painter, const DisplayObject& object, const QTransform& world,
                    const ColorTransform& colors, int nesting);
    void DrawLayered(QPainter& painter, const DisplayObject& object, const QTransform& world,
                     const ColorTransform& colors, int nesting);
    void DrawObject(QPainter& painter, const DisplayObject& object, const QTransform& world,
                    const ColorTransform& colors, int nesting);
    void DrawShape(QPainter& painter, const BuiltShape& shape, const QTransform& world, const ColorTransform& colors);
    void DrawShapeDirect(QPainter& painter, const BuiltShape& shape, const QTransform& world,
                         const ColorTransform& colors);
    bool DrawCachedShape(QPainter& painter, const BuiltShape& shape, const QTransform& world);
    // The shape's image for `world` from the cache below, and in `at` where its top-left
    // corner goes (in the coordinates of `world`); made the second time it is asked for,
    // null the first time and for shapes too large to keep.
    const QImage* CachedShapeImage(const BuiltShape& shape, const QTransform& world, QPoint* at);
    void ClearCaches();
    void DrawBitmapFill(QPainter& painter, const FillStyle& fill, const QPainterPath& path,
                        const QTransform& world, const ColorTransform& colors);
    void DrawStaticText(QPainter& painter, const StaticText& text, const QTransform& world, const ColorTransform& colors);
    void DrawEditText(QPainter& painter, const EditText& text, const QTransform& world, const ColorTransform& colors);
    QBrush MakeBrush(const FillStyle& fill, const ColorTransform& colors) const;
    // The image a solid fill may be written into directly (the one the painter draws
    // into, a widget's window image included), or null when the painter blends, fades,
    // clips to more than m_directFillArea or draws elsewhere.
    QImage* DirectFillTarget(QPainter& painter) const;
    // The area an object covers, in the coordinates of `world`, for masks.
    QPainterPath Outline(const DisplayObject& object, const QTransform& world, int nesting);
    // A rectangle holding everything the object draws, in the coordinates of `world`.
    QRectF Bounds(const DisplayObject& object, const QTransform& world, int nesting);
    const BuiltShape& Morph(CharacterKey key, const MorphShape& morph, int ratio);

    const Movie* m_movie = nullptr;
    std::shared_ptr<const Movie> m_heldMovie;  // keeps the cache keys' shapes alive
    int m_frame = 0;  // of the main timeline, for references resolved at draw time
    double m_filterScale = 1;  // device pixels per stage pixel, for filter sizes
    QRect m_visibleArea;       // of the painter drawn into now, in its device pixels
    int m_layerDepth = 0;      // offscreen layers being drawn into
    // Solid fills inside this rectangle (device pixels of the painter drawn into now,
    // which clips to no less) are filled by m_coverageFill; empty when the clip is not
    // a rectangle known here.
    QRectF m_directFillArea;
    CoverageFill m_coverageFill;
    UnderLayer m_underLayer;
    struct RunShape {
        const BuiltShape* shape;
        QTransform world;      // to the painter's coordinates
        QTransform transform;  // to device pixels
        ColorTransform colors;
        QRect pixels;  // every pixel the shape may touch
    };
    std::vector<RunShape> m_runShapes;  // of the run being drawn
    std::map<std::pair<CharacterKey, int>, BuiltShape> m_morphCache;

    // Antialiasing dominates the cost of small shapes, so shapes drawn without a colour
    // transform are kept as antialiased images for their transform (translation to a
    // quarter pixel): a frame whose shapes did not change is then drawn by copying them.
    // An image is made the second time a shape is drawn with the same transform, so that
    // shapes whose transform changes every frame cost no more than drawing them.
    struct ShapeImage {
        QImage image;  // null: seen once, drawn directly
        QPoint origin;  // of the image, relative to the whole-pixel part of the translation
    };
    using ShapeImageKey = std::tuple<const BuiltShape*, double, double, double, double, int, int>;
    std::map<ShapeImageKey, ShapeImage> m_shapeImages;
    std::int64_t m_shapeImageBytes = 0;
};

}  // namespace swf
