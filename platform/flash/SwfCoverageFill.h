#pragma once
// A fast antialiased fill of one path with one colour, written straight into a
// premultiplied image. The path is flattened to lines; each line adds the signed area it
// cuts off to an accumulation buffer the size of the path's bounds, and a running sum
// along each row then gives every pixel's exact area coverage. Small solid shapes, which
// make most of a vector movie's first frame, fill several times faster this way than
// through QPainter's general rasterizer.
#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <vector>

namespace swf {

class CoverageFill {
public:
    // Fills `path`, mapped to the image's pixels by `transform`, with `color`
    // (premultiplied) over what the image holds. Returns false, drawing nothing, when the
    // transform is not affine, the image is not 32-bit premultiplied or opaque RGB, or
    // the path reaches outside `area` (the painter's clip rectangle, in image pixels) or
    // covers a large area.
    bool Fill(QImage& image, const QRectF& area, const QPainterPath& path, const QTransform& transform, QRgb color);

private:
    struct Line {
        float x0, y0, x1, y1;
    };
    void Flatten(const QPainterPath& path, const QTransform& transform);
    void Accumulate(const Line& line);
    void Blend(QImage& image, QRgb color, bool evenOdd);

    std::vector<Line> m_lines;  // device pixels
    // Signed area per pixel, (m_width + 2) a row; all zero between fills.
    std::vector<float> m_cover;
    // Per row, the first and one past the last cell a line touched.
    std::vector<int> m_rowStart, m_rowEnd;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
};

}  // namespace swf
