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
}

bool UnderLayer::Hides(const QRect& box) const
{
    const QRect inside = box & m_area;
    const int left = inside.left() - m_area.left(), right = left + inside.width();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto& spans = m_opaque[size_t(y - m_area.top())];
        // The first span that ends right of the box's left edge must hold the whole row.
        const auto span = std::upper_bound(spans.begin(), spans.end(), left,
                                           [](int column, const Span& s) { return column < s.end; });
        if (span == spans.end() || span->begin > left || span->end < right)
            return false;
    }
    return true;
}

void UnderLayer::BlendUnder(int y, int x, int count, QRgb source, bool opaque)
{
    auto& spans = m_opaque[size_t(y - m_area.top())];
    QRgb* row = &m_pixels[size_t(y - m_area.top()) * size_t(m_area.width())];
    const int begin = x - m_area.left(), end = begin + count;
    auto span = std::upper_bound(spans.begin(), spans.end(), begin,
                                 [](int column, const Span& s) { return column < s.end; });
    for (int at = begin; at < end;) {
        if (span != spans.end() && span->begin <= at) {
            at = span->end;  // opaque already: what goes under it is hidden
            ++span;
            continue;
        }
        const int gapEnd = span != spans.end() ? std::min(end, span->begin) : end;
        for (; at < gapEnd; ++at)
            row[at] = row[at] == 0 ? source : Over(row[at], source);
    }
    if (opaque)
        AddOpaque(spans, {begin, end});
}

void UnderLayer::AddOpaque(std::vector<Span>& spans, Span span)
{
    // Spans that overlap or touch the new one merge with it.
    auto first = std::lower_bound(spans.begin(), spans.end(), span.begin,
                                  [](const Span& s, int column) { return s.end < column; });
    auto last = first;
    for (; last != spans.end() && last->begin <= span.end; ++last) {
        span.begin = std::min(span.begin, last->begin);
        span.end = std::max(span.end, last->end);
    }
    if (first == last) {
        spans.insert(first, span);
    } else {
        *first = span;
        spans.erase(first + 1, last);
    }
}

void UnderLayer::CompositeOnto(QImage& image) const
{
    const int width = m_area.width();
    for (int y = 0; y < m_area.height(); ++y) {
        const QRgb* row = &m_pixels[size_t(y) * size_t(width)];
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(m_area.top() + y)) + m_area.left();
        int at = 0;
        for (const Span& span : m_opaque[size_t(y)]) {
            for (; at < span.begin; ++at)
                if (row[at] != 0)
                    out[at] = Over(row[at], out[at]);
            std::memcpy(out + span.begin, row + span.begin, sizeof(QRgb) * size_t(span.end - span.begin));
            at = span.end;
        }
        for (; at < width; ++at)
            if (row[at] != 0)
                out[at] = Over(row[at], out[at]);
    }
}

}  // namespace swf
