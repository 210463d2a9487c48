#pragma once
// Readers of the basic records: colours, matrices, colour transforms, fill and line
// styles, and the edge records of shapes, glyphs and morph shapes.
#include "platform/flash/SwfBitReader.h"
#include "platform/flash/SwfColorTransform.h"
#include "platform/flash/SwfShape.h"

#include <QRect>

namespace swf {

QColor ReadRgb(BitReader& reader);
QColor ReadRgba(BitReader& reader);
QRect ReadRect(BitReader& reader);
QTransform ReadMatrix(BitReader& reader);
ColorTransform ReadColorTransform(BitReader& reader, bool withAlpha);

// One fill style of DefineShape `shapeVersion` (1 to 4).
FillStyle ReadFillStyle(BitReader& reader, int shapeVersion);

// The style arrays and records of DefineShape 1 to 4 (SHAPEWITHSTYLE).
ShapeRecords ReadShapeWithStyle(BitReader& reader, int shapeVersion);

// Records without style arrays (SHAPE), as glyphs and morph shapes carry them; `styles`
// becomes the first style group.
ShapeRecords ReadShapeRecords(BitReader& reader, int shapeVersion, ShapeRecords::StyleGroup styles);

}  // namespace swf
