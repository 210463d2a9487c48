/*
 * Reads DefineMorphShape and DefineMorphShape2 tags into two parallel shape descriptions, and
 * blends them into one drawable shape for a given ratio. ReadMorphShape reads each fill and line
 * style as a start and end pair into two style groups. It then reads the start edges and, after
 * seeking to the offset the tag gives, the end edges. InterpolateMorph pairs styles and edges by
 * their index, blends each numeric field linearly with the Mix overloads, and hands the merged
 * records to BuildShape.
 */
#include "platform/flash/SwfMorphReader.h"

#include "platform/flash/SwfShapeReader.h"

#include <algorithm>
#include <cmath>

namespace swf {
namespace {

// Morph styles come in pairs: the start style, then (field by field) the end style.
void ReadMorphFill(BitReader& reader, FillStyle& start, FillStyle& end)
{
    // 0x00 is a solid colour, 0x10, 0x12 and 0x13 are gradients, and 0x40 to 0x43 are bitmaps. The
    // kind, bitmap id and flags are shared by both ends, and only colours, matrices, stops and
    // focal points differ.
    const int type = reader.U8();
    if (type == 0x00) {
        start.color = ReadRgba(reader);
        end.color = ReadRgba(reader);
    } else if (type == 0x10 || type == 0x12 || type == 0x13) {
        start.kind = end.kind = type == 0x10   ? FillStyle::Kind::LinearGradient
                                : type == 0x12 ? FillStyle::Kind::RadialGradient
                                               : FillStyle::Kind::FocalGradient;
        start.matrix = ReadMatrix(reader);
        end.matrix = ReadMatrix(reader);
        // Only the low 4 bits count the stops, so at most 15 pairs are read. Each stop's start and
        // end are interleaved in the file.
        const int count = reader.U8() & 0x0f;
        for (int i = 0; i < count && !reader.Failed(); ++i) {
            GradientStop s, e;
            s.position = reader.U8() / 255.0;
            s.color = ReadRgba(reader);
            e.position = reader.U8() / 255.0;
            e.color = ReadRgba(reader);
            start.stops.push_back(s);
            end.stops.push_back(e);
        }
        if (type == 0x13) {
            // Clamped to -1..1 so that a focal point cannot leave the gradient circle.
            start.focalPoint = std::clamp(reader.Fixed8(), -1.0, 1.0);
            end.focalPoint = std::clamp(reader.Fixed8(), -1.0, 1.0);
        }
    } else if (type >= 0x40 && type <= 0x43) {
        start.kind = end.kind = FillStyle::Kind::Bitmap;
        start.bitmapId = end.bitmapId = reader.U16();
        start.matrix = ReadMatrix(reader);
        end.matrix = ReadMatrix(reader);
        // 0x40 and 0x42 repeat the bitmap, and 0x40 and 0x41 smooth it. So 0x43, for example, is
        // clipped and unsmoothed.
        start.repeat = end.repeat = type == 0x40 || type == 0x42;
        start.smooth = end.smooth = type == 0x40 || type == 0x41;
    } else {
        // An unknown type has no known size, so the read is pushed one byte past the end. Later
        // reads then run past the end instead of taking the style's bytes as other fields.
        reader.Skip(reader.Remaining() + 1);
    }
}

int ReadCount(BitReader& reader)
{
    // A count byte of 0xff means the real count follows as 16 bits: 0x05 gives 5, and 0xff then
    // 300 gives 300.
    const int count = reader.U8();
    return count == 0xff ? reader.U16() : count;
}

double Mix(double a, double b, double t)
{
    // Linear blend: a = 100, b = 200 and t = 0.25 give 125.
    return a + (b - a) * t;
}

QColor Mix(const QColor& a, const QColor& b, double t)
{
    // Each channel, alpha included, is blended and rounded on its own.
    return QColor(static_cast<int>(std::lround(Mix(a.red(), b.red(), t))),
                  static_cast<int>(std::lround(Mix(a.green(), b.green(), t))),
                  static_cast<int>(std::lround(Mix(a.blue(), b.blue(), t))),
                  static_cast<int>(std::lround(Mix(a.alpha(), b.alpha(), t))));
}

QPoint Mix(const QPoint& a, const QPoint& b, double t)
{
    return QPoint(static_cast<int>(std::lround(Mix(a.x(), b.x(), t))), static_cast<int>(std::lround(Mix(a.y(), b.y(), t))));
}

QTransform Mix(const QTransform& a, const QTransform& b, double t)
{
    return QTransform(Mix(a.m11(), b.m11(), t), Mix(a.m12(), b.m12(), t), Mix(a.m21(), b.m21(), t),
                      Mix(a.m22(), b.m22(), t), Mix(a.dx(), b.dx(), t), Mix(a.dy(), b.dy(), t));
}

FillStyle Mix(const FillStyle& a, const FillStyle& b, double t)
{
    // Kind, bitmap id, repeat and smoothing come from the start style. Stops are blended only up
    // to the shorter list, and any extra start stops are kept as they are.
    FillStyle out = a;
    out.color = Mix(a.color, b.color, t);
    out.matrix = Mix(a.matrix, b.matrix, t);
    out.focalPoint = Mix(a.focalPoint, b.focalPoint, t);
    for (size_t i = 0; i < out.stops.size() && i < b.stops.size(); ++i) {
        out.stops[i].position = Mix(a.stops[i].position, b.stops[i].position, t);
        out.stops[i].color = Mix(a.stops[i].color, b.stops[i].color, t);
    }
    return out;
}

// A straight edge as a curve with its control point in the middle, so that it can be
// blended with a curved partner.
Edge AsCurve(const Edge& e)
{
    // From (0,0) to (10,4), the control point is (5,2), so the curve has the same straight path.
    return e.curved ? e : Edge{e.from, (e.from + e.to) / 2, e.to, true};
}

}  // namespace

MorphShape ReadMorphShape(int tagCode, BitReader& reader)
{
    MorphShape morph;
    // The start and end bounds are read only to move past them.
    ReadRect(reader);
    ReadRect(reader);
    if (tagCode == kDefineMorphShape2) {
        ReadRect(reader);
        ReadRect(reader);
        reader.U8();  // stroke scaling flags
    }
    // The offset counts from the byte after this field, which is why the position is taken after
    // reading it.
    const std::uint32_t endEdgesOffset = reader.U32();
    const std::int64_t endEdgesAt = reader.Position() + endEdgesOffset;

    ShapeRecords::StyleGroup startStyles, endStyles;
    const int fillCount = ReadCount(reader);
    for (int i = 0; i < fillCount && !reader.Failed(); ++i) {
        FillStyle start, end;
        ReadMorphFill(reader, start, end);
        startStyles.fills.push_back(start);
        endStyles.fills.push_back(end);
    }
    const int lineCount = ReadCount(reader);
    for (int i = 0; i < lineCount && !reader.Failed(); ++i) {
        LineStyle start, end;
        start.width = reader.U16();
        end.width = reader.U16();
        if (tagCode == kDefineMorphShape2) {
            const std::uint32_t cap = reader.UBits(2);
            const std::uint32_t join = reader.UBits(2);
            const bool hasFill = reader.UBits(1);
            // The remaining 11 flag bits are read past, which completes the 16 bits before the
            // next byte-aligned field.
            reader.UBits(11);
            // Cap 1 is flat and 2 is square, and any other value is round. Join 1 is bevel and 2
            // is miter, and only a miter join has a miter limit in the file.
            start.cap = end.cap = cap == 1 ? Qt::FlatCap : cap == 2 ? Qt::SquareCap : Qt::RoundCap;
            start.join = end.join = join == 1 ? Qt::BevelJoin : join == 2 ? Qt::MiterJoin : Qt::RoundJoin;
            if (join == 2)
                start.miterLimit = end.miterLimit = reader.Fixed8();
            if (hasFill) {
                start.hasFill = end.hasFill = true;
                ReadMorphFill(reader, start.fill, end.fill);
            } else {
                start.color = ReadRgba(reader);
                end.color = ReadRgba(reader);
            }
        } else {
            start.color = ReadRgba(reader);
            end.color = ReadRgba(reader);
        }
        startStyles.lines.push_back(start);
        endStyles.lines.push_back(end);
    }
    morph.start = ReadShapeRecords(reader, 3, std::move(startStyles));
    // The end edges are found by the offset and not by where the start records stopped, so extra
    // or missing bytes in the start records do not shift them.
    reader.Seek(endEdgesAt);
    morph.end = ReadShapeRecords(reader, 3, std::move(endStyles));
    return morph;
}

BuiltShape InterpolateMorph(const MorphShape& morph, int ratio)
{
    // The ratio is clamped and scaled to 0..1: 32768 gives about 0.50002.
    const double t = std::clamp(ratio, 0, 65535) / 65535.0;
    ShapeRecords records;
    records.groups.push_back({});
    auto& group = records.groups.front();
    // Each side must have at least one style group, because only the front group of each is used.
    const auto& startGroup = morph.start.groups.front();
    const auto& endGroup = morph.end.groups.front();
    for (size_t i = 0; i < startGroup.fills.size(); ++i)
        group.fills.push_back(i < endGroup.fills.size() ? Mix(startGroup.fills[i], endGroup.fills[i], t)
                                                        : startGroup.fills[i]);
    for (size_t i = 0; i < startGroup.lines.size(); ++i) {
        LineStyle line = startGroup.lines[i];
        if (i < endGroup.lines.size()) {
            // The width is blended as a number and stored back in the style's width field.
            line.width = Mix(line.width, endGroup.lines[i].width, t);
            line.color = Mix(line.color, endGroup.lines[i].color, t);
            line.fill = Mix(line.fill, endGroup.lines[i].fill, t);
        }
        records.groups.front().lines.push_back(line);
    }
    // Edges are paired by their index, and a start edge with no end partner is drawn unchanged.
    for (size_t i = 0; i < morph.start.edges.size(); ++i) {
        ShapeRecords::StyledEdge styled = morph.start.edges[i];
        // Every edge points at group 0, the single merged group built above.
        styled.group = 0;
        if (i < morph.end.edges.size()) {
            const Edge& b = morph.end.edges[i].edge;
            const Edge& a = styled.edge;
            // If either edge is curved, both are made curves so that their control points can be
            // blended. Two straight edges stay straight.
            if (a.curved || b.curved) {
                const Edge ca = AsCurve(a), cb = AsCurve(b);
                styled.edge = Edge{Mix(ca.from, cb.from, t), Mix(ca.control, cb.control, t), Mix(ca.to, cb.to, t), true};
            } else {
                styled.edge = Edge{Mix(a.from, b.from, t), {}, Mix(a.to, b.to, t), false};
            }
        }
        records.edges.push_back(styled);
    }
    return BuildShape(records);
}

}  // namespace swf
