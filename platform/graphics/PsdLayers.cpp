/*
 * Parses the layer records of a Photoshop layer info block and composites the visible layers onto
 * a transparent canvas. ReadPsdLayers reads all records first. It then gives each channel its
 * slice of the data that follows them, in record order, so the layers keep views into `layerInfo`.
 * CompositePsdLayers finds each layer's visibility and group opacity with VisibilityOf, then draws
 * the ordinary layers from index 0 upward through TCompositor. TCompositor opens each channel with
 * TLayerChannelRows, combines alpha, mask and clipping into a coverage, and blends with Over. A
 * missing channel or a damaged row drops the whole image.
 */
#include "platform/graphics/PsdLayers.h"

#include "platform/graphics/ByteReader.h"
#include "platform/graphics/PictureLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <QtEndian>

#include <zlib.h>

namespace {

// Photoshop allows no more layers than this.
constexpr int MaxLayers = 8000;
// Layers may reach beyond the document, though not without bound.
constexpr qint64 MaxLayerSide = 2LL * MaxPictureSide;

bool IsBlockSignature(QByteArrayView signature)
{
    return signature == QByteArrayView("8BIM") || signature == QByteArrayView("8B64");
}

// A byte past the end reads as 0; callers check the reader's failure state afterwards.
int ReadByte(TByteReader& reader)
{
    const QByteArrayView byte = reader.ReadBytes(1);
    return byte.isEmpty() ? 0 : std::uint8_t(byte[0]);
}

std::int32_t ReadI32(TByteReader& reader)
{
    return std::int32_t(reader.ReadU32BigEndian());
}

// A rectangle stored as top, left, bottom, right; empty when it is not a sane one.
QRect ReadRect(TByteReader& reader)
{
    // The edges are read as signed 32-bit values and widened to qint64, so their differences
    // cannot overflow.
    const qint64 top = ReadI32(reader), left = ReadI32(reader), bottom = ReadI32(reader), right = ReadI32(reader);
    // Rejects rectangles that are empty or reversed, and those whose side or top-left corner lies
    // more than 2 * MaxPictureSide away. For example, top 0 with bottom 70000 fails, since 70000
    // is more than 60000.
    if (bottom <= top || right <= left || bottom - top > MaxLayerSide || right - left > MaxLayerSide
        || std::abs(top) > MaxLayerSide || std::abs(left) > MaxLayerSide) {
        return {};
    }
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

// The layer's mask, blending ranges, name and tagged blocks.
void ReadExtraData(QByteArrayView extra, TPsdLayer& layer)
{
    TByteReader reader(extra);
    // The 18 bytes are the four 4-byte edges, the default value and the flags.
    const QByteArrayView mask = reader.ReadBytes(reader.ReadU32BigEndian());
    if (mask.size() >= 18) {
        TByteReader m(mask);
        const QRect bounds = ReadRect(m);
        layer.MaskDefault = ReadByte(m);
        const int flags = ReadByte(m);
        // When the mask is switched off, MaskBounds stays empty, and Draw then ignores the -2
        // channel.
        if (!(flags & 0x02)) {  // bit 1: the mask is switched off
            layer.MaskBounds = bounds;
        }
    }
    reader.ReadBytes(reader.ReadU32BigEndian());  // blending ranges
    const int nameLength = ReadByte(reader);
    // For example, a name length of 0 skips 3 bytes and a length of 5 skips 7.
    reader.ReadBytes((nameLength + 1 + 3) / 4 * 4 - 1);  // padded to four bytes with its length
    while (!reader.Failed() && reader.Remaining() >= 12) {
        if (!IsBlockSignature(reader.ReadBytes(4))) {
            break;
        }
        const QByteArrayView key = reader.ReadBytes(4);
        const QByteArrayView data = reader.ReadBytes(reader.ReadU32BigEndian());
        // The value gives the section type: 1 or 2 opens a group, 3 closes one, and 0 is an
        // ordinary layer. Any value above 3 is treated as 0.
        if (key == QByteArrayView("lsct") || key == QByteArrayView("lsdk")) {
            TByteReader d(data);
            const std::uint32_t type = d.ReadU32BigEndian();
            layer.Section = !d.Failed() && type <= 3 ? int(type) : 0;
        } else if (key == QByteArrayView("iOpa") && !data.isEmpty()) {
            // The fill opacity is multiplied into the layer's opacity in Draw.
            layer.Fill = std::uint8_t(data[0]);
        }
        // Block padding is skipped one byte at a time, up to three bytes, until a block signature
        // appears again.
        for (int pad = 0; pad < 3 && reader.Remaining() >= 4
                          && !IsBlockSignature(extra.sliced(reader.Position(), 4));
             ++pad) {
            reader.ReadBytes(1);
        }
    }
}

// The rows of one channel of a layer (or of its mask), raw or PackBits-compressed.
class TLayerChannelRows {
public:
    // `data` starts at the channel's own 2-byte compression word, since each channel of a layer is
    // compressed on its own.
    QString Open(QByteArrayView data, QSize size, int depth)
    {
        TByteReader reader(data);
        m_compression = reader.ReadU16BigEndian();
        m_rowBytes = qint64(size.width()) * (depth / 8);
        if (m_compression == PsdRaw) {
            // Raw data must hold rowBytes * height bytes; for example, a 100x50 layer at 8 bits
            // needs 5000.
            m_data = reader.ReadBytes(m_rowBytes * size.height());
            return reader.Failed() ? QStringLiteral("layer data is truncated") : QString();
        }
        // Zip data is inflated here in full, so that Row only has to index into m_inflated.
        if (m_compression == PsdZip || m_compression == PsdZipPredicted) {
            return Inflate(reader.ReadBytes(reader.Remaining()), size, depth);
        }
        if (m_compression != PsdPackBits) {
            return QStringLiteral("layer compression %1 is not supported").arg(m_compression);
        }
        // This is the same prefix-sum table as for the merged image: one 16-bit length per row,
        // with the packed bytes of row y lying between entries y and y + 1.
        m_offsets.assign(size_t(size.height()) + 1, 0);
        for (int y = 0; y < size.height(); ++y) {
            m_offsets[size_t(y) + 1] = m_offsets[size_t(y)] + reader.ReadU16BigEndian();
        }
        m_data = reader.ReadBytes(reader.Remaining());
        if (reader.Failed() || m_offsets.back() > m_data.size()) {
            return QStringLiteral("compressed layer data is truncated");
        }
        // There is one shared row buffer, so each Row call overwrites the row returned by the
        // previous one.
        m_row.resize(size_t(m_rowBytes));
        return {};
    }

    // Row y as stored samples; null when its compressed data is damaged.
    const std::uint8_t* Row(int y)
    {
        if (m_compression == PsdRaw) {
            return reinterpret_cast<const std::uint8_t*>(m_data.data()) + qint64(y) * m_rowBytes;
        }
        if (m_compression == PsdZip || m_compression == PsdZipPredicted) {
            return m_inflated.data() + qint64(y) * m_rowBytes;
        }
        const qint64 start = m_offsets[size_t(y)];
        const QByteArrayView packed = m_data.sliced(qsizetype(start), qsizetype(m_offsets[size_t(y) + 1] - start));
        return UnpackBits(packed, m_row.data(), m_rowBytes) ? m_row.data() : nullptr;
    }

private:
    // Zip-compressed channels inflate whole; with prediction, each row stores the differences
    // between neighbouring samples.
    QString Inflate(QByteArrayView packed, QSize size, int depth)
    {
        // The inflated size must equal rowBytes * height exactly. Sizes above MaxPicturePixels
        // samples are refused before the buffer is allocated.
        const qint64 expected = m_rowBytes * size.height();
        if (expected > qint64(MaxPicturePixels) * (depth / 8)) {
            return QStringLiteral("layer of %1x%2 is too large").arg(size.width()).arg(size.height());
        }
        m_inflated.resize(size_t(expected));
        uLongf length = uLongf(expected);
        // uncompress writes at most `length` bytes and sets `length` to the number actually
        // written. A stream that inflates to fewer bytes, or to more than fit, fails.
        if (uncompress(m_inflated.data(), &length, reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size()))
                != Z_OK
            || qint64(length) != expected) {
            return QStringLiteral("compressed layer data is damaged");
        }
        // Prediction turns running differences back into samples within each row. For example, the
        // 8-bit bytes 10, 5, 3 become 10, 15, 18, wrapping modulo 256.
        if (m_compression == PsdZipPredicted) {
            for (int y = 0; y < size.height(); ++y) {
                std::uint8_t* row = m_inflated.data() + qint64(y) * m_rowBytes;
                if (depth == 8) {
                    for (qint64 x = 1; x < m_rowBytes; ++x) {
                        row[x] = std::uint8_t(row[x] + row[x - 1]);
                    }
                    continue;
                }
                // 16-bit samples are added as big-endian pairs; only the low 16 bits of each sum
                // are stored, so it wraps modulo 65536.
                for (qint64 x = 2; x + 1 < m_rowBytes; x += 2) {
                    const int value = ((row[x] << 8) | row[x + 1]) + ((row[x - 2] << 8) | row[x - 1]);
                    row[x] = std::uint8_t(value >> 8);
                    row[x + 1] = std::uint8_t(value);
                }
            }
        }
        return {};
    }

    int m_compression = PsdRaw;
    qint64 m_rowBytes = 0;
    std::vector<std::uint8_t> m_inflated;
    QByteArrayView m_data;
    std::vector<qint64> m_offsets;
    std::vector<std::uint8_t> m_row;
};

// The blend of a layer's colour `s` over the colour `b` below it, channels from 0 to 1.
float Blend(std::uint32_t mode, float b, float s)
{
    // Packs a four-character key into a 32-bit big-endian value, which matches how Draw reads
    // BlendMode with qFromBigEndian.
    constexpr auto key = [](const char (&k)[5]) {
        return std::uint32_t(k[0]) << 24 | std::uint32_t(k[1]) << 16 | std::uint32_t(k[2]) << 8 | std::uint32_t(k[3]);
    };
    // When the top value is at most 0.5 this multiplies, otherwise it screens. The "over" case
    // calls the same function with its arguments swapped.
    const auto hardLight = [](float b, float s) { return s <= 0.5f ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s); };
    switch (mode) {
    case key("mul "): return b * s;
    case key("scrn"): return b + s - b * s;
    case key("dark"): return std::min(b, s);
    case key("lite"): return std::max(b, s);
    case key("diff"): return std::abs(b - s);
    case key("lddg"): return std::min(1.0f, b + s);
    case key("fsub"): return std::max(0.0f, b - s);
    case key("lbrn"): return std::max(0.0f, b + s - 1);
    case key("smud"): return b + s - 2 * b * s;
    case key("over"): return hardLight(s, b);
    case key("hLit"): return hardLight(b, s);
    case key("sLit"): {
        // d is the curve applied to the backdrop: a cubic up to 0.25 and the square root above
        // that.
        const float d = b <= 0.25f ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
        return s <= 0.5f ? b - (1 - 2 * s) * b * (1 - b) : b + (2 * s - 1) * (d - b);
    }
    // For example, b = 0.3 under s = 0.5 gives 0.3 / 0.5 = 0.6.
    case key("div "): return b <= 0 ? 0 : s >= 1 ? 1 : std::min(1.0f, b / (1 - s));
    // For example, b = 0.6 under s = 0.8 gives 1 - 0.4 / 0.8 = 0.5.
    case key("idiv"): return b >= 1 ? 1 : s <= 0 ? 0 : 1 - std::min(1.0f, (1 - b) / s);
    default: return s;  // normal, and the modes not drawn here
    }
}

