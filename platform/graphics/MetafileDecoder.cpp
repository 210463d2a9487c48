#include "platform/graphics/MetafileDecoder.h"

#include "platform/graphics/Resampler.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/gd.h>

namespace {

// Largest side a metafile is drawn at, however large the size it declares.
constexpr int MaxMetafileSide = 8192;
// Metafiles declare their size in physical units; pictures are drawn at this resolution.
constexpr int ScreenDpi = 96;
// libwmf's rasteriser draws without antialiasing: it draws at up to this many times the size
// in each direction, and the drawing is then shrunk smoothly. Its output passes through PNG,
// whose cost grows with the pixels: large metafiles are drawn less enlarged, or at their size.
constexpr int WmfSupersampling = 4;
constexpr qint64 WmfSupersampledPixels = 4LL * 1024 * 1024;

int SupersamplingFor(unsigned width, unsigned height)
{
    int factor = WmfSupersampling;
    while (factor > 1 && qint64(width) * height * factor * factor > WmfSupersampledPixels) {
        --factor;
    }
    return factor;
}

TPictureResult Failure(const QString& name, const QString& fault)
{
    return TPictureResult::Failure(name + QStringLiteral(": ") + fault);
}

TPictureResult RenderSvg(const QByteArray& svg, QSize size, const QString& name)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        return Failure(name, QStringLiteral("the drawing could not be converted"));
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return TPictureResult{image, size, {}};
}

struct TWmfApiDeleter {
    void operator()(wmfAPI* api) const { wmf_api_destroy(api); }
};

}  // namespace

TPictureResult DecodeWmf(QByteArrayView bytes, const QString& name)
{
    // libwmf reads from this writable copy until the library is closed, so it outlives `api`.
    QByteArray data(bytes.data(), bytes.size());
    wmfAPI* rawApi = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&rawApi, flags, &options) != wmf_E_None) {
        if (rawApi) {
            wmf_api_destroy(rawApi);
        }
        return Failure(name, QStringLiteral("the metafile library could not start"));
    }
    std::unique_ptr<wmfAPI, TWmfApiDeleter> api(rawApi);
    wmfD_Rect box{};
    if (wmf_mem_open(api.get(), reinterpret_cast<unsigned char*>(data.data()), long(data.size())) != wmf_E_None
        || wmf_scan(api.get(), 0, &box) != wmf_E_None) {
        return Failure(name, QStringLiteral("not a Windows metafile, or a damaged one"));
    }
    unsigned int width = 0, height = 0;
    wmf_display_size(api.get(), &width, &height, ScreenDpi, ScreenDpi);
    if (width == 0 || height == 0 || width > unsigned(MaxMetafileSide) || height > unsigned(MaxMetafileSide)) {
        return Failure(name, QStringLiteral("declared size %1x%2 is empty or too large").arg(width).arg(height));
    }
    // libwmf's own rasteriser writes a PNG into a memory stream, which it completes when the
    // library is closed. (Its in-memory image could only be freed with a function the library
    // does not export.)
    char* png = nullptr;
    size_t pngLength = 0;
    FILE* stream = open_memstream(&png, &pngLength);
    if (!stream) {
        return Failure(name, QStringLiteral("out of memory"));
    }
    wmf_gd_t* device = WMF_GD_GetData(api.get());
    device->type = wmf_gd_png;
    device->flags |= WMF_GD_OUTPUT_FILE;
    device->file = stream;
    device->bbox = box;
    const int factor = SupersamplingFor(width, height);
    device->width = width * unsigned(factor);
    device->height = height * unsigned(factor);
    const wmf_error_t played = wmf_play(api.get(), 0, &box);
    api.reset();
    std::fclose(stream);
    QImage image;
    image.loadFromData(QByteArrayView(png, qsizetype(pngLength)), "PNG");
    std::free(png);
    if (played != wmf_E_None || image.isNull()) {
        return Failure(name, QStringLiteral("the metafile's records are damaged"));
    }
    image.convertTo(QImage::Format_RGB32);
    if (factor > 1) {
        image = ResamplePicture(image, QSize(int(width), int(height)));
        if (image.isNull()) {
            return Failure(name, QStringLiteral("out of memory for %1x%2 pixels").arg(width).arg(height));
        }
    }
    return TPictureResult{image, image.size(), {}};
}

TPictureResult DecodeEmf(QByteArrayView bytes, const QString& name)
{
    // The EMF header: record type 1 with the " EMF" signature at byte 40, and at byte 24 the
    // picture's frame in hundredths of a millimetre.
    if (bytes.size() < 88 || bytes[0] != 1 || bytes.sliced(40, 4) != QByteArrayView(" EMF")) {
        return Failure(name, QStringLiteral("not an enhanced metafile"));
    }
    const auto frameAt = [&](int offset) { return qint64(qFromLittleEndian<qint32>(bytes.data() + offset)); };
    const auto toPixels = [](qint64 hundredthsOfMm) { return (hundredthsOfMm * ScreenDpi + 1270) / 2540; };
    const qint64 width = toPixels(frameAt(32) - frameAt(24));
    const qint64 height = toPixels(frameAt(36) - frameAt(28));
    if (width <= 0 || height <= 0 || width > MaxMetafileSide || height > MaxMetafileSide) {
        return Failure(name, QStringLiteral("declared size %1x%2 is empty or too large").arg(width).arg(height));
    }
    QByteArray data(bytes.data(), bytes.size());  // libemf2svg wants a writable buffer
    generatorOptions options{};
    options.emfplus = true;
    options.svgDelimiter = true;
    char* svgText = nullptr;
    size_t svgLength = 0;
    const int converted = emf2svg(data.data(), size_t(data.size()), &svgText, &svgLength, &options);
    const QByteArray svg(svgText, qsizetype(svgLength));
    std::free(svgText);
    if (!converted || svg.isEmpty()) {
        return Failure(name, QStringLiteral("the metafile's records are damaged"));
    }
    return RenderSvg(svg, QSize(int(width), int(height)), name);
}
