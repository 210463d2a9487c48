#pragma once
// A fast antialiased fill of one path with one colour, written straight into a
// premultiplied image. The path is flattened to lines; each line adds the signed area it
// cuts off to an accumulation buffer the size of the path's bounds, and a running sum
// along each row then gives every pixel's exact area coverage. Small solid shapes, which
// make most of a vector movie's first frame, fill several times faster this way than
// through QPainter's general rasterizer.
#include "platform/flash/SwfUnderLayer.h"

#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <cstdint>
#include <vector>

namespace swf {

class CoverageFill {
public:
    // Larger shapes are left to QPainter, whose cost grows with their outline rather than
    // their area, and which fills their insides with wide stores.
    static constexpr std::int64_t kMaxPixels = 512 * 512;

    // Fills `path`, mapped to the image's pixels by `transform`, with `color`
    // (premultiplied) over what the image holds. Returns false, drawing nothing, when the
    // transform is not affine, the image is not 32-bit premultiplied or opaque RGB, or
    // the path reaches outside `area` (the painter's clip rectangle, in image pixels) or
    // covers a large area.
    bool Fill(QImage& image, const QRectF& area, const QPainterPath& path, const QTransform& transform, QRgb color);
    // Fills `path` the same way under what `layer` holds, cut to the layer's area.
    // Returns false, drawing nothing, when the transform is not affine or the part inside
    // the layer covers a large area.
    bool FillUnder(UnderLayer& layer, const QPainterPath& path, const QTransform& transform, QRgb color);

private:
    struct Line {
        float x0, y0, x1, y1;
    };
    // Flattens and accumulates the path inside `inside` (device pixels, whole pixels when
    // the path is cut to it); false when it reaches outside and is not to be cut, or
    // covers a large area.
    enum class Outside { Refuse, Cut };
    // Rows that `hiding` shows opaque over the whole path are left out.
    bool Rasterize(const QPainterPath& path, const QTransform& transform, const QRectF& inside, Outside outside,
                   const UnderLayer* hiding = nullptr);
    void Flatten(const QPainterPath& path, const QTransform& transform);
    void Accumulate(const Line& line);
    void AccumulateCut(const Line& line);
    // Hands each run of equally covered pixels to `paint(y, x, count, alpha)` (device
    // pixels, alpha 1 to 255) and leaves the accumulation buffer clean.
    template <typename Paint>
    void Blend(bool evenOdd, Paint&& paint);
    void Clear();

    std::vector<Line> m_lines;  // device pixels
    // Signed area per pixel, (m_width + 2) a row; all zero between fills.
    std::vector<float> m_cover;
    // Per row, the first and one past the last cell a line touched.
    std::vector<int> m_rowStart, m_rowEnd;
    std::vector<char> m_rowHidden;  // per row, nothing of it is to be drawn
    std::vector<UnderLayer::Run> m_runs;  // of the row being put under a layer
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
};

}  // namespace swf