// Which layers show, and the opacity their groups lend them.
struct TVisibility {
    std::vector<bool> Shown;
    std::vector<float> GroupOpacity;
};

TVisibility VisibilityOf(const std::vector<TPsdLayer>& layers)
{
    // Group records keep Shown false and an opacity of 0; CompositePsdLayers skips them anyway.
    TVisibility v{std::vector<bool>(layers.size()), std::vector<float>(layers.size())};
    struct TGroup { bool Hidden; float Opacity; };
    // The stack starts with a visible root at full opacity, and an unmatched end marker cannot pop
    // it.
    std::vector<TGroup> groups{{false, 1.0f}};
    // A group's own record comes above what it holds, its end marker below: walk top down.
    for (size_t i = layers.size(); i-- > 0;) {
        const TPsdLayer& layer = layers[i];
        const TGroup outer = groups.back();
        if (layer.Section == 1 || layer.Section == 2) {
            // Hidden is inherited from the enclosing group, and opacities multiply down the
            // nesting. For example, a group at 128 inside one at 255 lends its layers 128 / 255,
            // about 0.5.
            groups.push_back({outer.Hidden || layer.Hidden, outer.Opacity * float(layer.Opacity) / 255});
        } else if (layer.Section == 3) {
            if (groups.size() > 1) {
                groups.pop_back();
            }
        } else {
            v.Shown[i] = !outer.Hidden && !layer.Hidden;
            v.GroupOpacity[i] = outer.Opacity;
        }
    }
    return v;
}

