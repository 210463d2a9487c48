/*
 * Decodes a TIFF held in memory through libtiff's client I/O, where TMemoryFile serves the read,
 * seek and size callbacks and keeps libtiff's first error, which DecodeTiff appends to each
 * failure. After the size limits are checked, one of two paths is chosen. When
 * UnsupportedByOwnReader accepts the fields, ReadPlanes reads strips or tiles into one 8-bit plane
 * per wanted sample, through StoreSamples and TSampleScaler, and ComposePlanes builds RGB or ARGB
 * pixels from them. Otherwise ReadThroughRgba lets libtiff's RGBA interface convert the picture.
 * Either image is then turned upright by the orientation field.
 */
#include "platform/graphics/TiffDecoder.h"

#include "platform/graphics/Orientation.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <tiffio.h>

namespace {

// The file held in memory, as libtiff's client I/O sees it.
struct TMemoryFile {
    // The whole file. Position is not clamped by seeks, so it may lie past the end, where reads
    // give nothing.
    QByteArrayView Bytes;
    toff_t Position = 0;
    QString FirstError;
};

// Copies at most what remains after Position and advances it. For example, with 10 bytes, Position
// 8 and a request of 4, it returns 2, and a further read returns 0. A negative size also gives 0.
tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<TMemoryFile*>(handle);
    const toff_t available = file->Position < toff_t(file->Bytes.size()) ? toff_t(file->Bytes.size()) - file->Position : 0;
    const tmsize_t count = size < 0 ? 0 : tmsize_t(qMin<toff_t>(toff_t(size), available));
    if (count > 0) {
        std::memcpy(buffer, file->Bytes.data() + file->Position, size_t(count));
        file->Position += toff_t(count);
    }
    return count;
}

// The file is opened for reading only, so every write is refused with -1.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

// The position is set without bounds; a seek past the end only makes later ReadProc calls return
// 0.
toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<TMemoryFile*>(handle);
    const toff_t base = whence == SEEK_CUR ? file->Position : whence == SEEK_END ? toff_t(file->Bytes.size()) : 0;
    file->Position = base + offset;
    return file->Position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return toff_t(static_cast<TMemoryFile*>(handle)->Bytes.size()); }
// Returning 0 reports that mapping is unavailable, so libtiff reads through ReadProc. The "m" in
// the open mode also asks it not to map.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// Only the first error is kept, and later ones are dropped, so the failure names the first.
// vsnprintf cuts the text to 511 characters.
int KeepFirstError(TIFF*, void* user, const char*, const char* format, va_list arguments)
{
    auto* file = static_cast<TMemoryFile*>(user);
    if (file->FirstError.isEmpty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        file->FirstError = QString::fromLocal8Bit(text);
    }
    return 1;
}

// Warnings are discarded, so they never reach the failure text.
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TTiffCloser {
    // TIFFClose also calls CloseProc, which has nothing to release.
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// The defaults stand for tags that ReadFields reads without libtiff's defaults. A missing width or
// height stays 0 and fails DecodeTiff's size check, and a missing photometric stays 0, the value
// of PHOTOMETRIC_MINISWHITE.
struct TFields {
    std::uint32_t Width = 0, Height = 0;
    std::uint16_t Bits = 1, SamplesPerPixel = 1, Photometric = 0, Planar = PLANARCONFIG_CONTIG;
    std::uint16_t SampleFormat = SAMPLEFORMAT_UINT, Orientation = ORIENTATION_TOPLEFT, InkSet = INKSET_CMYK;
    std::uint16_t AlphaKind = EXTRASAMPLE_UNSPECIFIED;  // of the first extra sample, if any
    int ColorSamples = 1;
};

TFields ReadFields(TIFF* tiff)
{
    TFields f;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &f.Width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &f.Height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &f.Bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &f.SamplesPerPixel);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &f.Photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &f.Planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &f.SampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &f.Orientation);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &f.InkSet);
    std::uint16_t extraCount = 0;
    std::uint16_t* extraKinds = nullptr;
    // Only the kind of the first extra sample is kept, because the alpha is taken to be the sample
    // that follows the colour samples.
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraCount > 0) {
        f.AlphaKind = extraKinds[0];
    }
    // 3 for RGB, 4 for CMYK and 1 otherwise, which is the single grey sample that is all the own
    // reader handles besides those two.
    f.ColorSamples = f.Photometric == PHOTOMETRIC_RGB ? 3 : f.Photometric == PHOTOMETRIC_SEPARATED ? 4 : 1;
    return f;
}

