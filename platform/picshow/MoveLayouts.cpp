/*
 * Builds and draws the piece lists of the move effects. Each layout function turns progress t into
 * whole-pixel rectangles, rounding with Scaled, and appends pieces of the form {source picture,
 * target rectangle in the frame, area of that picture}. DrawPieces then paints them in list order,
 * so later pieces cover earlier ones. The moving or scaled picture is always pushed last. A piece
 * may lie partly outside the frame, because DrawPiece clips it. A piece whose target and area have
 * the same size is copied row by row; any other piece is scaled by nearest neighbour.
 */
#include "platform/picshow/MoveLayouts.h"

#include "platform/picshow/RowKernels.h"

#include <cmath>
#include <cstring>

namespace picshow {

namespace {

// Rounds half away from zero: t 0.5 and length 101 give lround(50.5) = 51.
int Scaled(float t, int length)
{
    return static_cast<int>(std::lround(t * length));
}

// The unmoved source everywhere in the frame outside the hole, as up to four bands.
void AddAround(PieceList& pieces, Source source, int width, int height, QRect hole)
{
    // The hole may stick out of the frame while it moves, so only its visible part is cut out; if
    // nothing of it remains, the source fills the whole frame.
    const QRect frame(0, 0, width, height);
    hole = hole.intersected(frame);
    if (hole.isEmpty()) {
        pieces.push_back({source, frame, frame});
        return;
    }
    // The top and bottom bands span the full width, and the side bands span only the hole's rows,
    // so no pixel is drawn twice. QRect's bottom() and right() are inclusive, hence the +1. For
    // 100x80 with hole (30,20,40,10): top (0,0,100,20), bottom (0,30,100,50), left (0,20,30,10),
    // right (70,20,30,10).
    const QRect bands[] = {
        QRect(0, 0, width, hole.top()),
        QRect(0, hole.bottom() + 1, width, height - hole.bottom() - 1),
        QRect(0, hole.top(), hole.left(), hole.height()),
        QRect(hole.right() + 1, hole.top(), width - hole.right() - 1, hole.height()),
    };
    for (const QRect& band : bands) {
        // A hole touching an edge leaves a band of zero size there, and that band is skipped.
        if (!band.isEmpty())
            pieces.push_back({source, band, band});
    }
}

// Source coordinate of each target pixel centre along one axis (nearest neighbour).
int SourceCoordinate(int targetOffset, int targetLength, int areaStart, int areaLength)
{
    // Maps the centre of the target pixel, (offset + 0.5) / targetLength, into the area using
    // doubled integers, with long long so that the product cannot overflow. For any offset in [0,
    // targetLength) the result stays inside the area. Enlarging a length of 2 to 4 gives source
    // offsets 0, 0, 1, 1.
    const long long numerator = (2LL * targetOffset + 1) * areaLength;
    return areaStart + static_cast<int>(numerator / (2LL * targetLength));
}

void DrawPiece(const Piece& piece, const QImage& image, QImage& frame)
{
    // Only the part of the target inside the frame is drawn, and an empty area has nothing to
    // sample.
    const QRect visible = piece.target.intersected(frame.rect());
    if (visible.isEmpty() || piece.area.isEmpty())
        return;
    const int n = visible.width();
    // Same size means a plain translation: dx and dy turn frame coordinates into source
    // coordinates, and each row is one memcpy.
    if (piece.target.size() == piece.area.size()) {
        const int dx = piece.area.x() - piece.target.x();
        const int dy = piece.area.y() - piece.target.y();
        for (int y = visible.top(); y <= visible.bottom(); ++y) {
            const auto* src = reinterpret_cast<const uint32_t*>(image.constScanLine(y + dy));
            auto* dst = reinterpret_cast<uint32_t*>(frame.scanLine(y));
            std::memcpy(dst + visible.x(), src + visible.x() + dx, n * 4);
        }
        return;
    }
    const bool sameWidth = piece.target.width() == piece.area.width();
    // The column map is needed only when the widths differ; otherwise it stays empty and rows are
    // copied with an offset.
    std::vector<int> xmap(sameWidth ? 0 : n);
    for (int i = 0; i < static_cast<int>(xmap.size()); ++i)
        xmap[i] = SourceCoordinate(visible.x() + i - piece.target.x(), piece.target.width(),
                                   piece.area.x(), piece.area.width());
    // Starts at -1 so the first visible row is always composed; the repeat branch therefore only
    // ever reads a row that this call has already written.
    int previousSourceRow = -1;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const int sy = SourceCoordinate(y - piece.target.y(), piece.target.height(), piece.area.y(),
                                        piece.area.height());
        auto* dst = reinterpret_cast<uint32_t*>(frame.scanLine(y)) + visible.x();
        if (sy == previousSourceRow) {  // enlarging: repeat the row above
            std::memcpy(dst, reinterpret_cast<const uint32_t*>(frame.constScanLine(y - 1)) + visible.x(),
                        n * 4);
            continue;
        }
        const auto* src = reinterpret_cast<const uint32_t*>(image.constScanLine(sy));
        if (sameWidth)  // scaled down the height only: rows are copied whole
            std::memcpy(dst, src + visible.x() - piece.target.x() + piece.area.x(), n * 4);
        else
            GatherRow(dst, src, xmap.data(), n);
        previousSourceRow = sy;
    }
}

}  // namespace