class TCompositor {
public:
    // The compositor keeps references to the header and the canvas, so both must outlive it.
    TCompositor(const TPsdHeader& h, QByteArrayView palette, QImage& canvas)
        : m_h(h), m_palette(palette), m_canvas(canvas), m_max(h.Depth == 8 ? 255.0f : 65535.0f) {}

    QString Draw(const TPsdLayer& layer, bool shown, float groupOpacity)
    {
        // A non-clipped layer becomes the base for the clipped layers above it. Its visibility is
        // remembered even when it is not drawn, so layers clipped to a hidden base are skipped.
        if (!layer.Clipped) {
            m_baseShown = shown;
            m_baseAlpha.clear();
        }
        if (!shown || (layer.Clipped && !m_baseShown)) {
            return {};
        }
        const QRect area = layer.Bounds.intersected(m_canvas.rect());
        const bool hasClipped = m_clippedFollows;
        // When the area is empty, the base alpha stays cleared, so layers clipped to this one draw
        // nothing.
        if (area.isEmpty()) {
            return {};
        }
        const int colors = PsdColorChannels(m_h.ColorMode);
        TLayerChannelRows color[4], alpha, mask;
        bool hasAlpha = false, hasMask = false;
        int found = 0;
        for (const TPsdLayer::TChannel& channel : layer.Channels) {
            QString fault;
            // Ids 0 to colors - 1 are colour channels, -1 is transparency, and -2 is the mask; all
            // other ids are ignored.
            if (channel.Id >= 0 && channel.Id < colors) {
                fault = color[channel.Id].Open(channel.Data, layer.Bounds.size(), m_h.Depth);
                found |= 1 << channel.Id;
            } else if (channel.Id == -1) {
                fault = alpha.Open(channel.Data, layer.Bounds.size(), m_h.Depth);
                hasAlpha = true;
            } else if (channel.Id == -2 && !layer.MaskBounds.isEmpty()) {
                fault = mask.Open(channel.Data, layer.MaskBounds.size(), m_h.Depth);
                hasMask = true;
            }
            if (!fault.isEmpty()) {
                return fault;
            }
        }
        // Every colour channel must be present; for RGB, `found` must be binary 111, which is 7.
        if (found != (1 << colors) - 1) {
            return QStringLiteral("a layer lacks colour channels");
        }
        // The base's coverage is recorded per canvas pixel only when a clipped layer follows it.
        if (!layer.Clipped && hasClipped) {
            m_baseAlpha.assign(size_t(m_canvas.width()) * size_t(m_canvas.height()), 0);
        }
        // For example, opacity 255 with fill 128 inside a group lending 0.5 gives 1 * 0.502 * 0.5,
        // about 0.25.
        const float opacity = float(layer.Opacity) / 255 * float(layer.Fill) / 255 * groupOpacity;
        const std::uint32_t mode = qFromBigEndian<std::uint32_t>(layer.BlendMode.data());
        const std::uint8_t* rows[4] = {};
        int samples[4] = {};
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const int ly = y - layer.Bounds.top();
            for (int c = 0; c < colors; ++c) {
                rows[c] = color[c].Row(ly);
            }
            const std::uint8_t* alphaRow = hasAlpha ? alpha.Row(ly) : nullptr;
            // The mask has bounds of its own; rows of the layer outside them take the mask's
            // default value.
            const bool inMask = hasMask && y >= layer.MaskBounds.top() && y <= layer.MaskBounds.bottom();
            const std::uint8_t* maskRow = inMask ? mask.Row(y - layer.MaskBounds.top()) : nullptr;
            if (std::any_of(rows, rows + colors, [](const std::uint8_t* r) { return !r; })
                || (hasAlpha && !alphaRow) || (inMask && !maskRow)) {
                return QStringLiteral("compressed layer row %1 is damaged").arg(ly);
            }
            auto* line = reinterpret_cast<QRgb*>(m_canvas.scanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                const int lx = x - layer.Bounds.left();
                // Coverage is the alpha sample times the mask sample, each scaled to 0..1 by the
                // depth's maximum. The mask default is scaled as 8 bits.
                float coverage = alphaRow ? float(PsdSample(alphaRow, m_h.Depth, lx)) / m_max : 1.0f;
                if (hasMask) {
                    const bool inside = inMask && x >= layer.MaskBounds.left() && x <= layer.MaskBounds.right();
                    coverage *= inside ? float(PsdSample(maskRow, m_h.Depth, x - layer.MaskBounds.left())) / m_max
                                       : float(layer.MaskDefault) / 255;
                }
                const size_t at = size_t(y) * size_t(m_canvas.width()) + size_t(x);
                // The base records its coverage before opacity is applied, so clipped layers take
                // the base's shape but not its opacity.
                if (!m_baseAlpha.empty() && !layer.Clipped) {
                    m_baseAlpha[at] = std::uint8_t(std::lround(coverage * 255));
                } else if (layer.Clipped) {
                    coverage *= m_baseAlpha.empty() ? 0.0f : float(m_baseAlpha[at]) / 255;
                }
                const float source = coverage * opacity;
                // A pixel with no coverage leaves the canvas unchanged, but the base alpha above
                // has already been written for it.
                if (source <= 0) {
                    continue;
                }
                for (int c = 0; c < colors; ++c) {
                    samples[c] = PsdTo8(PsdSample(rows[c], m_h.Depth, lx), m_h.Depth);
                }
                line[x] = Over(line[x], PsdColor(m_h.ColorMode, samples, m_palette), source, mode);
            }
        }
        return {};
    }

    // Whether the next layer up is clipped to this one, so its transparency must be kept.
    void SetClippedFollows(bool follows) { m_clippedFollows = follows; }

