#include "platform/flash/SwfCoverageFill.h"

#include "platform/flash/SwfPixelMath.h"
#include "platform/flash/SwfUnderLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace swf {
namespace {

// Largest distance, in device pixels, between a curve and the lines that replace it.
constexpr double kFlatness = 0.05;
constexpr int kMaxCurveSegments = 64;

// The first cell from `from` on (up to `end`) that is not +0, eight at a time: untouched
// cells hold +0, whose bits are all zero.
int NextTouched(const float* row, int from, int end)
{
    int at = from;
    while (at + 8 <= end) {
        std::uint64_t words[4];
        std::memcpy(words, row + at, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) != 0)
            break;
        at += 8;
    }
    while (at < end && row[at] == 0.f)
        ++at;
    return at;
}

// Opaque runs, two pixels a store.
void FillPixels(QRgb* out, int count, QRgb pixel)
{
    const std::uint64_t pair = (std::uint64_t(pixel) << 32) | pixel;
    int i = 0;
    for (; i + 2 <= count; i += 2)
        std::memcpy(out + i, &pair, sizeof pair);
    if (i < count)
        out[i] = pixel;
}

}  // namespace

template <typename Paint>
void CoverageFill::Blend(bool evenOdd, Paint&& paint)
{
    auto alphaOf = [evenOdd](float sum) {
        float coverage = std::abs(sum);
        if (coverage > 1) {
            // Even-odd: coverage folds back every second crossing.
            coverage = evenOdd ? coverage - 2 * std::floor(coverage * 0.5f) : 1;
            coverage = coverage > 1 ? 2 - coverage : coverage;
        }
        return static_cast<unsigned>(coverage * 255 + 0.5f);
    };
    const int stride = m_width + 2;
    for (int y = 0; y < m_height; ++y) {
        float* row = &m_cover[size_t(y) * stride];
        // Left of the first touched cell nothing is covered; right of the last one the
        // contours have closed, so nothing is either.
        const int rowEnd = std::min(m_rowEnd[y], m_width);
        float sum = 0;
        int x = m_rowStart[y];
        while (x < rowEnd) {
            sum += row[x];
            row[x] = 0;
            // Cells no line touched keep the coverage of the cell before them.
            const int end = NextTouched(row, x + 1, rowEnd);
            if (const unsigned alpha = alphaOf(sum))
                paint(m_top + y, m_left + x, end - x, alpha);
            x = end;
        }
        row[m_width] = row[m_width + 1] = 0;
    }
}

bool CoverageFill::Fill(QImage& image, const QRectF& area, const QPainterPath& path, const QTransform& transform,
                        QRgb color)
{
    if (!transform.isAffine() || path.isEmpty() || image.devicePixelRatio() != 1 ||
        (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32))
        return false;
    if (!Rasterize(path, transform, area & QRectF(image.rect()), Outside::Refuse))
        return false;
    if (qAlpha(color) == 0) {
        Clear();
        return true;
    }
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    Blend(path.fillRule() == Qt::OddEvenFill, [&](int y, int x, int count, unsigned alpha) {
        QRgb* out = reinterpret_cast<QRgb*>(bits + y * bytesPerLine) + x;
        const QRgb source = alpha >= 255 ? color : ByteMul(color, alpha);
        const unsigned rest = 255 - qAlpha(source);
        if (rest == 0) {
            FillPixels(out, count, source);
            return;
        }
        for (int i = 0; i < count; ++i)
            out[i] = source + ByteMul(out[i], rest);
    });
    return true;
}

bool CoverageFill::FillUnder(UnderLayer& layer, const QPainterPath& path, const QTransform& transform, QRgb color)
{
    if (!transform.isAffine() || path.isEmpty())
        return false;
    if (!Rasterize(path, transform, QRectF(layer.Area()), Outside::Cut, &layer))
        return false;
    if (qAlpha(color) == 0) {
        Clear();
        return true;
    }
    // Each row goes to the layer whole, so that it looks up the row's stretches once.
    int runsRow = 0;
    m_runs.clear();
    Blend(path.fillRule() == Qt::OddEvenFill, [&](int y, int x, int count, unsigned alpha) {
        if (y != runsRow) {
            layer.BlendUnder(runsRow, m_runs);
            m_runs.clear();
            runsRow = y;
        }
        const bool whole = alpha >= 255;
        m_runs.push_back({x, count, whole ? color : ByteMul(color, alpha), whole && qAlpha(color) == 255});
    });
    layer.BlendUnder(runsRow, m_runs);
    return true;
}

