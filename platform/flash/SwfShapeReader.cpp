/*
 * Decodes shape definitions from the bit reader into ShapeRecords for BuildShape: first the style
 * arrays, then the stream of shape records. Style change records set the current fill0, fill1 and
 * line, and from shape version 2 on may open a new style group with its own styles and index
 * widths. Edge records become absolute edges tagged with the current group and styles. Positions
 * add up in 64 bits and are clamped to ±2^28. Reading stops at the end record or once the reader
 * fails; an unknown fill type moves the reader past its end so that every loop stops.
 */
#include "platform/flash/SwfShapeReader.h"

#include <algorithm>

namespace swf {
namespace {

// Edge coordinates are kept well inside int so that sums never overflow.
constexpr std::int64_t kCoordinateLimit = 1 << 28;

int ClampCoordinate(std::int64_t value)
{
    return static_cast<int>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit));
}

// From version 2 on, a count byte of 0xff means a 16-bit count follows; in version 1 it is just
// 255.
int ReadStyleCount(BitReader& reader, int shapeVersion)
{
    int count = reader.U8();
    if (count == 0xff && shapeVersion >= 2)
        count = reader.U16();
    return count;
}

void ReadGradient(BitReader& reader, int shapeVersion, FillStyle& style)
{
    // Spread codes 0 and 3 both mean Pad; every interpolation code but 1 stays in sRGB.
    const int spread = static_cast<int>(reader.UBits(2));
    const int interpolation = static_cast<int>(reader.UBits(2));
    // Four bits, so at most 15 stops.
    const int count = static_cast<int>(reader.UBits(4));
    style.spread = spread == 1 ? FillStyle::Spread::Reflect
                   : spread == 2 ? FillStyle::Spread::Repeat
                                 : FillStyle::Spread::Pad;
    style.linearRgb = interpolation == 1;
    for (int i = 0; i < count && !reader.Failed(); ++i) {
        GradientStop stop;
        // A byte of 0..255 becomes 0..1, so 255 is 1.0 and 51 is 0.2.
        stop.position = reader.U8() / 255.0;
        stop.color = shapeVersion >= 3 ? ReadRgba(reader) : ReadRgb(reader);
        style.stops.push_back(stop);
    }
}

std::vector<FillStyle> ReadFillStyles(BitReader& reader, int shapeVersion)
{
    const int count = ReadStyleCount(reader, shapeVersion);
    std::vector<FillStyle> styles;
    // The check on Failed stops a large count from running on over truncated data.
    for (int i = 0; i < count && !reader.Failed(); ++i)
        styles.push_back(ReadFillStyle(reader, shapeVersion));
    return styles;
}

Qt::PenCapStyle CapStyle(std::uint32_t code)
{
    // Codes 0 and 3 both give round caps.
    return code == 1 ? Qt::FlatCap : code == 2 ? Qt::SquareCap : Qt::RoundCap;
}

std::vector<LineStyle> ReadLineStyles(BitReader& reader, int shapeVersion)
{
    const int count = ReadStyleCount(reader, shapeVersion);
    std::vector<LineStyle> styles;
    for (int i = 0; i < count && !reader.Failed(); ++i) {
        LineStyle style;
        style.width = reader.U16();
        if (shapeVersion >= 4) {
            style.cap = CapStyle(reader.UBits(2));
            const std::uint32_t join = reader.UBits(2);
            // The fields must be read in this order: they are packed bits, and the miter limit and
            // colour come after them.
            style.hasFill = reader.UBits(1);
            reader.UBits(3);  // horizontal and vertical scaling, pixel hinting
            reader.UBits(5);  // reserved
            reader.UBits(1);  // no close
            reader.UBits(2);  // end cap: Qt has one cap per pen; the start cap is used
            style.join = join == 1 ? Qt::BevelJoin : join == 2 ? Qt::MiterJoin : Qt::RoundJoin;
            // The miter limit is present only for miter joins; other joins keep the default of 3.
            if (join == 2)
                style.miterLimit = reader.Fixed8();
            if (style.hasFill)
                style.fill = ReadFillStyle(reader, shapeVersion);
            else
                style.color = ReadRgba(reader);
        } else {
            style.color = shapeVersion >= 3 ? ReadRgba(reader) : ReadRgb(reader);
        }
        styles.push_back(style);
    }
    return styles;
}

}  // namespace

