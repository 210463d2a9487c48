#pragma once
// A layer that a run of solid shapes is drawn into front to back: each fill goes under
// what the layer already holds. Pixels that are already opaque are never touched again,
// and a shape whose whole box lies on opaque pixels need not be drawn at all, which
// makes piles of overlapping shapes cost about as much as what stays visible of them.
// Drawing under, then laying the layer over the picture, gives the picture that drawing
// the same fills over it in order gives.
#include <QImage>
#include <QRect>
#include <vector>

namespace swf {

class UnderLayer {
public:
    // Starts an empty (transparent) layer over `area`, in device pixels.
    void Begin(const QRect& area);
    QRect Area() const { return m_area; }

    // Whether every pixel of `box` (device pixels, inside Area()) is opaque already.
    bool Hides(const QRect& box) const;
    // Whether row `y` is opaque from column `left` up to `right` (excluded).
    bool HidesRow(int y, int left, int right) const;

    // Puts `count` pixels of premultiplied `source` under row `y` from column `x` (device
    // pixels, inside Area()). `opaque` says that the source is opaque over the whole run,
    // which then hides all that lies beneath it.
    void BlendUnder(int y, int x, int count, QRgb source, bool opaque);

    // Puts a premultiplied image with its top-left corner at `at` (device pixels) under
    // what the layer holds, as far as it lies inside Area().
    void BlendImageUnder(const QImage& image, QPoint at);

    // Lays the layer over `image` (32-bit premultiplied or opaque RGB, holding Area()).
    void CompositeOnto(QImage& image) const;

private:
    struct Span {
        int begin, end;  // columns relative to the layer's left edge, end excluded
    };
    // Merges `span` into the sorted `spans`; returns the index of the span that holds it.
    size_t AddOpaque(std::vector<Span>& spans, Span span);
    // The first span of row `y` that ends right of `column`, by its index.
    size_t FirstSpanAfter(int y, int column);

    QRect m_area;
    std::vector<QRgb> m_pixels;            // premultiplied, m_area.width() a row
    std::vector<std::vector<Span>> m_opaque;  // per row, sorted, apart from each other
    // Where the last BlendUnder ended: fills hand their rows over left to right, so the
    // next run of the same row starts its search there.
    int m_cursorRow = -1, m_cursorColumn = 0;
    size_t m_cursorSpan = 0;
};

}  // namespace swf