bool CoverageFill::Rasterize(const QPainterPath& path, const QTransform& transform, const QRectF& inside,
                             Outside outside, const UnderLayer* hiding)
{
    Flatten(path, transform);
    m_width = m_height = 0;
    if (m_lines.empty())
        return true;
    float left = m_lines[0].x0, right = left, top = m_lines[0].y0, bottom = top;
    bool finite = true;
    for (const Line& line : m_lines) {
        left = std::min({left, line.x0, line.x1});
        right = std::max({right, line.x0, line.x1});
        top = std::min({top, line.y0, line.y1});
        bottom = std::max({bottom, line.y0, line.y1});
        finite = finite && std::isfinite(line.x0 + line.y0 + line.x1 + line.y1);
    }
    // Transforms nested deep enough overflow single precision: such a shape is refused.
    if (!finite)
        return false;
    const bool within = left >= inside.left() && top >= inside.top() && right <= inside.right() && bottom <= inside.bottom();
    if (!within) {
        if (outside == Outside::Refuse)
            return false;
        left = std::max(left, float(inside.left()));
        top = std::max(top, float(inside.top()));
        right = std::min(right, float(inside.right()));
        bottom = std::min(bottom, float(inside.bottom()));
        if (left >= right || top >= bottom) {
            m_lines.clear();
            return true;
        }
    }
    const int pixelsRight = static_cast<int>(std::ceil(inside.right()));
    const int pixelsBottom = static_cast<int>(std::ceil(inside.bottom()));
    m_left = static_cast<int>(std::floor(left));
    m_top = static_cast<int>(std::floor(top));
    m_width = std::max(1, static_cast<int>(std::ceil(right)) - m_left);
    m_height = std::max(1, static_cast<int>(std::ceil(bottom)) - m_top);
    if (m_left + m_width > pixelsRight || m_top + m_height > pixelsBottom ||
        std::int64_t(m_width) * m_height > kMaxPixels) {
        m_width = m_height = 0;
        return false;
    }
    const size_t cells = size_t(m_width + 2) * m_height;
    if (m_cover.size() < cells)  // grown as shapes need, so that small ones stay cheap
        m_cover.resize(cells, 0.f);
    m_rowStart.assign(size_t(m_height), m_width + 2);
    m_rowEnd.assign(size_t(m_height), 0);
    m_rowHidden.assign(size_t(m_height), 0);
    if (hiding)
        for (int y = 0; y < m_height; ++y)
            m_rowHidden[size_t(y)] = hiding->HidesRow(m_top + y, m_left, m_left + m_width);
    for (const Line& line : m_lines) {
        if (within)
            Accumulate(line);
        else
            AccumulateCut(line);
    }
    return true;
}

void CoverageFill::Clear()
{
    std::fill_n(m_cover.begin(), size_t(m_width + 2) * m_height, 0.f);
}

void CoverageFill::Flatten(const QPainterPath& path, const QTransform& transform)
{
    m_lines.clear();
    QPointF start, at;
    auto lineTo = [&](const QPointF& to) {
        if (to != at)
            m_lines.push_back({float(at.x()), float(at.y()), float(to.x()), float(to.y())});
        at = to;
    };
    // The transform is affine (checked by Fill): mapped inline, without QTransform's
    // general case.
    auto map = [&transform](const QPainterPath::Element& e) {
        return QPointF(transform.m11() * e.x + transform.m21() * e.y + transform.dx(),
                       transform.m12() * e.x + transform.m22() * e.y + transform.dy());
    };
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        const QPointF p = map(e);
        if (e.type == QPainterPath::MoveToElement) {
            lineTo(start);  // every contour is closed
            start = at = p;
        } else if (e.type == QPainterPath::LineToElement) {
            lineTo(p);
        } else if (e.type == QPainterPath::CurveToElement && i + 2 < count) {
            const QPointF c1 = p;
            const QPointF c2 = map(path.elementAt(i + 1));
            const QPointF end = map(path.elementAt(i + 2));
            i += 2;
            const QPointF d1 = at - 2 * c1 + c2, d2 = c1 - 2 * c2 + end;
            // A cubic strays at most 3/4 of its larger second difference from its chord,
            // less by the square of the number of segments.
            const double bend = std::sqrt(std::max(QPointF::dotProduct(d1, d1), QPointF::dotProduct(d2, d2)));
            const int segments = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * bend / kFlatness))), 1,
                                            kMaxCurveSegments);
            const QPointF from = at;
            for (int s = 1; s < segments; ++s) {
                const double t = double(s) / segments, u = 1 - t;
                lineTo(u * u * u * from + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * end);
            }
            lineTo(end);
        }
    }
    lineTo(start);
}

