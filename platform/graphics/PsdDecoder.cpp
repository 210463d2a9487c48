#include "platform/graphics/PsdDecoder.h"

#include "platform/graphics/ByteReader.h"

#include <cstdint>
#include <vector>

namespace {

enum TPsdColorMode : int { PsdGrayscale = 1, PsdIndexed = 2, PsdRgb = 3, PsdCmyk = 4, PsdDuotone = 8 };
enum TPsdCompression : int { PsdRaw = 0, PsdPackBits = 1 };

struct TPsdHeader {
    int Channels = 0;
    int Width = 0;
    int Height = 0;
    int Depth = 0;
    int ColorMode = 0;
};

using TPlane = std::vector<std::uint8_t>;

// Colour channels of a mode; the channel after them, when present, is the alpha channel.
int ColorChannels(int mode)
{
    switch (mode) {
    case PsdRgb: return 3;
    case PsdCmyk: return 4;
    default: return 1;
    }
}

QString CheckHeader(const TPsdHeader& h)
{
    if (h.Channels < 1 || h.Channels > 56) {
        return QStringLiteral("channel count %1 is out of range").arg(h.Channels);
    }
    if (h.Width < 1 || h.Height < 1 || h.Width > MaxPictureSide || h.Height > MaxPictureSide
        || qint64(h.Width) * h.Height > MaxPicturePixels) {
        return QStringLiteral("picture of %1x%2 is empty or too large").arg(h.Width).arg(h.Height);
    }
    if (h.Depth != 8 && h.Depth != 16) {
        return QStringLiteral("%1-bit channels are not supported").arg(h.Depth);
    }
    if (h.ColorMode != PsdGrayscale && h.ColorMode != PsdIndexed && h.ColorMode != PsdRgb
        && h.ColorMode != PsdCmyk && h.ColorMode != PsdDuotone) {
        return QStringLiteral("colour mode %1 is not supported").arg(h.ColorMode);
    }
    if (h.Channels < ColorChannels(h.ColorMode)) {
        return QStringLiteral("%1 channels are too few for colour mode %2").arg(h.Channels).arg(h.ColorMode);
    }
    if (h.ColorMode == PsdIndexed && h.Depth != 8) {
        return QStringLiteral("indexed colour needs 8-bit channels");
    }
    return {};
}

// PackBits: a count byte n, then n + 1 literal bytes (n < 128) or one byte repeated 257 - n
// times (n > 128); 128 is skipped. The row must unpack to exactly out.size() bytes.
bool UnpackBits(QByteArrayView packed, std::uint8_t* out, qsizetype expected)
{
    qsizetype in = 0, written = 0;
    while (written < expected) {
        if (in >= packed.size()) {
            return false;
        }
        const int n = std::uint8_t(packed[in++]);
        if (n < 128) {
            const qsizetype count = n + 1;
            if (count > packed.size() - in || count > expected - written) {
                return false;
            }
            std::copy_n(packed.data() + in, count, out + written);
            in += count;
            written += count;
        } else if (n > 128) {
            const qsizetype count = 257 - n;
            if (in >= packed.size() || count > expected - written) {
                return false;
            }
            std::fill_n(out + written, count, std::uint8_t(packed[in++]));
            written += count;
        }
    }
    return true;
}

// One row of samples in file order, reduced to 8 bits.
void StoreRow(const std::uint8_t* samples, int depth, std::uint8_t* out, int width)
{
    if (depth == 8) {
        std::copy_n(samples, width, out);
        return;
    }
    for (int x = 0; x < width; ++x) {
        const int value = (samples[2 * x] << 8) | samples[2 * x + 1];
        out[x] = std::uint8_t((value + 128) / 257);
    }
}

// Reads the first `wanted` channel planes of the image data section.
QString ReadPlanes(TByteReader& reader, const TPsdHeader& h, int wanted, std::vector<TPlane>& planes)
{
    const int compression = reader.ReadU16BigEndian();
    const qint64 rowBytes = qint64(h.Width) * (h.Depth / 8);
    const qint64 planeSize = qint64(h.Width) * h.Height;
    std::vector<std::uint8_t> row(static_cast<size_t>(rowBytes));
    if (compression == PsdRaw) {
        if (reader.Failed() || rowBytes * h.Height * wanted > reader.Remaining()) {
            return QStringLiteral("image data is truncated");
        }
        for (int c = 0; c < wanted; ++c) {
            planes.emplace_back(size_t(planeSize));
            for (int y = 0; y < h.Height; ++y) {
                const QByteArrayView data = reader.ReadBytes(rowBytes);
                StoreRow(reinterpret_cast<const std::uint8_t*>(data.data()), h.Depth,
                         planes.back().data() + qint64(y) * h.Width, h.Width);
            }
        }
        return {};
    }
    if (compression != PsdPackBits) {
        return QStringLiteral("compression %1 is not supported").arg(compression);
    }
    const qint64 rows = qint64(h.Channels) * h.Height;
    if (rows * 2 > reader.Remaining()) {
        return QStringLiteral("row length table is truncated");
    }
    std::vector<std::uint16_t> rowLengths(static_cast<size_t>(rows));
    qint64 wantedBytes = 0;
    for (qint64 i = 0; i < rows; ++i) {
        rowLengths[size_t(i)] = reader.ReadU16BigEndian();
        if (i < qint64(wanted) * h.Height) {
            wantedBytes += rowLengths[size_t(i)];
        }
    }
    // Two packed bytes unpack to at most 128, which bounds what the rows can hold.
    if (wantedBytes > reader.Remaining() || wantedBytes * 64 < rowBytes * h.Height * wanted) {
        return QStringLiteral("compressed image data is truncated");
    }
    for (int c = 0; c < wanted; ++c) {
        planes.emplace_back(size_t(planeSize));
        for (int y = 0; y < h.Height; ++y) {
            const QByteArrayView packed = reader.ReadBytes(rowLengths[size_t(qint64(c) * h.Height + y)]);
            if (!UnpackBits(packed, row.data(), rowBytes)) {
                return QStringLiteral("compressed row %1 of channel %2 is damaged").arg(y).arg(c);
            }
            StoreRow(row.data(), h.Depth, planes.back().data() + qint64(y) * h.Width, h.Width);
        }
    }
    return {};
}

QRgb CmykToRgb(int c, int m, int y, int k)
{
    // Photoshop stores inks inverted: 255 means no ink.
    return qRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
}

QImage Compose(const TPsdHeader& h, const std::vector<TPlane>& planes, QByteArrayView palette)
{
    const bool alpha = int(planes.size()) > ColorChannels(h.ColorMode);
    QImage image(h.Width, h.Height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    const auto sample = [&](int channel, qint64 i) { return int(planes[size_t(channel)][size_t(i)]); };
    for (int y = 0; y < h.Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < h.Width; ++x) {
            const qint64 i = qint64(y) * h.Width + x;
            QRgb rgb = 0;
            switch (h.ColorMode) {
            case PsdRgb: rgb = qRgb(sample(0, i), sample(1, i), sample(2, i)); break;
            case PsdCmyk: rgb = CmykToRgb(sample(0, i), sample(1, i), sample(2, i), sample(3, i)); break;
            case PsdIndexed: {
                const int index = sample(0, i);
                rgb = qRgb(std::uint8_t(palette[index]), std::uint8_t(palette[256 + index]),
                           std::uint8_t(palette[512 + index]));
                break;
            }
            default: rgb = qRgb(sample(0, i), sample(0, i), sample(0, i)); break;
            }
            line[x] = alpha ? qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), sample(ColorChannels(h.ColorMode), i))
                            : rgb;
        }
    }
    return alpha ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied) : image;
}

}  // namespace

