/*
 * Parses the header of a version-1 Photoshop document and validates it. It then slices the colour
 * mode data, the image resources and the layer section out of the byte view without copying them.
 * If the version resource marks the merged image as a placeholder and layer records exist, the
 * picture is built by the layer compositor. Otherwise TMergedRows opens the channel data that
 * follows the layer section, and ComposeMerged converts it row by row. Whether the merged image
 * carries transparency comes from the layer section. TMergedRows keeps views into `bytes`, so the
 * input must outlive it.
 */
#include "platform/graphics/PsdDecoder.h"

#include "platform/graphics/ByteReader.h"
#include "platform/graphics/PsdChannels.h"
#include "platform/graphics/PsdLayerSection.h"
#include "platform/graphics/PsdLayers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Requires 1 to 56 channels, each side from 1 to MaxPictureSide with the area at most
// MaxPicturePixels, a depth of 8 or 16, and one of the five known colour modes. Returns an empty
// string when all of these hold.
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
    // RGB needs at least 3 channels and CMYK 4; every other mode needs 1.
    if (h.Channels < PsdColorChannels(h.ColorMode)) {
        return QStringLiteral("%1 channels are too few for colour mode %2").arg(h.Channels).arg(h.ColorMode);
    }
    // Indexed samples are used directly as indexes into the 256-entry palette, so they must be 8
    // bits.
    if (h.ColorMode == PsdIndexed && h.Depth != 8) {
        return QStringLiteral("indexed colour needs 8-bit channels");
    }
    return {};
}

// The rows of the merged image, one channel after the other, raw or PackBits-compressed.
class TMergedRows {
public:
    // Reads the compression and row table of the first `wanted` channels and checks that
    // their data is there.
    QString Open(TByteReader& reader, const TPsdHeader& h, int wanted)
    {
        // The compression word follows the layer section, so the reader must stand exactly there
        // when Open is called.
        m_compression = reader.ReadU16BigEndian();
        // This is the number of bytes in one row of one channel: the width times 1 or 2. For
        // example, 1000 pixels at 16 bits give 2000 bytes.
        m_rowBytes = qint64(h.Width) * (h.Depth / 8);
        m_height = h.Height;
        if (m_compression == PsdRaw) {
            // Raw channels are stored one after another, each with all Height rows, so the first
            // `wanted` channels need rowBytes * Height * wanted bytes. The rest of the data is
            // then kept as a single view.
            if (reader.Failed() || m_rowBytes * h.Height * wanted > reader.Remaining()) {
                return QStringLiteral("image data is truncated");
            }
            m_data = reader.ReadBytes(reader.Remaining());
            return {};
        }
        if (m_compression != PsdPackBits) {
            return QStringLiteral("compression %1 is not supported").arg(m_compression);
        }
        // The row-length table holds a 16-bit entry for every row of every channel, including
        // channels that are not read. Its full size is therefore checked, and the entries for
        // unwanted channels are skipped afterwards.
        const qint64 rows = qint64(h.Channels) * h.Height;
        const qint64 wantedRows = qint64(wanted) * h.Height;
        if (rows * 2 > reader.Remaining()) {
            return QStringLiteral("row length table is truncated");
        }
        // m_offsets holds prefix sums of the row lengths, starting from the 0 it was constructed
        // with, so the packed bytes of row r are [m_offsets[r], m_offsets[r+1]). For example, rows
        // of 10, 12 and 8 bytes give 0, 10, 22, 30.
        m_offsets.resize(size_t(wantedRows) + 1);
        for (qint64 i = 0; i < wantedRows; ++i) {
            m_offsets[size_t(i) + 1] = m_offsets[size_t(i)] + reader.ReadU16BigEndian();
        }
        // Skips the length entries of the channels beyond `wanted`, so that m_data starts at the
        // first packed row.
        reader.ReadBytes((rows - wantedRows) * 2);
        m_data = reader.ReadBytes(reader.Remaining());
        // Two packed bytes unpack to at most 128, which bounds what the rows can hold.
        const qint64 wantedBytes = m_offsets.back();
        // For example, 100 rows of 6400 bytes each need at least 6400 * 100 / 64 = 10000 packed
        // bytes; less data than that fails here.
        if (wantedBytes > m_data.size() || wantedBytes * 64 < m_rowBytes * wantedRows) {
            return QStringLiteral("compressed image data is truncated");
        }
        // There is one scratch row per wanted channel, so the rows of all channels for the same y
        // stay valid together while ComposeMerged reads them.
        m_scratch.resize(size_t(m_rowBytes) * size_t(wanted));
        return {};
    }

