#pragma once
// Shapes as the movie defines them: fill and line styles, the edge records, and the
// painter paths built from them once, at load time.
#include <QColor>
#include <QPainterPath>
#include <QPoint>
#include <QTransform>
#include <cstdint>
#include <vector>

namespace swf {

// Identifies a character of a movie (see Movie::characters).
using CharacterKey = std::uint32_t;

struct GradientStop {
    double position = 0;  // 0..1
    QColor color;
};

struct FillStyle {
    enum class Kind { Solid, LinearGradient, RadialGradient, FocalGradient, Bitmap };
    enum class Spread { Pad, Reflect, Repeat };

    Kind kind = Kind::Solid;
    QColor color;                 // Solid
    QTransform matrix;            // gradient square or bitmap pixels to shape twips
    std::vector<GradientStop> stops;
    Spread spread = Spread::Pad;
    bool linearRgb = false;       // interpolate in linear light instead of sRGB
    double focalPoint = 0;        // FocalGradient: -1..1 along the x axis
    CharacterKey bitmapId = 0;    // Bitmap
    bool repeat = true;           // Bitmap: tiled, or clipped to one copy
    bool smooth = true;           // Bitmap: filtered when scaled
};

struct LineStyle {
    double width = 20;            // twips
    QColor color;
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    double miterLimit = 3;
    bool hasFill = false;
    FillStyle fill;               // LineStyle2 with a fill instead of a colour
};

// One edge record, in twips; straight edges have no control point.
struct Edge {
    QPoint from;
    QPoint control;
    QPoint to;
    bool curved = false;
};

// The records of a shape after decoding: edges tagged with the styles in effect.
// Style indexes are 1-based into the styles of the edge's style group; 0 means none.
struct ShapeRecords {
    struct StyledEdge {
        Edge edge;
        int group = 0;
        int fill0 = 0;
        int fill1 = 0;
        int line = 0;
    };
    struct StyleGroup {
        std::vector<FillStyle> fills;
        std::vector<LineStyle> lines;
    };
    std::vector<StyleGroup> groups;
    std::vector<StyledEdge> edges;
    // DefineShape4 may ask for the non-zero rule (outlines of strokes overlap themselves);
    // every other shape is filled even-odd.
    bool windingFill = false;
};

// A shape ready to draw: per style group, filled areas then strokes, in that order.
struct BuiltShape {
    struct Fill {
        FillStyle style;
        QPainterPath path;  // closed contours, with the shape's fill rule
    };
    struct Stroke {
        LineStyle style;
        QPainterPath path;
    };
    struct Layer {
        std::vector<Fill> fills;
        std::vector<Stroke> strokes;
    };
    std::vector<Layer> layers;
    QPainterPath outline;  // every filled area together, for masks and hit tests
    QRectF bounds;         // twips, strokes included at their width
    double widestStroke = 0;
    bool hasBitmapFill = false;
};

// Joins the edges of each fill style into closed contours and of each line style into
// strokes.
BuiltShape BuildShape(const ShapeRecords& records);

}  // namespace swf