private:
    static QRgb Over(QRgb below, QRgb color, float source, std::uint32_t mode)
    {
        // The canvas is premultiplied, so the backdrop colour is unpremultiplied first; a fully
        // transparent pixel is read as black.
        const float backdrop = float(qAlpha(below)) / 255;
        const QRgb b = backdrop > 0 ? qUnpremultiply(below) : 0;
        // The output alpha is source over backdrop; for example, source 0.5 over backdrop 0.5
        // gives 0.75.
        const float out = source + backdrop * (1 - source);
        const auto channel = [&](int bc, int sc) {
            const float cb = float(bc) / 255, cs = float(sc) / 255;
            // Over a transparent backdrop the layer colour is used unblended, and over an opaque
            // backdrop the blend result replaces it entirely.
            const float mixed = (1 - backdrop) * cs + backdrop * Blend(mode, cb, cs);
            return int(std::lround((source * mixed + (1 - source) * backdrop * cb) * 255));
        };
        const int a = int(std::lround(out * 255));
        // The channel sums are already premultiplied by the output alpha. min(a, ...) keeps each
        // channel no larger than alpha, as the premultiplied format requires.
        return qRgba(std::min(a, channel(qRed(b), qRed(color))), std::min(a, channel(qGreen(b), qGreen(color))),
                     std::min(a, channel(qBlue(b), qBlue(color))), a);
    }

    const TPsdHeader& m_h;
    QByteArrayView m_palette;
    QImage& m_canvas;
    float m_max;
    bool m_baseShown = true;
    bool m_clippedFollows = false;
    std::vector<std::uint8_t> m_baseAlpha;  // coverage of the layer the next ones are clipped to
};

}  // namespace

