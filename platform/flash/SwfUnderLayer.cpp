#include "platform/flash/SwfUnderLayer.h"

#include "platform/flash/SwfPixelMath.h"

#include <algorithm>
#include <cstring>

namespace swf {

void UnderLayer::Begin(const QRect& area)
{
    m_area = area.normalized();
    m_pixels.assign(size_t(m_area.width()) * size_t(m_area.height()), 0);
    m_opaque.resize(size_t(m_area.height()));
    for (auto& spans : m_opaque)
        spans.clear();
    m_cursorRow = -1;
}

bool UnderLayer::Hides(const QRect& box) const
{
    const QRect inside = box & m_area;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        if (!HidesRow(y, inside.left(), inside.left() + inside.width()))
            return false;
    return true;
}

bool UnderLayer::HidesRow(int y, int left, int right) const
{
    const auto& spans = m_opaque[size_t(y - m_area.top())];
    left -= m_area.left();
    right -= m_area.left();
    // The first span that ends right of the left edge must hold the whole stretch.
    const auto span = std::upper_bound(spans.begin(), spans.end(), left,
                                       [](int column, const Span& s) { return column < s.end; });
    return span != spans.end() && span->begin <= left && span->end >= right;
}

size_t UnderLayer::FirstSpanAfter(int y, int column)
{
    const auto& spans = m_opaque[size_t(y - m_area.top())];
    size_t index = 0;
    if (y == m_cursorRow && column >= m_cursorColumn) {
        index = m_cursorSpan;
        while (index < spans.size() && spans[index].end <= column)
            ++index;
    } else {
        index = size_t(std::upper_bound(spans.begin(), spans.end(), column,
                                        [](int c, const Span& s) { return c < s.end; }) -
                       spans.begin());
    }
    return index;
}

void UnderLayer::BlendUnder(int y, int x, int count, QRgb source, bool opaque)
{
    auto& spans = m_opaque[size_t(y - m_area.top())];
    QRgb* row = &m_pixels[size_t(y - m_area.top()) * size_t(m_area.width())];
    const int begin = x - m_area.left(), end = begin + count;
    size_t span = FirstSpanAfter(y, begin);
    for (int at = begin; at < end;) {
        if (span < spans.size() && spans[span].begin <= at) {
            at = spans[span].end;  // opaque already: what goes under it is hidden
            ++span;
            continue;
        }
        const int gapEnd = span < spans.size() ? std::min(end, spans[span].begin) : end;
        OverColor(row + at, source, gapEnd - at);
        at = gapEnd;
    }
    if (opaque)
        span = AddOpaque(spans, {begin, end});
    else if (span > 0)
        --span;  // the last span passed may still reach past `end`
    m_cursorRow = y;
    m_cursorColumn = end;
    m_cursorSpan = span;
}

void UnderLayer::BlendImageUnder(const QImage& image, QPoint at)
{
    const QRect inside = QRect(at, image.size()) & m_area;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto& spans = m_opaque[size_t(y - m_area.top())];
        QRgb* row = &m_pixels[size_t(y - m_area.top()) * size_t(m_area.width())];
        // Columns relative to the layer; `source` is indexed by the same columns.
        const QRgb* source = reinterpret_cast<const QRgb*>(image.constScanLine(y - at.y())) - (at.x() - m_area.left());
        const int begin = inside.left() - m_area.left(), end = begin + inside.width();
        auto span = std::upper_bound(spans.begin(), spans.end(), begin,
                                     [](int column, const Span& s) { return column < s.end; });
        for (int x = begin; x < end;) {
            if (span != spans.end() && span->begin <= x) {
                x = span->end;
                ++span;
                continue;
            }
            const int gapEnd = span != spans.end() ? std::min(end, span->begin) : end;
            OverPixels(row + x, source + x, gapEnd - x);
            x = gapEnd;
        }
        // The image's opaque pixels hide what lies beneath them from now on.
        for (int x = begin; x < end;) {
            if (qAlpha(source[x]) != 255) {
                ++x;
                continue;
            }
            const int runBegin = x;
            while (x < end && qAlpha(source[x]) == 255)
                ++x;
            AddOpaque(spans, {runBegin, x});
        }
    }
    m_cursorRow = -1;  // spans moved
}

size_t UnderLayer::AddOpaque(std::vector<Span>& spans, Span span)
{
    // Spans that overlap or touch the new one merge with it.
    auto first = std::lower_bound(spans.begin(), spans.end(), span.begin,
                                  [](const Span& s, int column) { return s.end < column; });
    auto last = first;
    for (; last != spans.end() && last->begin <= span.end; ++last) {
        span.begin = std::min(span.begin, last->begin);
        span.end = std::max(span.end, last->end);
    }
    const size_t index = size_t(first - spans.begin());
    if (first == last) {
        spans.insert(first, span);
    } else {
        *first = span;
        spans.erase(first + 1, last);
    }
    return index;
}

void UnderLayer::CompositeOnto(QImage& image) const
{
    const int width = m_area.width();
    for (int y = 0; y < m_area.height(); ++y) {
        const QRgb* row = &m_pixels[size_t(y) * size_t(width)];
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(m_area.top() + y)) + m_area.left();
        int at = 0;
        for (const Span& span : m_opaque[size_t(y)]) {
            LayOver(out + at, row + at, span.begin - at);
            std::memcpy(out + span.begin, row + span.begin, sizeof(QRgb) * size_t(span.end - span.begin));
            at = span.end;
        }
        LayOver(out + at, row + at, width - at);
    }
}

}  // namespace swf
