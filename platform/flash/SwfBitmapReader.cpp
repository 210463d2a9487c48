/*
 * Turns SWF bitmap tags into premultiplied ARGB32 images. For JPEG-family tags, the encoded image
 * is joined with the shared tables when the tag is DefineBits, and its stray marker pairs are
 * removed. Its size is checked from the header before decoding, and an alpha plane is applied when
 * JPEG data carries one. Lossless tags are inflated and unpacked pixel by pixel from colour-table,
 * 15-bit or 32-bit data. Errors come back as a message, and overCap is set only when the size
 * limits rejected the image.
 */
#include "platform/flash/SwfBitmapReader.h"

#include "platform/flash/SwfContainer.h"
#include "platform/flash/SwfLimits.h"

#include <QBuffer>
#include <QImageReader>

namespace swf {
namespace {

// Only the cap case sets overCap, so callers can tell an oversized image from a broken one. The
// pixel count is taken in 64 bits, so two large sides cannot overflow int.
bool SizeWithinCaps(int width, int height, QString* error, bool* overCap)
{
    if (width <= 0 || height <= 0) {
        *error = QStringLiteral("SWF: bitmap size %1x%2 is empty").arg(width).arg(height);
        return false;
    }
    if (width > kMaxBitmapSide || height > kMaxBitmapSide || std::int64_t(width) * height > kMaxBitmapPixels) {
        *error = QStringLiteral("SWF: bitmap size %1x%2 exceeds the cap of %3 pixels per side")
                     .arg(width).arg(height).arg(kMaxBitmapSide);
        *overCap = true;
        return false;
    }
    return true;
}

// Old writers put an extra end-of-image/start-of-image pair in front of the data, and the
// tables and image of DefineBits are two JPEG streams to be joined. The pair FF D9 FF D8
// cannot occur inside entropy-coded data (FF is always followed by 00 or a restart
// marker there), so dropping every occurrence is safe.
QByteArray CleanJpeg(QByteArray data)
{
    static const QByteArray pair = QByteArray::fromHex("ffd9ffd8");
    qsizetype at = 0;
    while ((at = data.indexOf(pair, at)) >= 0)
        data.remove(at, pair.size());
    return data;
}

std::optional<QImage> DecodeEncodedImage(const QByteArray& data, QString* error, bool* overCap)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // QImageReader::size reads only the header, so an oversized image is refused before read
    // allocates its pixels.
    const QSize size = reader.size();
    if (!size.isValid()) {
        *error = QStringLiteral("SWF: bitmap data is not a readable JPEG, PNG or GIF image");
        return std::nullopt;
    }
    if (!SizeWithinCaps(size.width(), size.height(), error, overCap))
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull()) {
        *error = QStringLiteral("SWF: bitmap image cannot be decoded: %1").arg(reader.errorString());
        return std::nullopt;
    }
    return image;
}