QString ReadPsdLayers(QByteArrayView layerInfo, std::vector<TPsdLayer>& layers)
{
    TByteReader reader(layerInfo);
    // A negative count only signals merged transparency, so its magnitude is the number of
    // records.
    const int count = std::abs(int(std::int16_t(reader.ReadU16BigEndian())));
    // A record takes at least 40 bytes.
    if (reader.Failed() || count > MaxLayers || qint64(count) * 40 > reader.Remaining()) {
        return QStringLiteral("layer count %1 is out of range").arg(count);
    }
    // Channel lengths are collected in record order, because the channel data follows all the
    // records in that same order.
    std::vector<qint64> channelLengths;
    for (int i = 0; i < count; ++i) {
        TPsdLayer layer;
        layer.Bounds = ReadRect(reader);
        const int channels = reader.ReadU16BigEndian();
        // 56 is the same channel limit that CheckHeader places on the document.
        if (channels > 56) {
            return QStringLiteral("layer %1 has %2 channels").arg(i).arg(channels);
        }
        for (int c = 0; c < channels; ++c) {
            // Ids are signed 16-bit values, so -1 (transparency) and -2 (mask) come out negative.
            layer.Channels.push_back({int(std::int16_t(reader.ReadU16BigEndian())), {}});
            channelLengths.push_back(reader.ReadU32BigEndian());
        }
        if (!IsBlockSignature(reader.ReadBytes(4))) {
            return QStringLiteral("layer record %1 is damaged").arg(i);
        }
        layer.BlendMode = reader.ReadBytes(4);
        layer.Opacity = ReadByte(reader);
        layer.Clipped = ReadByte(reader) != 0;
        // Bit 1 of the flags byte hides the layer.
        layer.Hidden = (ReadByte(reader) & 0x02) != 0;
        ReadByte(reader);  // filler
        // The extra data is sliced by its own length, so anything unread inside it cannot shift
        // the start of the next record.
        ReadExtraData(reader.ReadBytes(reader.ReadU32BigEndian()), layer);
        if (reader.Failed()) {
            return QStringLiteral("layer record %1 is truncated").arg(i);
        }
        layers.push_back(std::move(layer));
    }
    size_t next = 0;
    for (TPsdLayer& layer : layers) {
        for (TPsdLayer::TChannel& channel : layer.Channels) {
            // These views point into `layerInfo`, which must outlive the layers.
            channel.Data = reader.ReadBytes(channelLengths[next++]);
        }
    }
    if (reader.Failed()) {
        return QStringLiteral("layer data is truncated");
    }
    return {};
}

QString CompositePsdLayers(const TPsdHeader& h, const std::vector<TPsdLayer>& layers, QByteArrayView palette,
                           QImage& image)
{
    // The canvas starts fully transparent, so uncovered pixels stay transparent; CompositeLayers
    // tests for exactly that.
    image = QImage(h.Width, h.Height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return QStringLiteral("out of memory for %1x%2 pixels").arg(h.Width).arg(h.Height);
    }
    image.fill(Qt::transparent);
    const TVisibility visibility = VisibilityOf(layers);
    TCompositor compositor(h, palette, image);
    // Index 0 is the bottom layer, so drawing in index order puts later layers on top.
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].Section != 0) {
            continue;  // group records draw nothing themselves
        }
        // Only a clipped record directly above makes Draw keep this layer's coverage.
        compositor.SetClippedFollows(i + 1 < layers.size() && layers[i + 1].Clipped);
        if (const QString fault = compositor.Draw(layers[i], visibility.Shown[i], visibility.GroupOpacity[i]);
            !fault.isEmpty()) {
            // A failure discards the partly drawn canvas.
            image = QImage();
            return fault;
        }
    }
    return {};
}