// The new picture's origin is dx * (width - Scaled(t, width)). For width 200, t 0.25 and dx 1 this
// is x = 150, reaching 0 at t = 1; with dx -1 it is -150, so the picture enters from the left. The
// old picture is drawn only around it.
void SlideIn(PieceList& pieces, int width, int height, float t, int dx, int dy)
{
    const QRect moving(dx * (width - Scaled(t, width)), dy * (height - Scaled(t, height)), width, height);
    AddAround(pieces, Source::From, width, height, moving);
    pieces.push_back({Source::To, moving, QRect(0, 0, width, height)});
}

void Push(PieceList& pieces, int width, int height, float t, int dx, int dy)
{
    const QRect incoming(dx * (width - Scaled(t, width)), dy * (height - Scaled(t, height)), width, height);
    // The old picture sits exactly one frame behind the new one, so their edges touch. In the
    // example above it lies at x = -50.
    const QRect outgoing = incoming.translated(-dx * width, -dy * height);
    pieces.push_back({Source::From, outgoing, QRect(0, 0, width, height)});
    pieces.push_back({Source::To, incoming, QRect(0, 0, width, height)});
}

void Reveal(PieceList& pieces, int width, int height, float t, int dx, int dy)
{
    // The old picture moves by Scaled(t) towards (dx, dy), and the new one fills everything it no
    // longer covers.
    const QRect leaving(dx * Scaled(t, width), dy * Scaled(t, height), width, height);
    AddAround(pieces, Source::To, width, height, leaving);
    pieces.push_back({Source::From, leaving, QRect(0, 0, width, height)});
}

void DoorsOpen(PieceList& pieces, int width, int height, float t, bool horizontal)
{
    // The far door gets length - half so that odd lengths are covered. For width 101 at t 0.5:
    // shift 25 and farShift 26; the left door ends at x 24, the gap spans 25 to 75 and the right
    // door starts at 76.
    const int length = horizontal ? width : height;
    const int half = length / 2;
    const int shift = Scaled(t, half);
    const int farShift = Scaled(t, length - half);
    if (horizontal) {
        const QRect gap(half - shift, 0, shift + farShift, height);
        pieces.push_back({Source::To, gap, gap});
        pieces.push_back({Source::From, QRect(-shift, 0, half, height), QRect(0, 0, half, height)});
        pieces.push_back({Source::From, QRect(half + farShift, 0, width - half, height),
                          QRect(half, 0, width - half, height)});
    } else {
        const QRect gap(0, half - shift, width, shift + farShift);
        pieces.push_back({Source::To, gap, gap});
        pieces.push_back({Source::From, QRect(0, -shift, width, half), QRect(0, 0, width, half)});
        pieces.push_back({Source::From, QRect(0, half + farShift, width, height - half),
                          QRect(0, half, width, height - half)});
    }
}