// Why the fields are beyond the loader's own sample reader; empty when they are within it.
QString UnsupportedByOwnReader(const TFields& f)
{
    // CMYK is taken only with the CMYK ink set. Palette, YCbCr and the rest fall to the RGBA path.
    if (f.Photometric != PHOTOMETRIC_MINISBLACK && f.Photometric != PHOTOMETRIC_MINISWHITE
        && f.Photometric != PHOTOMETRIC_RGB && !(f.Photometric == PHOTOMETRIC_SEPARATED && f.InkSet == INKSET_CMYK)) {
        return QStringLiteral("photometric interpretation %1 with %2-bit samples is not supported")
            .arg(f.Photometric).arg(f.Bits);
    }
    // Integers of 1 to 16 bits or 32 bits, and floats of 32 bits only. A 24-bit integer sample,
    // for example, is refused here.
    const bool integer = f.SampleFormat == SAMPLEFORMAT_UINT && ((f.Bits >= 1 && f.Bits <= 16) || f.Bits == 32);
    const bool floating = f.SampleFormat == SAMPLEFORMAT_IEEEFP && f.Bits == 32;
    if (!integer && !floating) {
        return QStringLiteral("%1-bit samples of format %2 are not supported").arg(f.Bits).arg(f.SampleFormat);
    }
    // An RGB file with 2 samples per pixel, for example, would read past each pixel's samples, so
    // it is refused.
    if (f.SamplesPerPixel < f.ColorSamples) {
        return QStringLiteral("%1 samples per pixel are too few for photometric interpretation %2")
            .arg(f.SamplesPerPixel).arg(f.Photometric);
    }
    return {};
}

// Reads sample `index` of a row of `bits`-bit samples (packed from the most significant bit,
// 16- and 32-bit ones in the machine's order), scaled to 0..255.
class TSampleScaler {
public:
    // The largest raw value, 2^bits - 1, so 4095 for 12 bits. 32 bits is written out because 1u <<
    // 32 is undefined.
    explicit TSampleScaler(const TFields& f)
        : m_bits(f.Bits), m_float(f.SampleFormat == SAMPLEFORMAT_IEEEFP),
          m_max(f.Bits == 32 ? 4294967295.0 : double((1u << f.Bits) - 1)) {}

    int operator()(const std::uint8_t* row, qint64 index) const
    {
        if (m_float) {
            float value;
            std::memcpy(&value, row + index * 4, 4);
            // Floats are taken as 0..1, clamped, with NaN as 0. For example, 0.5 gives
            // lround(127.5) = 128.
            return std::isnan(value) ? 0 : int(std::lround(qBound(0.0f, value, 1.0f) * 255.0f));
        }
        std::uint32_t raw;
        if (m_bits == 8) {
            raw = row[index];
        } else if (m_bits == 16) {
            std::uint16_t v;
            std::memcpy(&v, row + index * 2, 2);
            raw = v;
        } else if (m_bits == 32) {
            std::memcpy(&raw, row + index * 4, 4);
        } else {
            // Samples not 8, 16 or 32 bits wide are gathered bit by bit from the most significant
            // bit. With 4 bits, index 3 covers bits 12..15, which is the low half of byte 1.
            raw = 0;
            const qint64 first = index * m_bits;
            for (int b = 0; b < m_bits; ++b) {
                const qint64 bit = first + b;
                raw = (raw << 1) | ((row[bit >> 3] >> (7 - (bit & 7))) & 1u);
            }
        }
        // Scaled to the nearest 0..255 value. For example, a 12-bit 2048 gives 2048 * 255 / 4095 =
        // 127.5, so 128.
        return int(std::lround(raw * 255.0 / m_max));
    }

private:
    int m_bits;
    bool m_float;
    double m_max;
};

