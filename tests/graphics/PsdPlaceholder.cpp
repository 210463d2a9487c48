/*
 * Rewrites Photoshop documents byte by byte for the layer tests. One function replaces the merged
 * image with a raw white placeholder and adds a version resource marking it as not real; another
 * stores zip-compressed layer channels again with row prediction. Each function walks the
 * big-endian header and then the length-prefixed sections in file order (colour mode data, image
 * resources, layers and masks), finding each offset from the lengths before it.
 * PsdLayerCountOffset gives the prediction rewrite its starting point inside the layer section.
 */
#include "PsdPlaceholder.h"

#include <QtEndian>

#include <cstdlib>
#include <vector>

namespace {

QByteArray BigEndian16(quint16 v) { QByteArray b(2, 0); qToBigEndian(v, b.data()); return b; }
QByteArray BigEndian32(quint32 v) { QByteArray b(4, 0); qToBigEndian(v, b.data()); return b; }
// Reads an unsigned big-endian 32-bit value at a byte offset; the caller must keep at + 4 within
// the array.
quint32 BigEndian32At(const QByteArray& bytes, qsizetype at) { return qFromBigEndian<quint32>(bytes.constData() + at); }

}  // namespace

QByteArray PsdVersionResource(bool realMergedData)
{
    // Its version, "has real merged data", empty writer and reader names, the file version,
    // and a byte of padding.
    QByteArray data = BigEndian32(1) + QByteArray(1, realMergedData ? 1 : 0) + BigEndian32(0) + BigEndian32(0)
                      + BigEndian32(1);
    // The block is the signature, the resource ID, an empty name stored as two zero bytes, the
    // data length, and the data. The data is 4 + 1 + 4 + 4 + 4 = 17 bytes, so one padding byte
    // brings the block to an even size.
    return "8BIM" + BigEndian16(1057) + QByteArray(2, 0) + BigEndian32(quint32(data.size())) + data + QByteArray(1, 0);
}

QByteArray WithPlaceholderMergedImage(QByteArray psd)
{
    // The header fields sit at fixed offsets: channels at 12, height at 14, width at 18 and depth
    // at 22, so the first section starts at 26.
    const int channels = qFromBigEndian<quint16>(psd.constData() + 12);
    const qint64 height = BigEndian32At(psd, 14), width = BigEndian32At(psd, 18);
    const int depth = qFromBigEndian<quint16>(psd.constData() + 22);
    qsizetype at = 26;
    at += 4 + BigEndian32At(psd, at);  // colour mode data
    const quint32 resourcesLength = BigEndian32At(psd, at);
    const QByteArray resource = PsdVersionResource(false);
    // The resource is inserted at the end of the resources section first, and then that section's
    // length field grows by the resource's size. The old length was read before the insert.
    psd.insert(at + 4 + resourcesLength, resource);
    psd.replace(at, 4, BigEndian32(resourcesLength + quint32(resource.size())));
    at += 4 + resourcesLength + resource.size();
    at += 4 + BigEndian32At(psd, at);  // layers and masks
    // Everything after the layers and masks section, which is the old merged image, is dropped.
    psd.truncate(at);
    // This appends compression 0 (raw), followed by every sample set to 0xFF. For example, 3
    // channels of 161x121 at depth 8 give 3 * 19481 = 58443 bytes. The 64-bit width and height
    // keep the product from overflowing int.
    return psd + BigEndian16(0) + QByteArray(qsizetype(channels * width * height * depth / 8), '\xff');
}

qsizetype PsdLayerCountOffset(const QByteArray& psd)
{
    qsizetype at = 26;
    at += 4 + BigEndian32At(psd, at);  // colour mode data
    at += 4 + BigEndian32At(psd, at);  // image resources
    // This skips the layers-and-masks length and the layer-info length, and lands on the signed
    // 16-bit layer count.
    return at + 4 + 4;                 // the section's length, then the layer records' length
}