// Adds the signed area that `line` covers to the left-closed cells of each row it
// crosses (the accumulation scheme of font rasterizers): a running sum along a row then
// gives the winding coverage of each pixel.
void CoverageFill::Accumulate(const Line& line)
{
    const float fx0 = std::clamp(line.x0 - m_left, 0.f, float(m_width));
    const float fy0 = std::clamp(line.y0 - m_top, 0.f, float(m_height));
    const float fx1 = std::clamp(line.x1 - m_left, 0.f, float(m_width));
    const float fy1 = std::clamp(line.y1 - m_top, 0.f, float(m_height));
    if (fy0 == fy1)
        return;
    const bool down = fy0 < fy1;
    const float direction = down ? 1.f : -1.f;
    const float x0 = down ? fx0 : fx1, y0 = down ? fy0 : fy1;
    const float x1 = down ? fx1 : fx0, y1 = down ? fy1 : fy0;
    const float dxdy = (x1 - x0) / (y1 - y0);
    const int stride = m_width + 2;
    float x = x0;
    const int yEnd = std::min(m_height, static_cast<int>(std::ceil(y1)));
    for (int y = static_cast<int>(y0); y < yEnd; ++y) {
        float* row = &m_cover[size_t(y) * stride];
        const float dy = std::min(float(y + 1), y1) - std::max(float(y), y0);
        // Kept inside the box: rounding may carry a line that ends on its edge past it.
        const float xNext = std::clamp(x + dxdy * dy, 0.f, float(m_width));
        if (m_rowHidden[size_t(y)]) {
            x = xNext;
            continue;
        }
        const float d = dy * direction;
        const float left = std::min(x, xNext), right = std::max(x, xNext);
        const float leftFloor = std::floor(left);
        const int leftCell = static_cast<int>(leftFloor);
        const float rightCeil = std::ceil(right);
        const int rightCell = static_cast<int>(rightCeil);
        m_rowStart[y] = std::min(m_rowStart[y], leftCell);
        m_rowEnd[y] = std::max(m_rowEnd[y], std::max(rightCell, leftCell + 1) + 1);
        if (rightCell <= leftCell + 1) {
            // Within one pixel column: the part right of the line's middle is covered.
            const float middle = 0.5f * (x + xNext) - leftFloor;
            row[leftCell] += d - d * middle;
            row[leftCell + 1] += d * middle;
        } else {
            const float slope = 1 / (right - left);
            const float leftPart = left - leftFloor;
            const float first = 0.5f * slope * (1 - leftPart) * (1 - leftPart);
            const float rightPart = right - rightCeil + 1;
            const float last = 0.5f * slope * rightPart * rightPart;
            row[leftCell] += d * first;
            if (rightCell == leftCell + 2) {
                row[leftCell + 1] += d * (1 - first - last);
            } else {
                const float second = slope * (1.5f - leftPart);
                row[leftCell + 1] += d * (second - first);
                for (int cell = leftCell + 2; cell < rightCell - 1; ++cell)
                    row[cell] += d * slope;
                const float before = second + float(rightCell - leftCell - 3) * slope;
                row[rightCell - 1] += d * (1 - before - last);
            }
            row[rightCell] += d * last;
        }
        x = xNext;
    }
}

// Adds a line that may reach outside the box. Parts above or below it add nothing to the
// rows inside; parts left of it cover everything to their right, as a vertical line on
// the box's left edge does; parts right of it cover nothing inside, as one on its right
// edge does.
void CoverageFill::AccumulateCut(const Line& line)
{
    const float width = float(m_width), height = float(m_height);
    float x0 = line.x0 - m_left, y0 = line.y0 - m_top, x1 = line.x1 - m_left, y1 = line.y1 - m_top;
    if (y0 == y1 || (y0 <= 0 && y1 <= 0) || (y0 >= height && y1 >= height))
        return;
    const auto xAt = [&](float y) { return x0 + (x1 - x0) * ((y - y0) / (y1 - y0)); };
    const float cutTop = std::clamp(y0, 0.f, height), cutBottom = std::clamp(y1, 0.f, height);
    const float cutX0 = xAt(cutTop), cutX1 = xAt(cutBottom);
    x0 = cutX0, y0 = cutTop, x1 = cutX1, y1 = cutBottom;
    // Where the line crosses the left and right edges, in order along it.
    float cuts[2];
    int cutCount = 0;
    for (const float edge : {0.f, width})
        if ((x0 - edge) * (x1 - edge) < 0)
            cuts[cutCount++] = (edge - x0) / (x1 - x0);
    if (cutCount == 2 && cuts[0] > cuts[1])
        std::swap(cuts[0], cuts[1]);
    float from = 0;
    for (int i = 0; i <= cutCount; ++i) {
        const float to = i < cutCount ? cuts[i] : 1;
        const float ax = std::clamp(x0 + (x1 - x0) * from, 0.f, width), ay = y0 + (y1 - y0) * from;
        const float bx = std::clamp(x0 + (x1 - x0) * to, 0.f, width), by = y0 + (y1 - y0) * to;
        Accumulate({ax + m_left, ay + m_top, bx + m_left, by + m_top});
        from = to;
    }
}

}  // namespace swf