    // Row y of a channel as stored samples; null when its compressed data is damaged.
    const std::uint8_t* Row(int channel, int y)
    {
        // Because channels are stored one after another, row y of channel c is row c * Height + y
        // of the whole block.
        const qint64 row = qint64(channel) * m_height + y;
        if (m_compression == PsdRaw) {
            return reinterpret_cast<const std::uint8_t*>(m_data.data()) + row * m_rowBytes;
        }
        // Each call overwrites this channel's scratch row, so a pointer from an earlier call for
        // the same channel no longer shows its own row.
        std::uint8_t* out = m_scratch.data() + qint64(channel) * m_rowBytes;
        const qint64 start = m_offsets[size_t(row)];
        const QByteArrayView packed = m_data.sliced(qsizetype(start), qsizetype(m_offsets[size_t(row) + 1] - start));
        return UnpackBits(packed, out, m_rowBytes) ? out : nullptr;
    }

private:
    int m_compression = PsdRaw;
    qint64 m_rowBytes = 0;
    int m_height = 0;
    QByteArrayView m_data;
    std::vector<qint64> m_offsets{0};
    std::vector<std::uint8_t> m_scratch;
};

// Builds the picture row by row from the colour channels and, with `alpha`, the channel
// after them, whose transparency the colours are blended against white with.
QString ComposeMerged(const TPsdHeader& h, TMergedRows& rows, bool alpha, QByteArrayView palette, QImage& image)
{
    const int colors = PsdColorChannels(h.ColorMode);
    const int max = h.Depth == 8 ? 255 : 65535;
    // The image is premultiplied ARGB only when an alpha channel is used; otherwise RGB32 keeps
    // every pixel opaque.
    image = QImage(h.Width, h.Height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) {
        return QStringLiteral("out of memory for %1x%2 pixels").arg(h.Width).arg(h.Height);
    }
    // Five slots hold up to four colour channels plus the alpha channel.
    const std::uint8_t* channel[5] = {};
    int samples[4] = {};
    for (int y = 0; y < h.Height; ++y) {
        // All channel rows of line y are unpacked before any pixel of that line is written. A
        // damaged row drops the whole image, so no partial picture is returned.
        for (int c = 0; c < colors + int(alpha); ++c) {
            channel[c] = rows.Row(c, y);
            if (!channel[c]) {
                image = QImage();
                return QStringLiteral("compressed row %1 of channel %2 is damaged").arg(y).arg(c);
            }
        }
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < h.Width; ++x) {
            if (!alpha) {
                for (int c = 0; c < colors; ++c) {
                    samples[c] = PsdTo8(PsdSample(channel[c], h.Depth, x), h.Depth);
                }
                line[x] = PsdColor(h.ColorMode, samples, palette);
                continue;
            }
            // Alpha is kept at full depth and passed together with `max`, so the unblending works
            // in the stored precision before the result is reduced to 8 bits.
            const int a = PsdSample(channel[colors], h.Depth, x);
            for (int c = 0; c < colors; ++c) {
                // For example, an 8-bit sample of 200 at alpha 128 gives 255 - (55 * 255 + 64) /
                // 128 = 255 - 110 = 145.
                samples[c] = PsdTo8(UnmatteFromWhite(PsdSample(channel[c], h.Depth, x), a, max), h.Depth);
            }
            const QRgb rgb = PsdColor(h.ColorMode, samples, palette);
            // The unblended colour is scaled by its 8-bit alpha to fit
            // Format_ARGB32_Premultiplied.
            line[x] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), PsdTo8(a, h.Depth)));
        }
    }
    return {};
}

