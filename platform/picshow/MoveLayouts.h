#pragma once
// Building blocks of the move effects: each fills a piece list that covers the whole
// frame at progress t. Directions are -1, 0 or 1 across (dx) and down (dy).

#include "platform/picshow/TransitionStyle.h"

namespace picshow {

// The new picture moves in from the side (dx, dy) over the old one, which stays put.
void SlideIn(PieceList& pieces, int width, int height, float t, int dx, int dy);
// The new picture moves in from the side (dx, dy) and pushes the old one out ahead of it.
void Push(PieceList& pieces, int width, int height, float t, int dx, int dy);
// The old picture moves away towards (dx, dy), uncovering the new one.
void Reveal(PieceList& pieces, int width, int height, float t, int dx, int dy);
// The two halves of the old picture part like doors (split across the width when
// horizontal), uncovering the new picture.
void DoorsOpen(PieceList& pieces, int width, int height, float t, bool horizontal);
// The two halves of the new picture close like doors over the old one.
void DoorsClose(PieceList& pieces, int width, int height, float t, bool horizontal);
// The whole new picture, scaled into a rectangle of t times the frame's width and/or
// height, placed at the anchor (0 left or top, 0.5 centre, 1 right or bottom).
void GrowNew(PieceList& pieces, int width, int height, float t, bool acrossWidth, bool downHeight,
             float anchorX, float anchorY);
// The whole old picture shrinks to nothing at the centre over the new one.
void ShrinkOld(PieceList& pieces, int width, int height, float t);
// The new picture stretches in from the start edge while the old one is squeezed towards
// the far edge.
void Squeeze(PieceList& pieces, int width, int height, float t, bool horizontal);

// Draws the pieces in order into the frame.
void DrawPieces(const PieceList& pieces, const QImage& from, const QImage& to, QImage& frame);

}  // namespace picshow