TPictureResult DecodePsd(QByteArrayView bytes, const QString& name)
{
    const auto failure = [&](const QString& fault) {
        return TPictureResult::Failure(name + QStringLiteral(": ") + fault);
    };
    TByteReader reader(bytes);
    const QByteArrayView signature = reader.ReadBytes(4);
    if (signature != QByteArrayView("8BPS")) {
        return failure(QStringLiteral("not a Photoshop document"));
    }
    const int version = reader.ReadU16BigEndian();
    if (version != 1) {
        return failure(QStringLiteral("document version %1 is not supported").arg(version));
    }
    reader.ReadBytes(6);
    TPsdHeader h;
    h.Channels = reader.ReadU16BigEndian();
    h.Height = int(qMin<std::uint32_t>(reader.ReadU32BigEndian(), INT_MAX));
    h.Width = int(qMin<std::uint32_t>(reader.ReadU32BigEndian(), INT_MAX));
    h.Depth = reader.ReadU16BigEndian();
    h.ColorMode = reader.ReadU16BigEndian();
    if (reader.Failed()) {
        return failure(QStringLiteral("header is truncated"));
    }
    if (const QString fault = CheckHeader(h); !fault.isEmpty()) {
        return failure(fault);
    }
    const QByteArrayView colorModeData = reader.ReadBytes(reader.ReadU32BigEndian());
    reader.ReadBytes(reader.ReadU32BigEndian());  // image resources
    reader.ReadBytes(reader.ReadU32BigEndian());  // layers and masks
    if (reader.Failed()) {
        return failure(QStringLiteral("a section is longer than the file"));
    }
    if (h.ColorMode == PsdIndexed && colorModeData.size() < 768) {
        return failure(QStringLiteral("the colour table is missing"));
    }
    const int wanted = qMin(h.Channels, ColorChannels(h.ColorMode) + (h.ColorMode == PsdIndexed ? 0 : 1));
    std::vector<TPlane> planes;
    if (const QString fault = ReadPlanes(reader, h, wanted, planes); !fault.isEmpty()) {
        return failure(fault);
    }
    QImage image = Compose(h, planes, colorModeData);
    if (image.isNull()) {
        return failure(QStringLiteral("out of memory for %1x%2 pixels").arg(h.Width).arg(h.Height));
    }
    return TPictureResult{image, image.size(), {}};
}