QColor ReadRgb(BitReader& reader)
{
    const int r = reader.U8();
    const int g = reader.U8();
    const int b = reader.U8();
    return QColor(r, g, b);
}

QColor ReadRgba(BitReader& reader)
{
    const int r = reader.U8();
    const int g = reader.U8();
    const int b = reader.U8();
    const int a = reader.U8();
    return QColor(r, g, b, a);
}

QRect ReadRect(BitReader& reader)
{
    // Four signed values of one 5-bit-given width, followed by byte alignment.
    const int bits = static_cast<int>(reader.UBits(5));
    const std::int64_t xMin = reader.SBits(bits);
    const std::int64_t xMax = reader.SBits(bits);
    const std::int64_t yMin = reader.SBits(bits);
    const std::int64_t yMax = reader.SBits(bits);
    reader.AlignBits();
    return QRect(QPoint(ClampCoordinate(xMin), ClampCoordinate(yMin)),
                 QPoint(ClampCoordinate(xMax), ClampCoordinate(yMax)));
}

QTransform ReadMatrix(BitReader& reader)
{
    // Scale defaults to 1 and skew to 0 when their flag bit is clear; translation is always
    // present.
    double scaleX = 1, scaleY = 1, skew0 = 0, skew1 = 0;
    if (reader.UBits(1)) {
        const int bits = static_cast<int>(reader.UBits(5));
        scaleX = reader.FBits(bits);
        scaleY = reader.FBits(bits);
    }
    if (reader.UBits(1)) {
        const int bits = static_cast<int>(reader.UBits(5));
        skew0 = reader.FBits(bits);
        skew1 = reader.FBits(bits);
    }
    const int bits = static_cast<int>(reader.UBits(5));
    const double x = reader.SBits(bits);
    const double y = reader.SBits(bits);
    reader.AlignBits();
    // skew0 lands in m12 and skew1 in m21.
    return QTransform(scaleX, skew0, skew1, scaleY, x, y);
}

ColorTransform ReadColorTransform(BitReader& reader, bool withAlpha)
{
    ColorTransform t;
    const bool hasAdd = reader.UBits(1);
    const bool hasMultiply = reader.UBits(1);
    const int bits = static_cast<int>(reader.UBits(4));
    // Multipliers are 8.8 fixed point: 256 reads as 1.0 and 128 as 0.5. They come before the
    // additions in the data, even though the add flag is read first.
    if (hasMultiply) {
        t.redMultiply = reader.SBits(bits) / 256.0;
        t.greenMultiply = reader.SBits(bits) / 256.0;
        t.blueMultiply = reader.SBits(bits) / 256.0;
        if (withAlpha)
            t.alphaMultiply = reader.SBits(bits) / 256.0;
    }
    if (hasAdd) {
        t.redAdd = reader.SBits(bits);
        t.greenAdd = reader.SBits(bits);
        t.blueAdd = reader.SBits(bits);
        if (withAlpha)
            t.alphaAdd = reader.SBits(bits);
    }
    reader.AlignBits();
    return t;
}

FillStyle ReadFillStyle(BitReader& reader, int shapeVersion)
{
    FillStyle style;
    const int type = reader.U8();
    switch (type) {
    case 0x00:
        style.kind = FillStyle::Kind::Solid;
        style.color = shapeVersion >= 3 ? ReadRgba(reader) : ReadRgb(reader);
        break;
    case 0x10:
    case 0x12:
    case 0x13:
        style.kind = type == 0x10   ? FillStyle::Kind::LinearGradient
                     : type == 0x12 ? FillStyle::Kind::RadialGradient
                                    : FillStyle::Kind::FocalGradient;
        style.matrix = ReadMatrix(reader);
        ReadGradient(reader, shapeVersion, style);
        // Only type 0x13 carries a focal point, clamped to -1..1.
        if (type == 0x13)
            style.focalPoint = std::clamp(reader.Fixed8(), -1.0, 1.0);
        break;
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        style.kind = FillStyle::Kind::Bitmap;
        style.bitmapId = reader.U16();
        style.matrix = ReadMatrix(reader);
        // 0x40 repeats and smooths, 0x41 clips and smooths, 0x42 repeats unsmoothed and 0x43 clips
        // unsmoothed.
        style.repeat = type == 0x40 || type == 0x42;
        style.smooth = type == 0x40 || type == 0x41;
        break;
    default:
        // An unknown fill type has an unknown length: the rest of the shape is unreadable.
        reader.Skip(reader.Remaining() + 1);
        break;
    }
    return style;
}

