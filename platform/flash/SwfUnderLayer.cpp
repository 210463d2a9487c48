/*
 * Keeps a premultiplied pixel buffer and, for each row, a sorted list of opaque column stretches,
 * and draws each new fill beneath what the buffer already holds. Begin sizes both buffers for an
 * area. Hides and HidesRow let a caller skip a shape whose box is already covered. BlendUnder and
 * BlendImageUnder blend only the gaps between opaque stretches and then record the new opaque
 * stretches. CompositeOnto lays the buffer over the target image.
 */
#include "platform/flash/SwfUnderLayer.h"

#include "platform/flash/SwfPixelMath.h"

#include <algorithm>
#include <cstring>

namespace swf {

void UnderLayer::Begin(const QRect& area)
{
    m_area = area.normalized();
    // Zero is a fully transparent premultiplied pixel, so the layer starts empty. Both buffers
    // must be sized here before any other call indexes them.
    m_pixels.assign(size_t(m_area.width()) * size_t(m_area.height()), 0);
    m_opaque.assign(size_t(m_area.height()), OpaqueRow{});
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
    // Stretches are sorted and apart, and touching ones are merged, so any covered stretch lies
    // inside a single one. Example: with stretches [2,5) and [8,12), left 9 and right 11 find
    // [8,12), which holds them, so the result is true. Left 4 and right 9 find [2,5), which ends
    // before 9, so the result is false.
    return span != spans.end() && span->begin <= left && span->end >= right;
}

void UnderLayer::BlendUnder(int y, const std::vector<Run>& runs)
{
    if (runs.empty())
        return;
    OpaqueRow& spans = m_opaque[size_t(y - m_area.top())];
    QRgb* row = &m_pixels[size_t(y - m_area.top()) * size_t(m_area.width())];
    // The search starts once, at the first run's column. The loops below only move forward,
    // because the runs are sorted.
    const Span* span = std::upper_bound(spans.begin(), spans.end(), runs.front().x - m_area.left(),
                                        [](int column, const Span& s) { return column < s.end; });
    for (const Run& run : runs) {
        const int begin = run.x - m_area.left(), end = begin + run.count;
        while (span != spans.end() && span->end <= begin)
            ++span;
        for (int at = begin; at < end;) {
            if (span != spans.end() && span->begin <= at) {
                at = span->end;  // opaque already: what goes under it is hidden
                if (at <= end)
                    ++span;  // else the next run may start inside it
                continue;
            }
            // A gap runs to the next stretch's start or to the run's end. Its pixels get the run's
            // colour blended beneath the layer's own pixel.
            const int gapEnd = span != spans.end() ? std::min(end, span->begin) : end;
            if (gapEnd - at == 1)
                row[at] = Over(row[at], run.source);
            else
                OverColor(row + at, run.source, gapEnd - at);
            at = gapEnd;
        }
    }
    // Added once the row is drawn, so that the stretches walked above stay in place.
    for (const Run& run : runs)
        if (run.opaque)
            AddOpaque(spans, {run.x - m_area.left(), run.x - m_area.left() + run.count});
}

void UnderLayer::BlendImageUnder(const QImage& image, QPoint at)
{
    const QRect inside = QRect(at, image.size()) & m_area;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto& spans = m_opaque[size_t(y - m_area.top())];
        QRgb* row = &m_pixels[size_t(y - m_area.top()) * size_t(m_area.width())];
        // Columns relative to the layer; the image's own columns are `shift` fewer.
        const QRgb* source = reinterpret_cast<const QRgb*>(image.constScanLine(y - at.y()));
        // Example: with the layer's left edge at 100 and the image placed at x 130, shift is 30,
        // so layer column 30 reads image column 0.
        const int shift = at.x() - m_area.left();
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
            // The layer's pixels are blended over the image's pixels and written back into the
            // layer, so what the layer held stays on top.
            OverPixels(row + x, row + x, source + (x - shift), gapEnd - x);
            x = gapEnd;
        }
        // The image's opaque pixels hide what lies beneath them from now on.
        for (int x = begin; x < end;) {
            // In premultiplied pixels an alpha of 255 is fully opaque. Only runs of such pixels
            // become stretches.
            if (qAlpha(source[x - shift]) != 255) {
                ++x;
                continue;
            }
            const int runBegin = x;
            while (x < end && qAlpha(source[x - shift]) == 255)
                ++x;
            AddOpaque(spans, {runBegin, x});
        }
    }
}

size_t UnderLayer::AddOpaque(OpaqueRow& row, Span span)
{
    // Stretches that overlap or touch the new one merge with it.
    Span* const spans = row.spans;
    // Finds the first stretch whose end reaches span.begin. An end equal to begin counts, so a
    // stretch that only touches the new one on the left is merged too.
    Span* first = std::lower_bound(spans, spans + row.count, span.begin,
                                   [](const Span& s, int column) { return s.end < column; });
    Span* last = first;
    // A stretch starting exactly at span.end is absorbed as well. Example: [2,5) and [8,12) plus
    // [5,8) become [2,12), and the count drops from 2 to 1.
    for (; last != spans + row.count && last->begin <= span.end; ++last) {
        span.begin = std::min(span.begin, last->begin);
        span.end = std::max(span.end, last->end);
    }
    const size_t index = size_t(first - spans);
    if (first != last) {
        *first = span;
        std::copy(last, spans + row.count, first + 1);
        row.count -= int(last - first) - 1;
        return index;
    }
    if (row.count < OpaqueRow::kCapacity) {
        std::copy_backward(first, spans + row.count, spans + row.count + 1);
        *first = span;
        ++row.count;
        return index;
    }
    // Full: the narrowest of the stretches and the new one goes.
    Span* narrowest = std::min_element(spans, spans + row.count, [](const Span& a, const Span& b) {
        return a.end - a.begin < b.end - b.begin;
    });
    // A new stretch no wider than the narrowest kept one is dropped. Otherwise the narrowest is
    // removed and the insert is retried. The retry overlaps nothing and now finds a free slot, so
    // the recursion goes only one level deep.
    if (narrowest->end - narrowest->begin >= span.end - span.begin)
        return 0;
    std::copy(narrowest + 1, spans + row.count, narrowest);
    --row.count;
    return AddOpaque(row, span);
}

void UnderLayer::CompositeOnto(QImage& image) const
{
    const int width = m_area.width();
    for (int y = 0; y < m_area.height(); ++y) {
        const QRgb* row = &m_pixels[size_t(y) * size_t(width)];
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(m_area.top() + y)) + m_area.left();
        int at = 0;
        for (const Span& span : m_opaque[size_t(y)]) {
            // Gaps get the layer blended over the image. When a stretch starts right at `at`, the
            // count is zero and nothing is drawn.
            OverPixels(out + at, row + at, out + at, span.begin - at);
            // An opaque layer pixel over anything gives itself, so stretches are copied as they
            // are.
            std::memcpy(out + span.begin, row + span.begin, sizeof(QRgb) * size_t(span.end - span.begin));
            at = span.end;
        }
        OverPixels(out + at, row + at, out + at, width - at);
    }
}

}  // namespace swf