namespace {

// One channel's data in the document, and the layer width its rows have.
struct TChannelData {
    qsizetype LengthField;  // where the channel's length is in its layer record
    // Offset of the channel's 2-byte compression code; Length counts that code too.
    qsizetype Start;
    qsizetype Length;
    int Width;
};

std::vector<TChannelData> LayerChannels(const QByteArray& psd, qsizetype count, int& height)
{
    std::vector<TChannelData> channels;
    // A negative layer count still stands for that many layers, so its absolute value is used.
    const int layers = std::abs(qint16(qFromBigEndian<quint16>(psd.constData() + count)));
    qsizetype at = count + 2;
    for (int i = 0; i < layers; ++i) {
        const qint32 top = qint32(BigEndian32At(psd, at)), left = qint32(BigEndian32At(psd, at + 4));
        const qint32 bottom = qint32(BigEndian32At(psd, at + 8)), right = qint32(BigEndian32At(psd, at + 12));
        // Height is overwritten for each record, so the caller receives the last layer's height.
        height = bottom - top;
        const int n = qFromBigEndian<quint16>(psd.constData() + at + 16);
        at += 18;
        for (int c = 0; c < n; ++c, at += 6) {
            // Each channel entry is a 2-byte ID followed by a 4-byte length, so the length field
            // sits at at + 2.
            channels.push_back({at + 2, 0, qsizetype(BigEndian32At(psd, at + 2)), right - left});
        }
        at += 12;  // blend signature and mode, opacity, clipping, flags, filler
        // Skips the layer's extra data using its own 32-bit length.
        at += 4 + BigEndian32At(psd, at);
    }
    // Channel data follows all the records, in record order and back to back, so each start is the
    // sum of the lengths before it.
    for (TChannelData& channel : channels) {
        channel.Start = at;
        at += channel.Length;
    }
    return channels;
}

}  // namespace

QByteArray WithPredictedZipLayers(const QByteArray& psd)
{
    const int depth = qFromBigEndian<quint16>(psd.constData() + 22);
    const qsizetype count = PsdLayerCountOffset(psd);
    int height = 0;
    const std::vector<TChannelData> channels = LayerChannels(psd, count, height);
    QByteArray result = psd;
    qsizetype growth = 0;
    // From the last channel back, so earlier offsets stay valid.
    for (auto channel = channels.rbegin(); channel != channels.rend(); ++channel) {
        // Only channels stored with compression 2 are rewritten; any other channel keeps its
        // bytes.
        if (qFromBigEndian<quint16>(psd.constData() + channel->Start) != 2) {
            continue;
        }
        const qsizetype rowBytes = qsizetype(channel->Width) * depth / 8;
        // qUncompress expects a 4-byte big-endian size before the zlib stream, so one is
        // prepended. For example, 100 samples at depth 16 over 50 rows give 200 * 50 = 10000. The
        // + 2 skips the compression code.
        QByteArray rows = qUncompress(BigEndian32(quint32(rowBytes * height)) + psd.mid(channel->Start + 2, channel->Length - 2));
        for (qsizetype row = 0; row < rows.size(); row += rowBytes) {
            auto* r = reinterpret_cast<uchar*>(rows.data() + row);
            // Working right to left means each difference uses the left neighbour's original
            // value, and the first sample of a row stays as it is. For example, an 8-bit row of
            // 10, 12, 15 becomes 10, 2, 3.
            for (qsizetype x = rowBytes - (depth / 8); x >= depth / 8; x -= depth / 8) {
                if (depth == 8) {
                    r[x] = uchar(r[x] - r[x - 1]);
                } else {
                    // A 16-bit sample is a big-endian pair of bytes, and only the low 16 bits of
                    // the difference are kept. For example, 0x0100 after 0x0102 is stored as
                    // 0xFFFE.
                    const int value = ((r[x] << 8) | r[x + 1]) - ((r[x - 2] << 8) | r[x - 1]);
                    r[x] = uchar(value >> 8);
                    r[x + 1] = uchar(value);
                }
            }
        }
        // qCompress puts its own 4-byte size before the zlib stream; that size is cut off and
        // compression code 3 goes in front instead.
        const QByteArray packed = BigEndian16(3) + qCompress(rows).mid(4);
        result.replace(channel->Start, channel->Length, packed);
        result.replace(channel->LengthField, 4, BigEndian32(quint32(packed.size())));
        // Growth is the total change in size, which is added to both enclosing section lengths
        // below.
        growth += packed.size() - channel->Length;
    }
    // count - 4 holds the layer-info length and count - 8 the layers-and-masks length; both old
    // values are read from the unmodified input.
    result.replace(count - 4, 4, BigEndian32(quint32(BigEndian32At(psd, count - 4) + growth)));
    result.replace(count - 8, 4, BigEndian32(quint32(BigEndian32At(psd, count - 8) + growth)));
    return result;
}
