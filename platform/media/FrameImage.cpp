#include "platform/media/FrameImage.h"

#include <algorithm>

namespace {

using Format = QVideoFrameFormat::PixelFormat;

// What one plane of a format must hold: bytes per row and number of rows.
struct PlaneNeed {
    qsizetype rowBytes;
    qsizetype rows;
};

// The planes a format needs for a picture of this size; empty for formats not known here.
QList<PlaneNeed> PlaneNeeds(Format format, QSize size)
{
    const qsizetype w = size.width();
    const qsizetype h = size.height();
    const qsizetype halfW = (w + 1) / 2;
    const qsizetype halfH = (h + 1) / 2;
    switch (format) {
    case Format::Format_ARGB8888:
    case Format::Format_ARGB8888_Premultiplied:
    case Format::Format_XRGB8888:
    case Format::Format_BGRA8888:
    case Format::Format_BGRA8888_Premultiplied:
    case Format::Format_BGRX8888:
    case Format::Format_ABGR8888:
    case Format::Format_XBGR8888:
    case Format::Format_RGBA8888:
    case Format::Format_RGBX8888:
    case Format::Format_AYUV:
    case Format::Format_AYUV_Premultiplied:
        return {{4 * w, h}};
    case Format::Format_UYVY:
    case Format::Format_YUYV:
        return {{4 * halfW, h}};
    case Format::Format_Y8:
        return {{w, h}};
    case Format::Format_Y16:
        return {{2 * w, h}};
    case Format::Format_YUV420P:
    case Format::Format_YV12:
        return {{w, h}, {halfW, halfH}, {halfW, halfH}};
    case Format::Format_YUV420P10:
        return {{2 * w, h}, {2 * halfW, halfH}, {2 * halfW, halfH}};
    case Format::Format_YUV422P:
        return {{w, h}, {halfW, h}, {halfW, h}};
    case Format::Format_NV12:
    case Format::Format_NV21:
        return {{w, h}, {2 * halfW, halfH}};
    case Format::Format_P010:
    case Format::Format_P016:
        return {{2 * w, h}, {4 * halfW, halfH}};
    default:
        return {};
    }
}

// Where a format keeps one sample of a pixel: plane, byte offset of the pixel's group,
// bytes between groups, and how far the plane's rows and columns are subsampled.
struct SampleAt {
    int plane;
    int offset;     // byte of the sample inside its group (the high byte for 16-bit samples)
    int step;       // bytes from one group to the next along a row
    int xShift;     // columns per group: 1 << xShift
    int yShift;     // rows per plane row: 1 << yShift
    int downShift;  // right shift that brings the sample to 8 bits (10-bit samples: 2)
    bool wide;      // 16-bit little-endian sample
};

struct Layout {
    bool yuv;
    SampleAt a, b, c;  // Y, U, V or R, G, B
};

// The sample layout of the formats converted here.
bool LayoutOf(Format format, Layout* layout)
{
    auto packed = [](int offset) { return SampleAt{0, offset, 4, 0, 0, 0, false}; };
    auto plane = [](int index, int shift) { return SampleAt{index, 0, 1, shift, shift, 0, false}; };
    switch (format) {
    case Format::Format_BGRA8888:
    case Format::Format_BGRA8888_Premultiplied:
    case Format::Format_BGRX8888:
        *layout = {false, packed(2), packed(1), packed(0)};
        return true;
    case Format::Format_RGBA8888:
    case Format::Format_RGBX8888:
        *layout = {false, packed(0), packed(1), packed(2)};
        return true;
    case Format::Format_ARGB8888:
    case Format::Format_ARGB8888_Premultiplied:
    case Format::Format_XRGB8888:
        *layout = {false, packed(1), packed(2), packed(3)};
        return true;
    case Format::Format_ABGR8888:
    case Format::Format_XBGR8888:
        *layout = {false, packed(3), packed(2), packed(1)};
        return true;
    case Format::Format_AYUV:
    case Format::Format_AYUV_Premultiplied:
        *layout = {true, packed(1), packed(2), packed(3)};
        return true;
    case Format::Format_UYVY:
        *layout = {true, {0, 1, 2, 0, 0, 0, false}, {0, 0, 4, 1, 0, 0, false}, {0, 2, 4, 1, 0, 0, false}};
        return true;
    case Format::Format_YUYV:
        *layout = {true, {0, 0, 2, 0, 0, 0, false}, {0, 1, 4, 1, 0, 0, false}, {0, 3, 4, 1, 0, 0, false}};
        return true;
    case Format::Format_Y8:
        *layout = {true, plane(0, 0), {-1, 0, 0, 0, 0, 0, false}, {-1, 0, 0, 0, 0, 0, false}};
        return true;
    case Format::Format_Y16:
        *layout = {true, {0, 1, 2, 0, 0, 0, false}, {-1, 0, 0, 0, 0, 0, false}, {-1, 0, 0, 0, 0, 0, false}};
        return true;
    case Format::Format_YUV420P:
        *layout = {true, plane(0, 0), plane(1, 1), plane(2, 1)};
        return true;
    case Format::Format_YV12:
        *layout = {true, plane(0, 0), plane(2, 1), plane(1, 1)};
        return true;
    case Format::Format_YUV422P:
        *layout = {true, plane(0, 0), {1, 0, 1, 1, 0, 0, false}, {2, 0, 1, 1, 0, 0, false}};
        return true;
    case Format::Format_YUV420P10:
        *layout = {true, {0, 0, 2, 0, 0, 2, true}, {1, 0, 2, 1, 1, 2, true}, {2, 0, 2, 1, 1, 2, true}};
        return true;
    case Format::Format_NV12:
        *layout = {true, plane(0, 0), {1, 0, 2, 1, 1, 0, false}, {1, 1, 2, 1, 1, 0, false}};
        return true;
    case Format::Format_NV21:
        *layout = {true, plane(0, 0), {1, 1, 2, 1, 1, 0, false}, {1, 0, 2, 1, 1, 0, false}};
        return true;
    case Format::Format_P010:
    case Format::Format_P016:
        *layout = {true, {0, 1, 2, 0, 0, 0, false}, {1, 1, 4, 1, 1, 0, false}, {1, 3, 4, 1, 1, 0, false}};
        return true;
    default:
        return false;
    }
}

// The row of one sample kind for picture row y, and the sample for picture column x.
struct SampleRow {
    const uchar* row = nullptr;
    SampleAt at{};