// Applies a separate alpha plane (one byte per pixel) to a decoded JPEG.
QImage WithAlpha(const QImage& image, const QByteArray& alpha)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    qsizetype i = 0;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x, ++i) {
            // Missing alpha bytes leave the pixel opaque; the plane holds straight alpha, and only
            // the final conversion premultiplies.
            const int a = i < alpha.size() ? static_cast<std::uint8_t>(alpha[i]) : 255;
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), a);
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::optional<Bitmap> ReadJpeg(int tagCode, BitReader& reader, const QByteArray& jpegTables, QString* error,
                                bool* overCap)
{
    std::int64_t imageBytes = reader.Remaining();
    // Jpeg3 and Jpeg4 give the image length first because an alpha plane follows the image; other
    // JPEG tags use the whole rest of the tag.
    if (tagCode == kDefineBitsJpeg3 || tagCode == kDefineBitsJpeg4) {
        imageBytes = reader.U32();
        if (tagCode == kDefineBitsJpeg4)
            reader.U16();  // deblocking filter strength: not applied
    }
    QByteArray data = reader.Bytes(imageBytes);
    // The tables are put in front of the image, and CleanJpeg then removes the marker pair left at
    // the join.
    if (tagCode == kDefineBits)
        data = jpegTables + data;
    // Only data that starts with 0xFF is treated as JPEG; anything else goes to QImageReader
    // without cleaning.
    const bool isJpeg = data.size() >= 2 && static_cast<std::uint8_t>(data[0]) == 0xff;
    if (isJpeg)
        data = CleanJpeg(data);
    auto image = DecodeEncodedImage(data, error, overCap);
    if (!image)
        return std::nullopt;
    Bitmap bitmap;
    // Non-JPEG data brings its own transparency, so the trailing plane is applied only to JPEG
    // data.
    const bool hasAlphaPlane = (tagCode == kDefineBitsJpeg3 || tagCode == kDefineBitsJpeg4) && isJpeg;
    if (hasAlphaPlane && reader.Remaining() > 0) {
        const QByteArray rest = reader.Bytes(reader.Remaining());
        const std::int64_t pixels = std::int64_t(image->width()) * image->height();
        // The plane is compressed, and the expected size of one byte per pixel is passed to
        // Inflate.
        bitmap.image = WithAlpha(*image, Inflate(rest.constData(), rest.size(), pixels));
    } else {
        bitmap.image = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return bitmap;
}

std::optional<Bitmap> ReadLossless(int tagCode, BitReader& reader, QString* error, bool* overCap)
{
    const bool withAlpha = tagCode == kDefineBitsLossless2;
    const int format = reader.U8();
    const int width = reader.U16();
    const int height = reader.U16();
    // Only format 3 has a table-size byte, which stores one less than the entry count, so 255
    // means 256 entries.
    const int tableSize = format == 3 ? reader.U8() + 1 : 0;
    if (reader.Failed()) {
        *error = QStringLiteral("SWF: lossless bitmap header is truncated");
        return std::nullopt;
    }
    if (format != 3 && format != 4 && format != 5) {
        *error = QStringLiteral("SWF: lossless bitmap format %1 is unknown").arg(format);
        return std::nullopt;
    }
    if (!SizeWithinCaps(width, height, error, overCap))
        return std::nullopt;
    const int tableEntryBytes = withAlpha ? 4 : 3;
    const int pixelBytes = format == 3 ? 1 : format == 4 ? 2 : 4;
    // Rows are padded to four bytes: width 5 gives stride 8 in format 3, and in format 4 its 10
    // bytes give 12.
    const std::int64_t stride = (std::int64_t(width) * pixelBytes + 3) / 4 * 4;
    const std::int64_t tableBytes = std::int64_t(tableSize) * tableEntryBytes;
    const QByteArray packed = reader.Bytes(reader.Remaining());
    // The table and padded rows are inflated as one block; byteAt reads zero past its end, so
    // short data gives zero bytes rather than reads outside the buffer.
    const QByteArray data = Inflate(packed.constData(), packed.size(), tableBytes + stride * height);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    auto byteAt = [&](std::int64_t i) -> std::uint8_t { return i < data.size() ? bytes[i] : 0; };

    // Lossless2 pixels are stored premultiplied, like the image they become.
    QImage image(width, height, withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::int64_t row = tableBytes + stride * y;
        for (int x = 0; x < width; ++x) {
            if (format == 3) {
                const int index = byteAt(row + x);
                const std::int64_t entry = std::int64_t(index) * tableEntryBytes;
                // An index beyond the table becomes transparent black.
                if (index >= tableSize) {
                    line[x] = 0;
                    continue;
                }
                line[x] = qRgba(byteAt(entry), byteAt(entry + 1), byteAt(entry + 2),
                                withAlpha ? byteAt(entry + 3) : 255);
            } else if (format == 4) {
                // A big-endian 5-5-5 pixel whose components are scaled to 0..255: 31 becomes 255
                // and 16 becomes 131.
                const int pixel = (byteAt(row + 2 * x) << 8) | byteAt(row + 2 * x + 1);
                line[x] = qRgb(((pixel >> 10) & 31) * 255 / 31, ((pixel >> 5) & 31) * 255 / 31, (pixel & 31) * 255 / 31);
            } else {
                const std::int64_t p = row + 4 * x;
                // Bytes are alpha, red, green, blue; without an alpha tag the first byte is
                // ignored and the pixel is opaque.
                line[x] = qRgba(byteAt(p + 1), byteAt(p + 2), byteAt(p + 3), withAlpha ? byteAt(p) : 255);
            }
        }
    }
    // The table colours were written into a premultiplied image. Relabelling the bytes as straight
    // alpha, without changing them, makes the final conversion premultiply them.
    if (withAlpha && format == 3) {
        // Colour-table entries of Lossless2 are straight alpha.
        image.reinterpretAsFormat(QImage::Format_ARGB32);
    }
    Bitmap bitmap;
    bitmap.image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return bitmap;
}

}  // namespace

std::optional<Bitmap> ReadBitmap(int tagCode, BitReader& reader, const QByteArray& jpegTables, QString* error,
                                 bool* overCap)
{
    // Any other tag code is read as one of the JPEG family.
    if (tagCode == kDefineBitsLossless || tagCode == kDefineBitsLossless2)
        return ReadLossless(tagCode, reader, error, overCap);
    return ReadJpeg(tagCode, reader, jpegTables, error, overCap);
}

}  // namespace swf
