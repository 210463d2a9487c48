// The one numbering of the transition styles. Packages store these numbers, so an entry
// may never move or change its effect: new styles can only be added after the last one.

#include "platform/picshow/MaskShapes.h"
#include "platform/picshow/MoveLayouts.h"
#include "platform/picshow/PaintEffects.h"
#include "platform/picshow/TransitionStyle.h"

#include <array>

namespace picshow {

namespace {

using namespace shapes;
using P = const MaskPoint&;
using L = PieceList&;

// Softness of the clock and fan styles: with ThresholdMap's soft composer their edge becomes a
// blend 4% of the progress wide.
constexpr float kFeather = 0.04f;  // soft hand of the clocks and fans
// Softness of styles 91 to 94: a blend a quarter of the progress wide instead of a hard edge.
constexpr float kSoft = 0.25f;     // the soft wipes

// Grid of the spirals and snakes: odd counts, so no path stops exactly on a half.
constexpr int kGridColumns = 15;
// With 15 columns and 9 rows, the grid styles work on square cells only when the frame's width to
// height ratio is 15 to 9.
constexpr int kGridRows = 9;
// 135 cells. The grid styles divide a cell's place by this count, so their thresholds move in
// steps of 1/135.
constexpr int kGridCells = kGridColumns * kGridRows;

// Every pixel of a cell gets the same threshold: the cell's place in SpiralOrder divided by the
// cell count. A cell in place k turns new once the progress passes k / 135.
float Spiral(P p, bool mirrored)
{
    const int column = Column(p, kGridColumns);
    // Mirroring counts the columns from the right, so the spiral runs the other way round over the
    // same grid.
    return static_cast<float>(SpiralOrder(mirrored ? kGridColumns - 1 - column : column,
                                          Row(p, kGridRows), kGridColumns, kGridRows)) / kGridCells;
}

// Snake along the rows (or along the columns when down), starting from the first cell.
int Snake(P p, bool down)
{
    // When down is set, rows and columns swap roles and kGridRows is passed as the third argument.
    // The path then goes down the columns instead of across the rows, still from the cell in
    // column 0 and row 0.
    return down ? SnakeOrder(Row(p, kGridRows), Column(p, kGridColumns), kGridRows)
                : SnakeOrder(Column(p, kGridColumns), Row(p, kGridRows), kGridColumns);
}

// Two snakes from both ends of the path, meeting in the middle.
float DoubleSnake(P p, bool down)
{
    // Every cell gets its place on the single snake path first.
    const int order = Snake(p, down);
    // Cells at the same distance from either end of the path share a threshold. Places 0 and 134
    // both give 0. Because 135 is odd, place 67 is the only middle cell; it gets 67 / 67.5, about
    // 0.99, and turns new last.
    return static_cast<float>(std::min(order, kGridCells - 1 - order)) / (kGridCells / 2.0f);
}

// Entry i holds style i + 1, which is why FindTransitionStyle subtracts 1. An initialiser list
// longer than kTransitionStyleCount entries does not compile. The lambdas capture nothing, so they
// convert to the plain function pointers the effect structs hold. A MaskEffect written without a
// second value has softness 0 and uses ThresholdMap's hard composer. Mask thresholds are meant to
// lie between 0 and 1; Build clamps anything outside that range.
const std::array<TransitionStyle, kTransitionStyleCount> kStyles = {{
    // 1-8: wipes from the edges and corners
    {"wipe right", MaskEffect{[](P p) { return p.u; }}},
    {"wipe left", MaskEffect{[](P p) { return 1 - p.u; }}},
    {"wipe down", MaskEffect{[](P p) { return p.v; }}},
    {"wipe up", MaskEffect{[](P p) { return 1 - p.v; }}},
    {"wipe down right", MaskEffect{[](P p) { return (p.u + p.v) / 2; }}},
    {"wipe down left", MaskEffect{[](P p) { return (1 - p.u + p.v) / 2; }}},
    {"wipe up right", MaskEffect{[](P p) { return (p.u + 1 - p.v) / 2; }}},
    {"wipe up left", MaskEffect{[](P p) { return (2 - p.u - p.v) / 2; }}},
    // 9-16: the new picture slides in over the old one
    {"slide in from left", MoveEffect{[](L l, int w, int h, float t) { SlideIn(l, w, h, t, -1, 0); }}},
    {"slide in from right", MoveEffect{[](L l, int w, int h, float t) { SlideIn(l, w, h, t, 1, 0); }}},
    {"slide in from top", MoveEffect{[](L l, int w, int h, float t) { SlideIn(l, w, h, t, 0, -1); }}},
    {"slide in from bottom", MoveEffect{[](L l, int w, int h, float t) { SlideIn(l, w, h, t, 0, 1); }}},
    {"slide in from top left", MoveEffect{[](L l, int w, int h, float t) { SlideIn(l, w, h, t, -1, -1); }}},
    {"slide in from top right", MoveEffect{[](L l, int w, int h, float t) { SlideIn(l, w, h, t, 1, -1); }}},
    {"slide in from bottom left", MoveEffect{[](L l, int w, int h, float t) { SlideIn(l, w, h, t, -1, 1); }}},
    {"slide in from bottom right", MoveEffect{[](L l, int w, int h, float t) { SlideIn(l, w, h, t, 1, 1); }}},
    // 17-20: the new picture pushes the old one out
    {"push right", MoveEffect{[](L l, int w, int h, float t) { Push(l, w, h, t, -1, 0); }}},
    {"push left", MoveEffect{[](L l, int w, int h, float t) { Push(l, w, h, t, 1, 0); }}},
    {"push down", MoveEffect{[](L l, int w, int h, float t) { Push(l, w, h, t, 0, -1); }}},
    {"push up", MoveEffect{[](L l, int w, int h, float t) { Push(l, w, h, t, 0, 1); }}},
    // 21-28: the old picture slides away and reveals the new one
    {"reveal right", MoveEffect{[](L l, int w, int h, float t) { Reveal(l, w, h, t, 1, 0); }}},
    {"reveal left", MoveEffect{[](L l, int w, int h, float t) { Reveal(l, w, h, t, -1, 0); }}},
    {"reveal down", MoveEffect{[](L l, int w, int h, float t) { Reveal(l, w, h, t, 0, 1); }}},
    {"reveal up", MoveEffect{[](L l, int w, int h, float t) { Reveal(l, w, h, t, 0, -1); }}},
    {"reveal down right", MoveEffect{[](L l, int w, int h, float t) { Reveal(l, w, h, t, 1, 1); }}},
    {"reveal down left", MoveEffect{[](L l, int w, int h, float t) { Reveal(l, w, h, t, -1, 1); }}},
    {"reveal up right", MoveEffect{[](L l, int w, int h, float t) { Reveal(l, w, h, t, 1, -1); }}},
    {"reveal up left", MoveEffect{[](L l, int w, int h, float t) { Reveal(l, w, h, t, -1, -1); }}},
    // 29-36: splits and barn doors
    {"split out vertical", MaskEffect{[](P p) { return std::fabs(p.u - 0.5f) * 2; }}},
    {"split in vertical", MaskEffect{[](P p) { return 1 - std::fabs(p.u - 0.5f) * 2; }}},
    {"split out horizontal", MaskEffect{[](P p) { return std::fabs(p.v - 0.5f) * 2; }}},
    {"split in horizontal", MaskEffect{[](P p) { return 1 - std::fabs(p.v - 0.5f) * 2; }}},
    {"barn doors open sideways", MoveEffect{[](L l, int w, int h, float t) { DoorsOpen(l, w, h, t, true); }}},
    {"barn doors close sideways", MoveEffect{[](L l, int w, int h, float t) { DoorsClose(l, w, h, t, true); }}},
    {"barn doors open up and down", MoveEffect{[](L l, int w, int h, float t) { DoorsOpen(l, w, h, t, false); }}},
    {"barn doors close up and down", MoveEffect{[](L l, int w, int h, float t) { DoorsClose(l, w, h, t, false); }}},
    // 37-42: boxes
    {"box out", MaskEffect{[](P p) { return std::max(std::fabs(p.u - 0.5f), std::fabs(p.v - 0.5f)) * 2; }}},
    {"box in", MaskEffect{[](P p) { return 1 - std::max(std::fabs(p.u - 0.5f), std::fabs(p.v - 0.5f)) * 2; }}},
    {"box from top left", MaskEffect{[](P p) { return std::max(p.u, p.v); }}},
    {"box from top right", MaskEffect{[](P p) { return std::max(1 - p.u, p.v); }}},
    {"box from bottom left", MaskEffect{[](P p) { return std::max(p.u, 1 - p.v); }}},
    {"box from bottom right", MaskEffect{[](P p) { return std::max(1 - p.u, 1 - p.v); }}},
    // 43-52: circles, ellipses, diamonds and crosses
    {"circle out", MaskEffect{[](P p) { return Radius(p, 0.5f, 0.5f); }}},
    {"circle in", MaskEffect{[](P p) { return 1 - Radius(p, 0.5f, 0.5f); }}},
    {"circle from top left", MaskEffect{[](P p) { return Radius(p, 0, 0); }}},
    {"circle from bottom right", MaskEffect{[](P p) { return Radius(p, 1, 1); }}},
    {"ellipse out", MaskEffect{[](P p) { return EllipseRadius(p); }}},
    {"ellipse in", MaskEffect{[](P p) { return 1 - EllipseRadius(p); }}},
    {"diamond out", MaskEffect{[](P p) { return std::fabs(p.u - 0.5f) + std::fabs(p.v - 0.5f); }}},
    {"diamond in", MaskEffect{[](P p) { return 1 - std::fabs(p.u - 0.5f) - std::fabs(p.v - 0.5f); }}},
    {"cross out", MaskEffect{[](P p) { return std::min(std::fabs(p.u - 0.5f), std::fabs(p.v - 0.5f)) * 2; }}},
    {"cross in", MaskEffect{[](P p) { return 1 - std::min(std::fabs(p.u - 0.5f), std::fabs(p.v - 0.5f)) * 2; }}},
    // 53-60: clock wipes around the centre
    {"clock from twelve", MaskEffect{[](P p) { return ClockTurn(p, 0, true); }, kFeather}},
    {"clock from twelve backwards", MaskEffect{[](P p) { return ClockTurn(p, 0, false); }, kFeather}},
    {"clock from three", MaskEffect{[](P p) { return ClockTurn(p, 0.25f, true); }, kFeather}},
    {"clock from six", MaskEffect{[](P p) { return ClockTurn(p, 0.5f, true); }, kFeather}},
    {"clock from nine", MaskEffect{[](P p) { return ClockTurn(p, 0.75f, true); }, kFeather}},
    {"double clock", MaskEffect{[](P p) { return Frac(2 * ClockTurn(p, 0, true)); }, kFeather}},
    {"windmill", MaskEffect{[](P p) { return Frac(4 * ClockTurn(p, 0, true)); }, kFeather}},
    {"wedge from twelve", MaskEffect{[](P p) {
         // The turn of this pixel, read with a start of 0, running forwards.
         const float turn = ClockTurn(p, 0, true);
         // The threshold grows equally on both sides of turn 0. Turns 0.25 and 0.75 both give 0.5,
         // and turn 0.5 gives 1. The wedge therefore opens both ways from turn 0 and closes at
         // turn 0.5.
         return 2 * std::min(turn, 1 - turn);
     }, kFeather}},
    // 61-66: fans from a pivot in the middle of an edge
    {"fan from top", MaskEffect{[](P p) { return Sweep(p.width / 2 - p.x, p.y); }, kFeather}},
    {"fan from bottom", MaskEffect{[](P p) { return Sweep(p.width / 2 - p.x, p.height - p.y); }, kFeather}},
    {"fan from left", MaskEffect{[](P p) { return Sweep(p.height / 2 - p.y, p.x); }, kFeather}},
    {"fan from right", MaskEffect{[](P p) { return Sweep(p.height / 2 - p.y, p.width - p.x); }, kFeather}},
    {"fan out from top", MaskEffect{[](P p) { return 2 * FastAtan2(std::fabs(p.x - p.width / 2), p.y) / kPi; }, kFeather}},
    {"fan out from bottom", MaskEffect{[](P p) {
         // Both arguments are never negative: the distance sideways from the middle, and the
         // height above the bottom edge, which is at least 0.5 because y is a pixel centre.
         // Doubling and dividing by kPi scale a quarter-turn angle to 0..1.
         return 2 * FastAtan2(std::fabs(p.x - p.width / 2), p.height - p.y) / kPi;
     }, kFeather}},
    // 67-78: blinds
    {"blinds down, 4 bands", MaskEffect{[](P p) { return Frac(p.v * 4); }}},
    {"blinds down, 8 bands", MaskEffect{[](P p) { return Frac(p.v * 8); }}},
    {"blinds down, 16 bands", MaskEffect{[](P p) { return Frac(p.v * 16); }}},
    {"blinds down, 32 bands", MaskEffect{[](P p) { return Frac(p.v * 32); }}},
    {"blinds right, 4 bands", MaskEffect{[](P p) { return Frac(p.u * 4); }}},
    {"blinds right, 8 bands", MaskEffect{[](P p) { return Frac(p.u * 8); }}},
    {"blinds right, 16 bands", MaskEffect{[](P p) { return Frac(p.u * 16); }}},
    {"blinds right, 32 bands", MaskEffect{[](P p) { return Frac(p.u * 32); }}},
    {"blinds opening, horizontal", MaskEffect{[](P p) { return std::fabs(Frac(p.v * 8) - 0.5f) * 2; }}},
    {"blinds opening, vertical", MaskEffect{[](P p) { return std::fabs(Frac(p.u * 8) - 0.5f) * 2; }}},
    {"blinds up, 8 bands", MaskEffect{[](P p) { return 1 - Frac(p.v * 8); }}},
    {"blinds left, 8 bands", MaskEffect{[](P p) { return 1 - Frac(p.u * 8); }}},
    // 79-83: checkerboards
    {"checkerboard across", MaskEffect{[](P p) { return Checker(p, 8, true); }}},
    {"checkerboard down", MaskEffect{[](P p) { return Checker(p, 8, false); }}},
    {"fine checkerboard across", MaskEffect{[](P p) { return Checker(p, 16, true); }}},
    {"fine checkerboard down", MaskEffect{[](P p) { return Checker(p, 16, false); }}},
    {"checkerboard dissolve", MaskEffect{[](P p) {
         // A cell is a sixteenth of the width, so there are 16 columns. The number of rows depends
         // on the height.
         const float size = p.width / 16;
         const auto column = static_cast<uint32_t>(p.x / size);
         const auto row = static_cast<uint32_t>(p.y / size);
         // Odd cells (column + row odd) get 0.5 added, and the sum is divided by 1.5. With Hash01
         // in 0..1, even cells fall in 0..2/3 and odd cells in 1/3..1, so even cells mostly turn
         // first and the two sets overlap in the middle third.
         return (Hash01(column, row, 83) + 0.5f * ((column + row) & 1)) / 1.5f;
     }}},
    // 84-90: random blocks, lines and pixels
    {"random blocks, small", MaskEffect{[](P p) { return RandomBlocks(p, 240, 84); }}},
    {"random blocks, medium", MaskEffect{[](P p) { return RandomBlocks(p, 120, 85); }}},
    {"random blocks, large", MaskEffect{[](P p) { return RandomBlocks(p, 60, 86); }}},
    {"random blocks, huge", MaskEffect{[](P p) { return RandomBlocks(p, 30, 87); }}},
    {"dissolve", MaskEffect{[](P p) {
         // The casts drop the 0.5 of the pixel centre, so every pixel hashes its own whole column
         // and row.
         return Hash01(static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y), 88);
     }}},
    {"random lines across", MaskEffect{[](P p) { return Hash01(static_cast<uint32_t>(p.y), 0, 89); }}},
    {"random lines down", MaskEffect{[](P p) { return Hash01(static_cast<uint32_t>(p.x), 0, 90); }}},
    // 91-94: soft edges
    {"soft wipe right", MaskEffect{[](P p) { return p.u; }, kSoft}},
    {"soft wipe down", MaskEffect{[](P p) { return p.v; }, kSoft}},
    {"soft circle out", MaskEffect{[](P p) { return Radius(p, 0.5f, 0.5f); }, kSoft}},
    {"soft dissolve", MaskEffect{[](P p) {
         // This is the same per-pixel hash as "dissolve", but with a different last argument and
         // kSoft, so each pixel blends in over a quarter of the progress instead of switching at
         // once.
         return Hash01(static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y), 94);
     }, kSoft}},
    // 95-97: fades
    {"cross-fade", PaintEffect{CrossFade}},
    {"fade through black", PaintEffect{FadeThroughBlack}},
    {"fade through white", PaintEffect{FadeThroughWhite}},
    // 98-107: zooms and stretches
    {"zoom in", MoveEffect{[](L l, int w, int h, float t) { GrowNew(l, w, h, t, true, true, 0.5f, 0.5f); }}},
    {"zoom out", MoveEffect{[](L l, int w, int h, float t) { ShrinkOld(l, w, h, t); }}},
    {"zoom in from top left", MoveEffect{[](L l, int w, int h, float t) { GrowNew(l, w, h, t, true, true, 0, 0); }}},
    {"zoom in from bottom right", MoveEffect{[](L l, int w, int h, float t) { GrowNew(l, w, h, t, true, true, 1, 1); }}},
    {"stretch in from left", MoveEffect{[](L l, int w, int h, float t) { GrowNew(l, w, h, t, true, false, 0, 0); }}},
    {"stretch in from top", MoveEffect{[](L l, int w, int h, float t) { GrowNew(l, w, h, t, false, true, 0, 0); }}},
    {"squeeze sideways", MoveEffect{[](L l, int w, int h, float t) { Squeeze(l, w, h, t, true); }}},
    {"squeeze down", MoveEffect{[](L l, int w, int h, float t) { Squeeze(l, w, h, t, false); }}},
    {"unfold sideways", MoveEffect{[](L l, int w, int h, float t) { GrowNew(l, w, h, t, true, false, 0.5f, 0); }}},
    {"unfold up and down", MoveEffect{[](L l, int w, int h, float t) { GrowNew(l, w, h, t, false, true, 0, 0.5f); }}},
    // 108-111: spirals of squares
    {"spiral in", MaskEffect{[](P p) { return Spiral(p, false); }}},
    {"spiral in backwards", MaskEffect{[](P p) { return Spiral(p, true); }}},
    {"spiral out", MaskEffect{[](P p) { return 1 - 1.0f / kGridCells - Spiral(p, false); }}},
    {"spiral out backwards", MaskEffect{[](P p) { return 1 - 1.0f / kGridCells - Spiral(p, true); }}},
    // 112-117: snakes of squares
    {"snake across", MaskEffect{[](P p) { return static_cast<float>(Snake(p, false)) / kGridCells; }}},
    {"snake down", MaskEffect{[](P p) { return static_cast<float>(Snake(p, true)) / kGridCells; }}},
    {"snake across from bottom", MaskEffect{[](P p) {
         // The row is counted from the bottom, so the snake starts in the bottom row; columns keep
         // their order.
         const int row = kGridRows - 1 - Row(p, kGridRows);
         // This is the same call as Snake across, but with the flipped row.
         return static_cast<float>(SnakeOrder(Column(p, kGridColumns), row, kGridColumns)) / kGridCells;
     }}},
    {"snake up from right", MaskEffect{[](P p) {
         // Both the column and the row are counted from the far side, so the path starts at the
         // bottom-right cell.
         const int column = kGridColumns - 1 - Column(p, kGridColumns);
         const int row = kGridRows - 1 - Row(p, kGridRows);
         // Rows are passed first with kGridRows, as in Snake down, so the snake runs along the
         // columns of the flipped grid.
         return static_cast<float>(SnakeOrder(row, column, kGridRows)) / kGridCells;
     }}},
    {"double snake across", MaskEffect{[](P p) { return DoubleSnake(p, false); }}},
    {"double snake down", MaskEffect{[](P p) { return DoubleSnake(p, true); }}},
    // 118-121: rain
    {"rain down", MaskEffect{[](P p) { return Rain(p.u, p.v, 120, 118); }}},
    {"rain up", MaskEffect{[](P p) { return Rain(p.u, 1 - p.v, 120, 119); }}},
    {"rain right", MaskEffect{[](P p) { return Rain(p.v, p.u, 68, 120); }}},
    {"rain left", MaskEffect{[](P p) { return Rain(p.v, 1 - p.u, 68, 121); }}},
    // 122-123: mosaics
    {"mosaic", PaintEffect{Mosaic}},
    {"mosaic cross-fade", PaintEffect{MosaicFade}},
    // 124-127: combs, stripes and chevrons
    {"comb across", MaskEffect{[](P p) { return Row(p, 54) % 2 == 0 ? p.u : 1 - p.u; }}},
    {"comb down", MaskEffect{[](P p) { return Column(p, 96) % 2 == 0 ? p.v : 1 - p.v; }}},
    {"diagonal stripes", MaskEffect{[](P p) { return Frac((p.x + p.y) * 12 / p.width); }}},
    {"chevron down", MaskEffect{[](P p) { return (p.v + std::fabs(p.u - 0.5f)) / 1.5f; }}},
}};

}  // namespace

// This is the only way into kStyles from outside this file.
const TransitionStyle* FindTransitionStyle(int style)
{
    // Style 0, negative numbers and numbers above 127 have no entry. For them the caller gets
    // nullptr and shows the new picture at once.
    if (style < 1 || style > kTransitionStyleCount)
        return nullptr;
    // Style 1 maps to kStyles[0] and style 127 to kStyles[126].
    return &kStyles[static_cast<size_t>(style - 1)];
}

}  // namespace picshow