    int Sample(int x) const
    {
        if (!row)
            return 128;
        const uchar* p = row + qsizetype(x >> at.xShift) * at.step + at.offset;
        if (at.wide)
            return std::min(255, (p[0] | p[1] << 8) >> at.downShift);
        return *p;
    }
};

SampleRow RowOf(const SampleAt& at, const QList<FramePlane>& planes, int y)
{
    if (at.plane < 0)
        return {};
    const FramePlane& plane = planes[at.plane];
    return {plane.data + qsizetype(y >> at.yShift) * plane.bytesPerLine, at};
}

uchar Clamp(int value) { return uchar(std::clamp(value, 0, 255)); }

// BT.601, studio range: the colours decoders hand over for standard-definition video.
QRgb RgbOfYuv(int y, int u, int v)
{
    const int c = 298 * (y - 16);
    const int d = u - 128;
    const int e = v - 128;
    return qRgb(Clamp((c + 409 * e + 128) >> 8), Clamp((c - 100 * d - 208 * e + 128) >> 8),
                Clamp((c + 516 * d + 128) >> 8));
}

}  // namespace

bool PlanesFitFormat(Format format, QSize size, const QList<FramePlane>& planes)
{
    if (size.isEmpty())
        return false;
    const QList<PlaneNeed> needs = PlaneNeeds(format, size);
    if (needs.isEmpty() || planes.size() != needs.size())
        return false;
    for (qsizetype i = 0; i < needs.size(); ++i) {
        const FramePlane& plane = planes[i];
        const PlaneNeed& need = needs[i];
        if (!plane.data || plane.bytesPerLine < need.rowBytes || plane.bytes < 0)
            return false;
        // The last row needs only its own bytes, not a whole stride.
        if ((need.rows - 1) * plane.bytesPerLine + need.rowBytes > plane.bytes)
            return false;
    }
    return true;
}

QImage ImageFromPlanes(Format format, QSize size, const QList<FramePlane>& planes)
{
    Layout layout{};
    if (!LayoutOf(format, &layout) || !PlanesFitFormat(format, size, planes))
        return {};
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (format == Format::Format_BGRX8888 || format == Format::Format_BGRA8888) {
        // Already the picture's own layout in memory: rows are copied as they are.
        for (int y = 0; y < size.height(); ++y)
            std::copy_n(planes[0].data + qsizetype(y) * planes[0].bytesPerLine, 4 * qsizetype(size.width()),
                        image.scanLine(y));
        return image;
    }
    if (layout.yuv && layout.a.step == 1 && layout.b.step == 1 && layout.c.step == 1 && layout.b.plane >= 0
        && layout.b.xShift == 1 && layout.c.xShift == 1) {
        // Planar 8-bit 4:2:0 and 4:2:2, the usual decoder output: the general loop below
        // without its per-sample lookups.
        for (int y = 0; y < size.height(); ++y) {
            const uchar* luma = RowOf(layout.a, planes, y).row;
            const uchar* blue = RowOf(layout.b, planes, y).row;
            const uchar* red = RowOf(layout.c, planes, y).row;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                out[x] = RgbOfYuv(luma[x], blue[x >> 1], red[x >> 1]);
        }
        return image;
    }
    for (int y = 0; y < size.height(); ++y) {
        const SampleRow a = RowOf(layout.a, planes, y);
        const SampleRow b = RowOf(layout.b, planes, y);
        const SampleRow c = RowOf(layout.c, planes, y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            out[x] = layout.yuv ? RgbOfYuv(a.Sample(x), b.Sample(x), c.Sample(x))
                                : qRgb(a.Sample(x), b.Sample(x), c.Sample(x));
        }
    }
    return image;
}

namespace {

// Maps the frame and hands its planes to the function while they are mapped.
template <typename Use>
auto WithPlanes(const QVideoFrame& frame, Use use) -> decltype(use(Format{}, QSize{}, QList<FramePlane>{}))
{
    if (!frame.isValid() || frame.handleType() != QVideoFrame::NoHandle)
        return {};
    QVideoFrame mapped = frame;
    if (!mapped.map(QVideoFrame::ReadOnly))
        return {};
    QList<FramePlane> planes;
    for (int i = 0; i < mapped.planeCount(); ++i)
        planes.append({mapped.bits(i), mapped.bytesPerLine(i), mapped.mappedBytes(i)});
    auto result = use(mapped.pixelFormat(), mapped.size(), planes);
    mapped.unmap();
    return result;
}

}  // namespace

QImage FrameToImage(const QVideoFrame& frame) { return WithPlanes(frame, ImageFromPlanes); }

bool FrameIsReadable(const QVideoFrame& frame)
{
    return WithPlanes(frame, [](Format format, QSize size, const QList<FramePlane>& planes) {
        Layout layout{};
        return LayoutOf(format, &layout) && PlanesFitFormat(format, size, planes);
    });
}
