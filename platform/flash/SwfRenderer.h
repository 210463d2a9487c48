#pragma once
// Draws the current frame of a player with QPainter: shapes with their fills and strokes,
// bitmaps, morph shapes at their ratio, sprites, static and edit text, colour transforms
// and clip-depth masks.
#include "platform/flash/SwfPlayer.h"

#include <QPainter>
#include <map>

namespace swf {

// The largest rectangle of the stage's aspect ratio inside `box`, centred in it.
QRectF FitStage(const QSizeF& stage, const QRectF& box);

class Renderer {
public:
    // Draws the stage (without its background) scaled into `target`, clipped to it.
    void Render(QPainter& painter, const Player& player, const QRectF& target);

private:
    void DrawTimeline(QPainter& painter, const TimelineState& state, const QTransform& world,
                      const ColorTransform& colors, int nesting);
    void DrawObject(QPainter& painter, const DisplayObject& object, const QTransform& world,
                    const ColorTransform& colors, int nesting);
    void DrawShape(QPainter& painter, const BuiltShape& shape, const QTransform& world, const ColorTransform& colors);
    void DrawBitmapFill(QPainter& painter, const FillStyle& fill, const QPainterPath& path,
                        const QTransform& world, const ColorTransform& colors);
    void DrawStaticText(QPainter& painter, const StaticText& text, const QTransform& world, const ColorTransform& colors);
    void DrawEditText(QPainter& painter, const EditText& text, const QTransform& world, const ColorTransform& colors);
    QBrush MakeBrush(const FillStyle& fill, const ColorTransform& colors) const;
    // The area an object covers, in the coordinates of `world`, for masks.
    QPainterPath Outline(const DisplayObject& object, const QTransform& world, int nesting);
    const BuiltShape& Morph(CharacterKey key, const MorphShape& morph, int ratio);

    const Movie* m_movie = nullptr;
    int m_frame = 0;  // of the main timeline, for references resolved at draw time
    std::map<std::pair<CharacterKey, int>, BuiltShape> m_morphCache;
};

}  // namespace swf
