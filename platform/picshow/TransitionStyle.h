#pragma once
// What a transition style is: a short name and one of three kinds of effect. Every style
// number maps to one entry of the fixed table in TransitionTable.cpp.

#include <QImage>
#include <QRect>
#include <variant>
#include <vector>

namespace picshow {

// A pixel as a mask effect sees it: its centre in pixels and as a fraction of the frame.
struct MaskPoint {
    float x, y;           // centre in pixels
    float u, v;           // centre across the width and down the height, 0 to 1
    float width, height;  // frame size in pixels
};

// The progress (0 to 1) at which a pixel turns from the old picture to the new one.
using ThresholdFunction = float (*)(const MaskPoint&);

// The new picture appears where the threshold lies below the progress. A softness above 0
// widens the edge into a blend that fraction of the progress wide.
struct MaskEffect {
    ThresholdFunction threshold;
    float softness = 0.0f;
};

// Rectangles copied, scaled when the sizes differ, from either picture into the frame;
// later pieces cover earlier ones.
enum class Source { From, To };
struct Piece {
    Source source;
    QRect target;  // in the frame; may reach beyond it
    QRect area;    // in the source picture
};
using PieceList = std::vector<Piece>;
using LayoutFunction = void (*)(PieceList& pieces, int width, int height, float t);
struct MoveEffect {
    LayoutFunction layout;
};

// Effects that work on whole rows of both pictures at once (fades, mosaics).
using PaintFunction = void (*)(const QImage& from, const QImage& to, float t, QImage& frame);
struct PaintEffect {
    PaintFunction paint;
};

struct TransitionStyle {
    const char* name;
    std::variant<MaskEffect, MoveEffect, PaintEffect> effect;
};

inline constexpr int kTransitionStyleCount = 127;

// The style of a number from 1 to kTransitionStyleCount; nullptr for any other number
// (those show the new picture at once).
const TransitionStyle* FindTransitionStyle(int style);

}  // namespace picshow