using TPlanes = std::vector<std::vector<std::uint8_t>>;

// Largest tile the reader takes.
constexpr qint64 MaxTileBytes = 256LL * 1024 * 1024;

// Stores `count` pixels of a row of stored samples at (x0, y): every wanted sample when the
// samples of a pixel are together, sample `plane` alone when the planes are stored apart.
void StoreSamples(const TSampleScaler& scale, const TFields& f, int plane, int wanted, const std::uint8_t* row,
                  std::uint32_t x0, std::uint32_t y, std::uint32_t count, TPlanes& planes)
{
    // With separate planes, the row holds one sample per pixel, so pixel x is sample x. With
    // contiguous samples, they are interleaved and samples past `wanted` are skipped.
    const bool apart = f.Planar == PLANARCONFIG_SEPARATE;
    // Planes are row-major and Width wide, so the pixel index is y * Width + x0.
    const qint64 start = qint64(y) * f.Width + x0;
    for (std::uint32_t x = 0; x < count; ++x) {
        if (apart) {
            planes[size_t(plane)][size_t(start + x)] = std::uint8_t(scale(row, x));
            continue;
        }
        for (int s = 0; s < wanted; ++s) {
            // For RGBA with 4 samples per pixel and 3 wanted, pixel x = 2 reads samples 8, 9 and
            // 10.
            planes[size_t(s)][size_t(start + x)] = std::uint8_t(scale(row, qint64(x) * f.SamplesPerPixel + s));
        }
    }
}

QString ReadStrips(TIFF* tiff, const TFields& f, int wanted, TPlanes& planes)
{
    const TSampleScaler scale(f);
    // libtiff's scanline size covers one row of one plane when the planes are separate, and all
    // samples when they are together.
    std::vector<std::uint8_t> row(size_t(TIFFScanlineSize64(tiff)));
    if (row.empty()) {
        return QStringLiteral("rows of the picture have no size");
    }
    // Contiguous samples take one pass that stores every wanted sample. Separate planes take one
    // pass per wanted plane, so extra planes are never read.
    for (int plane = 0; plane < (f.Planar == PLANARCONFIG_SEPARATE ? wanted : 1); ++plane) {
        for (std::uint32_t y = 0; y < f.Height; ++y) {
            // Rows are asked for in order within each plane, the order in which libtiff can read
            // scanlines of compressed strips.
            if (TIFFReadScanline(tiff, row.data(), y, std::uint16_t(plane)) < 0) {
                return QStringLiteral("row %1 cannot be read").arg(y);
            }
            StoreSamples(scale, f, plane, wanted, row.data(), 0, y, f.Width, planes);
        }
    }
    return {};
}

QString ReadTiles(TIFF* tiff, const TFields& f, int wanted, TPlanes& planes)
{
    const TSampleScaler scale(f);
    std::uint32_t tileWidth = 0, tileHeight = 0;
    // A missing tile tag leaves 0, which the check below refuses.
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    const qint64 tileBytes = TIFFTileSize64(tiff);
    const qint64 tileRowBytes = TIFFTileRowSize64(tiff);
    // Besides empty or oversized tiles, this refuses tile rows that do not fit tileHeight times
    // into the buffer, so each r * tileRowBytes offset below stays inside it.
    if (tileWidth == 0 || tileHeight == 0 || tileBytes <= 0 || tileBytes > MaxTileBytes
        || tileRowBytes * tileHeight > tileBytes) {
        return QStringLiteral("tiles of %1x%2 are empty or too large").arg(tileWidth).arg(tileHeight);
    }
    std::vector<std::uint8_t> tile(static_cast<size_t>(tileBytes));
    for (int plane = 0; plane < (f.Planar == PLANARCONFIG_SEPARATE ? wanted : 1); ++plane) {
        for (std::uint32_t top = 0; top < f.Height; top += tileHeight) {
            for (std::uint32_t left = 0; left < f.Width; left += tileWidth) {
                if (TIFFReadTile(tiff, tile.data(), left, top, 0, std::uint16_t(plane)) < 0) {
                    return QStringLiteral("the tile at %1,%2 cannot be read").arg(left).arg(top);
                }
                // Edge tiles are clipped to the picture. With a width of 100 and tiles of 64, the
                // tile at left 64 stores 36 pixels, and the row loop stops at Height.
                const std::uint32_t width = qMin(tileWidth, f.Width - left);
                for (std::uint32_t r = 0; r < tileHeight && top + r < f.Height; ++r) {
                    StoreSamples(scale, f, plane, wanted, tile.data() + r * tileRowBytes, left, top + r, width, planes);
                }
            }
        }
    }
    return {};
}

