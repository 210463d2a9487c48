/*
 * Turns decoded shape records into a BuiltShape. Edges are sorted by style group, and each edge
 * goes to the fill on each of its sides and to its line style; fill0 edges are reversed so that
 * every fill's edges run with the fill on one side. Each fill's edges are then chained end to
 * start into closed contours. Each group becomes one layer, fills then strokes, and the shape's
 * outline, bounds, widest stroke and bitmap flag grow as each group is added.
 */
#include "platform/flash/SwfShape.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace swf {
namespace {

// Puts x in the high 32 bits and y in the low; y goes through unsigned so that a negative y is not
// sign-extended over the bits of x.
struct PointHash {
    size_t operator()(const QPoint& p) const
    {
        return std::hash<long long>()((static_cast<long long>(p.x()) << 32) ^ static_cast<unsigned>(p.y()));
    }
};

// The control point stays as it is, because a quadratic curve traced backwards has the same
// control point.
Edge Reversed(const Edge& e)
{
    return Edge{e.to, e.control, e.from, e.curved};
}

void AddEdge(QPainterPath& path, const Edge& e)
{
    if (e.curved)
        path.quadTo(e.control, e.to);
    else
        path.lineTo(e.to);
}

// Edges whose fill lies on one side, oriented so that the fill is always on the same
// side; chaining end to start then yields closed contours.
QPainterPath ChainContours(const std::vector<Edge>& edges, Qt::FillRule rule)
{
    // A multimap, since several edges of one fill may start at the same point.
    std::unordered_multimap<QPoint, size_t, PointHash> byStart;
    for (size_t i = 0; i < edges.size(); ++i)
        byStart.emplace(edges[i].from, i);
    std::vector<bool> used(edges.size(), false);
    QPainterPath path;
    path.setFillRule(rule);
    // Each unused edge starts a contour, which then follows unused edges that start where the last
    // one ended. The contour is closed whether the walk got back to its start or stopped at a dead
    // end.
    for (size_t first = 0; first < edges.size(); ++first) {
        if (used[first])
            continue;
        used[first] = true;
        path.moveTo(edges[first].from);
        AddEdge(path, edges[first]);
        QPoint at = edges[first].to;
        const QPoint start = edges[first].from;
        while (at != start) {
            auto [begin, end] = byStart.equal_range(at);
            // At a point where several unused edges start, the first one in the map's order is
            // taken.
            auto next = std::find_if(begin, end, [&](const auto& entry) { return !used[entry.second]; });
            if (next == end)
                break;
            used[next->second] = true;
            AddEdge(path, edges[next->second]);
            at = edges[next->second].to;
        }
        path.closeSubpath();
    }
    return path;
}

}  // namespace

BuiltShape BuildShape(const ShapeRecords& records)
{
    BuiltShape shape;
    shape.outline.setFillRule(Qt::WindingFill);
    // Edges whose group index is outside the groups are dropped.
    std::vector<std::vector<const ShapeRecords::StyledEdge*>> edgesByGroup(records.groups.size());
    for (const auto& styled : records.edges)
        if (styled.group >= 0 && styled.group < static_cast<int>(edgesByGroup.size()))
            edgesByGroup[styled.group].push_back(&styled);
    for (size_t g = 0; g < records.groups.size(); ++g) {
        const auto& group = records.groups[g];
        std::vector<std::vector<Edge>> fillEdges(group.fills.size());
        std::vector<QPainterPath> linePaths(group.lines.size());
        // The point where each line style's path last ended; INT_MIN matches no clamped
        // coordinate, so the first edge always starts with a moveTo.
        std::vector<QPoint> linePen(group.lines.size(), QPoint(INT_MIN, INT_MIN));
        for (const auto* edge : edgesByGroup[g]) {
            const auto& styled = *edge;
            // Style indexes are 1-based; 0 and indexes past the group's styles add nothing.
            if (styled.fill0 > 0 && styled.fill0 <= static_cast<int>(fillEdges.size()))
                fillEdges[styled.fill0 - 1].push_back(Reversed(styled.edge));
            if (styled.fill1 > 0 && styled.fill1 <= static_cast<int>(fillEdges.size()))
                fillEdges[styled.fill1 - 1].push_back(styled.edge);
            if (styled.line > 0 && styled.line <= static_cast<int>(linePaths.size())) {
                const int i = styled.line - 1;
                // An edge that continues from the previous one joins its subpath, so joins are
                // drawn only between connected edges.
                if (linePen[i] != styled.edge.from)
                    linePaths[i].moveTo(styled.edge.from);
                AddEdge(linePaths[i], styled.edge);
                linePen[i] = styled.edge.to;
            }
        }
        BuiltShape::Layer layer;
        for (size_t i = 0; i < fillEdges.size(); ++i) {
            if (fillEdges[i].empty())
                continue;
            QPainterPath path = ChainContours(fillEdges[i], records.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
            shape.outline.addPath(path);
            layer.fills.push_back({group.fills[i], std::move(path)});
        }
        for (const auto& fill : layer.fills) {
            shape.bounds |= fill.path.boundingRect();
            shape.hasBitmapFill |= fill.style.kind == FillStyle::Kind::Bitmap;
        }
        for (size_t i = 0; i < linePaths.size(); ++i) {
            if (linePaths[i].isEmpty())
                continue;
            const double width = group.lines[i].width;
            shape.widestStroke = std::max(shape.widestStroke, width);
            // Miter joins may reach further than half the width.
            const double reach = width / 2 * std::max(1.0, group.lines[i].miterLimit);
            shape.bounds |= linePaths[i].boundingRect().adjusted(-reach, -reach, reach, reach);
            // A stroke filled with a bitmap also counts as a bitmap fill.
            shape.hasBitmapFill |= group.lines[i].hasFill && group.lines[i].fill.kind == FillStyle::Kind::Bitmap;
            layer.strokes.push_back({group.lines[i], std::move(linePaths[i])});
        }
        shape.layers.push_back(std::move(layer));
    }
    return shape;
}

}  // namespace swf