// The version resource tells whether the merged image is real: documents saved without
// compatibility hold a white placeholder there instead.
bool HasRealMergedImage(QByteArrayView resources)
{
    // Byte 4 of this resource's data is the flag tested below; zero means the merged image is a
    // placeholder.
    constexpr int VersionInfo = 1057;
    TByteReader reader(resources);
    // Each resource is "8BIM", a 2-byte id, a name padded to an even length, a 4-byte size, and
    // data padded to an even length. The smallest possible record is 12 bytes.
    while (reader.Remaining() >= 12) {
        if (reader.ReadBytes(4) != QByteArrayView("8BIM")) {
            break;
        }
        const int id = reader.ReadU16BigEndian();
        const QByteArrayView nameLength = reader.ReadBytes(1);
        // The name together with its length byte takes an even number of bytes, and the length
        // byte is already read. For example, length 0 skips 1 more byte and length 3 skips 3.
        reader.ReadBytes(nameLength.isEmpty() ? 0 : (std::uint8_t(nameLength[0]) + 2) / 2 * 2 - 1);
        const std::uint32_t size = reader.ReadU32BigEndian();
        // size & 1 adds the pad byte that follows data of odd size.
        const QByteArrayView data = reader.ReadBytes(size + (size & 1));
        if (reader.Failed()) {
            break;
        }
        if (id == VersionInfo && data.size() >= 5) {
            return data[4] != 0;
        }
    }
    // If the resource is absent or the list is cut short, the merged image counts as real and is
    // used.
    return true;
}

// The visible layers composited, opaque where they cover the whole picture.
QString CompositeLayers(const TPsdHeader& h, QByteArrayView layerInfo, QByteArrayView palette, QImage& image)
{
    std::vector<TPsdLayer> layers;
    if (const QString fault = ReadPsdLayers(layerInfo, layers); !fault.isEmpty()) {
        return fault;
    }
    if (const QString fault = CompositePsdLayers(h, layers, palette, image); !fault.isEmpty()) {
        return fault;
    }
    // If every pixel has alpha 255, the image is relabelled as RGB32 in place without touching the
    // pixel bytes. A single pixel with alpha below 255 keeps the image premultiplied ARGB.
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel) != 255; })) {
            return {};
        }
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return {};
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
    // Skips the six reserved bytes.
    reader.ReadBytes(6);
    TPsdHeader h;
    h.Channels = reader.ReadU16BigEndian();
    // The 32-bit sizes are capped at INT_MAX before the cast, so very large values stay positive
    // and are rejected by CheckHeader instead of wrapping.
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
    // Each of the three sections is a 4-byte length followed by its data. The reader's failure
    // state is checked once, after all three.
    const QByteArrayView colorModeData = reader.ReadBytes(reader.ReadU32BigEndian());
    const QByteArrayView resources = reader.ReadBytes(reader.ReadU32BigEndian());
    const QByteArrayView layerSection = reader.ReadBytes(reader.ReadU32BigEndian());
    if (reader.Failed()) {
        return failure(QStringLiteral("a section is longer than the file"));
    }
    // The palette is 256 reds, then 256 greens, then 256 blues, which is how PsdColor indexes it.
    if (h.ColorMode == PsdIndexed && colorModeData.size() < 768) {
        return failure(QStringLiteral("the colour table is missing"));
    }
    const TPsdLayerSection layers = ReadPsdLayerSection(layerSection);
    // The layers are composited only when the merged image is a placeholder and there are layer
    // records to draw. A placeholder without layers still shows the merged data.
    if (!HasRealMergedImage(resources) && !layers.LayerInfo.isEmpty()) {
        QImage image;
        if (const QString fault = CompositeLayers(h, layers.LayerInfo, colorModeData, image); !fault.isEmpty()) {
            return failure(fault);
        }
        return TPictureResult{image, image.size(), {}};
    }
    const int colors = PsdColorChannels(h.ColorMode);
    // The first extra channel counts as transparency only when the layer section signals it and
    // the mode is not indexed. For example, an RGB document with 4 channels reads 4 channels with
    // the signal and 3 without it.
    const bool alpha = layers.MergedAlpha && h.ColorMode != PsdIndexed && h.Channels > colors;
    TMergedRows rows;
    // At this point the reader stands right after the layer section, at the image data that Open
    // expects.
    if (const QString fault = rows.Open(reader, h, colors + int(alpha)); !fault.isEmpty()) {
        return failure(fault);
    }
    QImage image;
    if (const QString fault = ComposeMerged(h, rows, alpha, colorModeData, image); !fault.isEmpty()) {
        return failure(fault);
    }
    return TPictureResult{image, image.size(), {}};
}