// Reads every sample of the picture, scaled to 8 bits, into one plane per sample.
QString ReadPlanes(TIFF* tiff, const TFields& f, int wanted, TPlanes& planes)
{
    // Each plane holds Width * Height bytes. DecodeTiff has already bounded that by
    // MaxPicturePixels.
    planes.assign(size_t(wanted), std::vector<std::uint8_t>(size_t(qint64(f.Width) * f.Height)));
    return TIFFIsTiled(tiff) ? ReadTiles(tiff, f, wanted, planes) : ReadStrips(tiff, f, wanted, planes);
}

// Plane i holds sample i, so the colour samples come first and the alpha, when used, is plane
// ColorSamples.
QImage ComposePlanes(const TFields& f, const TPlanes& planes, bool alpha)
{
    const bool premultiplied = f.AlphaKind == EXTRASAMPLE_ASSOCALPHA;
    QImage image(int(f.Width), int(f.Height),
                 !alpha ? QImage::Format_RGB32 : premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    // A null image, from a failed allocation, is returned as is, and DecodeTiff reports it as out
    // of memory.
    if (image.isNull()) {
        return image;
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const size_t i = size_t(qint64(y) * f.Width + x);
            const auto s = [&](int sample) { return int(planes[size_t(sample)][i]); };
            int r, g, b;
            switch (f.Photometric) {
            case PHOTOMETRIC_RGB: r = s(0); g = s(1); b = s(2); break;
            case PHOTOMETRIC_SEPARATED: {
                const int k = 255 - s(3);
                // CMYK is multiplied out with rounding. For C = 0 and K = 128, k = 127, so r =
                // (255 * 127 + 127) / 255 = 127.
                r = ((255 - s(0)) * k + 127) / 255;
                g = ((255 - s(1)) * k + 127) / 255;
                b = ((255 - s(2)) * k + 127) / 255;
                break;
            }
            case PHOTOMETRIC_MINISWHITE: r = g = b = 255 - s(0); break;
            // Covers MINISBLACK, the only other photometric that reaches this function.
            default: r = g = b = s(0); break;
            }
            if (!alpha) {
                line[x] = qRgb(r, g, b);
                continue;
            }
            const int a = s(f.ColorSamples);
            // Associated alpha is stored premultiplied, and each colour is capped at the alpha as
            // Format_ARGB32_Premultiplied requires.
            line[x] = premultiplied ? qRgba(qMin(r, a), qMin(g, a), qMin(b, a), a) : qRgba(r, g, b, a);
        }
    }
    // Both paths end in the same two formats: ARGB32_Premultiplied with alpha and RGB32 without.
    return image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// libtiff's RGBA interface, read in stored order (the orientation is applied afterwards).
QImage ReadThroughRgba(TIFF* tiff, const TFields& f, QString& fault)
{
    TIFFRGBAImage rgba{};
    char message[1024] = {};
    // Fields that libtiff cannot convert fail here, and its message becomes the fault.
    if (!TIFFRGBAImageBegin(&rgba, tiff, 0, message)) {
        fault = QString::fromLocal8Bit(message);
        return {};
    }
    // Asking for the stored orientation keeps libtiff from flipping rows, so that TurnUpright
    // applies the orientation exactly once.
    rgba.req_orientation = rgba.orientation;
    // libtiff's pixels are R, G, B, A bytes in memory, premultiplied.
    QImage image(int(f.Width), int(f.Height), QImage::Format_RGBA8888_Premultiplied);
    // libtiff writes Width * Height packed 32-bit pixels, which matches the rows of a 32-bit
    // QImage.
    const bool read = !image.isNull()
                      && TIFFRGBAImageGet(&rgba, reinterpret_cast<std::uint32_t*>(image.bits()), f.Width, f.Height);
    // Ended whether or not reading succeeded.
    TIFFRGBAImageEnd(&rgba);
    if (!read) {
        fault = image.isNull() ? QStringLiteral("out of memory") : QStringLiteral("the picture data cannot be read");
        return {};
    }
    // rgba.alpha is nonzero only when libtiff found an alpha sample.
    return image.convertToFormat(rgba.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

}  // namespace

TPictureResult DecodeTiff(QByteArrayView bytes, const QString& name)
{
    TMemoryFile file{bytes, 0, {}};
    // Each failure reads "name: fault", followed by libtiff's first error in brackets when it gave
    // one.
    const auto failure = [&](const QString& fault) {
        const QString reason = file.FirstError.isEmpty() ? fault : fault + QStringLiteral(" (") + file.FirstError + ')';
        return TPictureResult::Failure(name + QStringLiteral(": ") + reason);
    };
    // The options are freed with TIFFOpenOptionsFree when they go out of scope.
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepFirstError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
    // libtiff refuses any single allocation larger than four bytes per pixel of the largest
    // allowed picture.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(MaxPicturePixels) * 4);
    // `file` is declared before `tiff` and so outlives it, because the callbacks use it until
    // TIFFClose.
    std::unique_ptr<TIFF, TTiffCloser> tiff(TIFFClientOpenExt(qPrintable(name), "rm", &file, ReadProc, WriteProc,
                                                              SeekProc, CloseProc, SizeProc, MapProc, UnmapProc,
                                                              options.get()));
    if (!tiff) {
        return failure(QStringLiteral("not a TIFF picture, or a damaged one"));
    }
    const TFields f = ReadFields(tiff.get());
    // A picture must have at least 1 pixel, sides within MaxPictureSide and an area within
    // MaxPicturePixels. A picture within the side limit but over the area limit still fails.
    if (f.Width < 1 || f.Height < 1 || f.Width > std::uint32_t(MaxPictureSide) || f.Height > std::uint32_t(MaxPictureSide)
        || qint64(f.Width) * f.Height > MaxPicturePixels) {
        return failure(QStringLiteral("picture of %1x%2 is empty or too large").arg(f.Width).arg(f.Height));
    }
    QImage image;
    const QString ownFault = UnsupportedByOwnReader(f);
    if (ownFault.isEmpty()) {
        // Alpha is used only when an extra sample exists and its kind is associated or
        // unassociated. Unspecified extra samples are ignored.
        const bool alpha = f.SamplesPerPixel > f.ColorSamples && f.AlphaKind != EXTRASAMPLE_UNSPECIFIED;
        TPlanes planes;
        // The number of planes read, for example 4 for RGBA and 1 for plain grey.
        if (const QString fault = ReadPlanes(tiff.get(), f, f.ColorSamples + int(alpha), planes); !fault.isEmpty()) {
            return failure(QStringLiteral("TIFF data is damaged or truncated: ") + fault);
        }
        image = ComposePlanes(f, planes, alpha);
    } else {
        QString rgbaFault;
        image = ReadThroughRgba(tiff.get(), f, rgbaFault);
        if (image.isNull()) {
            // The fault names both why the own reader refused the fields and why libtiff failed.
            return failure(ownFault + QStringLiteral("; libtiff: ") + rgbaFault);
        }
    }
    // Catches the null image that ComposePlanes returns on a failed allocation.
    if (image.isNull()) {
        return failure(QStringLiteral("out of memory for %1x%2 pixels").arg(f.Width).arg(f.Height));
    }
    image = TurnUpright(image, f.Orientation);
    return TPictureResult{image, image.size(), {}};
}