void DoorsClose(PieceList& pieces, int width, int height, float t, bool horizontal)
{
    // Each new half enters from its own edge, keeping its own pixels. For width 101 at t 0.5:
    // nearIn 25 and farIn 26; the left door covers x up to 24, the old picture stays at 25 to 74,
    // and the right door starts at 75.
    const int length = horizontal ? width : height;
    const int half = length / 2;
    const int nearIn = Scaled(t, half);
    const int farIn = Scaled(t, length - half);
    if (horizontal) {
        const QRect gap(nearIn, 0, width - nearIn - farIn, height);
        pieces.push_back({Source::From, gap, gap});
        pieces.push_back({Source::To, QRect(nearIn - half, 0, half, height), QRect(0, 0, half, height)});
        pieces.push_back({Source::To, QRect(width - farIn, 0, width - half, height),
                          QRect(half, 0, width - half, height)});
    } else {
        const QRect gap(0, nearIn, width, height - nearIn - farIn);
        pieces.push_back({Source::From, gap, gap});
        pieces.push_back({Source::To, QRect(0, nearIn - half, width, half), QRect(0, 0, width, half)});
        pieces.push_back({Source::To, QRect(0, height - farIn, width, height - half),
                          QRect(0, half, width, height - half)});
    }
}

void GrowNew(PieceList& pieces, int width, int height, float t, bool acrossWidth, bool downHeight,
             float anchorX, float anchorY)
{
    // The anchor splits the free space. Width 200, t 0.5 and anchorX 0.5 give w 100 at x =
    // lround(50) = 50. At t 0 the grown rectangle is empty, so AddAround returns the whole old
    // frame and the new piece draws nothing.
    const int w = acrossWidth ? Scaled(t, width) : width;
    const int h = downHeight ? Scaled(t, height) : height;
    const QRect grown(static_cast<int>(std::lround((width - w) * anchorX)),
                      static_cast<int>(std::lround((height - h) * anchorY)), w, h);
    AddAround(pieces, Source::From, width, height, grown);
    pieces.push_back({Source::To, grown, QRect(0, 0, width, height)});
}

void ShrinkOld(PieceList& pieces, int width, int height, float t)
{
    // The rectangle is centred by integer halving. Width 201 at t 0.5 gives w = lround(100.5) =
    // 101 at x = 50.
    const int w = Scaled(1.0f - t, width);
    const int h = Scaled(1.0f - t, height);
    const QRect shrunk((width - w) / 2, (height - h) / 2, w, h);
    AddAround(pieces, Source::To, width, height, shrunk);
    pieces.push_back({Source::From, shrunk, QRect(0, 0, width, height)});
}

void Squeeze(PieceList& pieces, int width, int height, float t, bool horizontal)
{
    // Both pictures are scaled whole into their share of the frame; at t 0 the new piece has zero
    // size and is skipped when drawn.
    const QRect whole(0, 0, width, height);
    if (horizontal) {
        const int w = Scaled(t, width);
        pieces.push_back({Source::To, QRect(0, 0, w, height), whole});
        pieces.push_back({Source::From, QRect(w, 0, width - w, height), whole});
    } else {
        const int h = Scaled(t, height);
        pieces.push_back({Source::To, QRect(0, 0, width, h), whole});
        pieces.push_back({Source::From, QRect(0, h, width, height - h), whole});
    }
}

// The list order is the drawing order, so the layouts append the piece that must end on top last.
void DrawPieces(const PieceList& pieces, const QImage& from, const QImage& to, QImage& frame)
{
    for (const Piece& piece : pieces)
        DrawPiece(piece, piece.source == Source::From ? from : to, frame);
}

}  // namespace picshow