ShapeRecords ReadShapeRecords(BitReader& reader, int shapeVersion, ShapeRecords::StyleGroup styles)
{
    ShapeRecords records;
    records.groups.push_back(std::move(styles));
    // The widths of the style indexes in the records; each new style group replaces them.
    int fillBits = static_cast<int>(reader.UBits(4));
    int lineBits = static_cast<int>(reader.UBits(4));
    std::int64_t x = 0, y = 0;
    int fill0 = 0, fill1 = 0, line = 0;
    while (!reader.Failed()) {
        // A first bit of 0 marks a style change record, and if its five flags are also zero it is
        // the end record.
        if (reader.UBits(1) == 0) {
            const std::uint32_t flags = reader.UBits(5);
            if (flags == 0)
                break;
            // A move sets an absolute position, not a delta.
            if (flags & 0x01) {
                const int bits = static_cast<int>(reader.UBits(5));
                x = reader.SBits(bits);
                y = reader.SBits(bits);
            }
            if (flags & 0x02)
                fill0 = static_cast<int>(reader.UBits(fillBits));
            if (flags & 0x04)
                fill1 = static_cast<int>(reader.UBits(fillBits));
            if (flags & 0x08)
                line = static_cast<int>(reader.UBits(lineBits));
            // Version 1 ignores this flag and reads no styles. A new group resets the current
            // styles to 0, because indexes now refer to the new group.
            if ((flags & 0x10) && shapeVersion >= 2) {
                ShapeRecords::StyleGroup group;
                group.fills = ReadFillStyles(reader, shapeVersion);
                group.lines = ReadLineStyles(reader, shapeVersion);
                fillBits = static_cast<int>(reader.UBits(4));
                lineBits = static_cast<int>(reader.UBits(4));
                records.groups.push_back(std::move(group));
                fill0 = fill1 = line = 0;
            }
            continue;
        }
        Edge edge;
        edge.from = QPoint(ClampCoordinate(x), ClampCoordinate(y));
        const bool straight = reader.UBits(1);
        // The width is stored less 2, so a field of 0 means 2-bit deltas.
        const int bits = static_cast<int>(reader.UBits(4)) + 2;
        if (straight) {
            std::int64_t dx = 0, dy = 0;
            // The general-line flag means both deltas follow; otherwise the next bit picks the
            // vertical or the horizontal delta alone.
            if (reader.UBits(1)) {
                dx = reader.SBits(bits);
                dy = reader.SBits(bits);
            } else if (reader.UBits(1)) {
                dy = reader.SBits(bits);
            } else {
                dx = reader.SBits(bits);
            }
            x = ClampCoordinate(x + dx);
            y = ClampCoordinate(y + dy);
        } else {
            edge.curved = true;
            // The control point is a delta from the current position, and the anchor is a delta
            // from the control point.
            const std::int64_t cx = ClampCoordinate(x + reader.SBits(bits));
            const std::int64_t cy = ClampCoordinate(y + reader.SBits(bits));
            edge.control = QPoint(static_cast<int>(cx), static_cast<int>(cy));
            x = ClampCoordinate(cx + reader.SBits(bits));
            y = ClampCoordinate(cy + reader.SBits(bits));
        }
        edge.to = QPoint(static_cast<int>(x), static_cast<int>(y));
        // An edge read partly from a failed reader is dropped.
        if (reader.Failed())
            break;
        // Edges belong to the latest group read.
        records.edges.push_back({edge, static_cast<int>(records.groups.size()) - 1, fill0, fill1, line});
    }
    reader.AlignBits();
    return records;
}

ShapeRecords ReadShapeWithStyle(BitReader& reader, int shapeVersion)
{
    ShapeRecords::StyleGroup styles;
    styles.fills = ReadFillStyles(reader, shapeVersion);
    styles.lines = ReadLineStyles(reader, shapeVersion);
    return ReadShapeRecords(reader, shapeVersion, std::move(styles));
}

}  // namespace swf
