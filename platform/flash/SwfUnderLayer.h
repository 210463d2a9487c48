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

    // A stretch of one row to put a colour under: `count` pixels of premultiplied
    // `source` from column `x` (device pixels). `opaque` says that the source is opaque
    // over the whole stretch, which then hides all that lies beneath it.
    struct Run {
        int x, count;
        QRgb source;
        bool opaque;
    };
    // Puts the runs, left to right and apart from each other, under row `y` (inside
    // Area()).
    void BlendUnder(int y, const std::vector<Run>& runs);

    // Puts a premultiplied image with its top-left corner at `at` (device pixels) under
    // what the layer holds, as far as it lies inside Area().
    void BlendImageUnder(const QImage& image, QPoint at);

    // Lays the layer over `image` (32-bit premultiplied or opaque RGB, holding Area()).
    void CompositeOnto(QImage& image) const;

private:
    struct Span {
        int begin, end;  // columns relative to the layer's left edge, end excluded
    };
    // The opaque stretches of one row, sorted and apart from each other, kept inline so
    // that looking at a row reads a cache line or two. A row may lose its narrowest
    // stretches when full: they are then merely blended again, which leaves opaque
    // pixels as they are.
    struct OpaqueRow {
        static constexpr int kCapacity = 15;
        int count = 0;
        Span spans[kCapacity];
        const Span* begin() const { return spans; }
        const Span* end() const { return spans + count; }
    };
    // Merges `span` into the row; returns the index of the stretch that holds it, or 0
    // when it was dropped.
    size_t AddOpaque(OpaqueRow& row, Span span);

    QRect m_area;
    std::vector<QRgb> m_pixels;            // premultiplied, m_area.width() a row
    std::vector<OpaqueRow> m_opaque;  // per row
};

}  // namespace swf
