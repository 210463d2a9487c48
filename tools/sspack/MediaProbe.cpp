#include "tools/sspack/MediaProbe.h"

#include <QFile>
#include <QImageReader>
#include <lzma.h>
#include <zlib.h>

namespace {

// Enough decompressed bytes for the frame rectangle (at most 17 bytes after the header).
constexpr int kRectBytes = 32;

QByteArray Inflate(const QByteArray& compressed)
{
    QByteArray out(kRectBytes, '\0');
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    out.truncate(qsizetype(stream.total_out));
    inflateEnd(&stream);
    return result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR ? out : QByteArray();
}

// SWF's LZMA variant: 5 property bytes, then raw LZMA data; decoded as an .lzma stream
// whose header carries the properties and an unknown size.
QByteArray Unlzma(const QByteArray& propertiesAndData)
{
    if (propertiesAndData.size() < 5)
        return {};
    QByteArray alone = propertiesAndData.left(5) + QByteArray(8, '\xff') + propertiesAndData.mid(5);
    QByteArray out(kRectBytes, '\0');
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&stream, 64 << 20) != LZMA_OK)
        return {};
    stream.next_in = reinterpret_cast<const uint8_t*>(alone.constData());
    stream.avail_in = size_t(alone.size());
    stream.next_out = reinterpret_cast<uint8_t*>(out.data());
    stream.avail_out = size_t(out.size());
    const lzma_ret result = lzma_code(&stream, LZMA_RUN);
    out.truncate(qsizetype(stream.total_out));
    lzma_end(&stream);
    return result == LZMA_OK || result == LZMA_STREAM_END ? out : QByteArray();
}

// Reads the RECT record: 5 bits giving the field width, then xmin, xmax, ymin, ymax.
QSize RectSize(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    const int bits = (quint8(bytes[0]) >> 3) & 0x1F;
    if (5 + 4 * bits > bytes.size() * 8)
        return {};
    qsizetype position = 5;
    auto field = [&]() {
        qint64 value = 0;
        for (int i = 0; i < bits; ++i, ++position)
            value = (value << 1) | ((quint8(bytes[position / 8]) >> (7 - position % 8)) & 1);
        if (bits > 0 && (value & (qint64(1) << (bits - 1))))
            value -= qint64(1) << bits;  // sign-extend
        return value;
    };
    const qint64 xMin = field(), xMax = field(), yMin = field(), yMax = field();
    const qint64 width = (xMax - xMin) / 20, height = (yMax - yMin) / 20;
    if (width <= 0 || height <= 0 || width > 100000 || height > 100000)
        return {};
    return QSize(int(width), int(height));
}

}  // namespace

QSize PictureSize(const QString& path)
{
    QImageReader reader(path);
    return reader.size();
}

QSize SwfFrameSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(8 + 4 + 5 + 4096);
    if (head.size() < 9)
        return {};
    const QByteArray signature = head.left(3);
    if (signature == "FWS")
        return RectSize(head.mid(8, kRectBytes));
    if (signature == "CWS")
        return RectSize(Inflate(head.mid(8)));
    if (signature == "ZWS")
        return RectSize(Unlzma(head.mid(12)));
    return {};
}

bool IsJpegFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(3) == QByteArray("\xff\xd8\xff");
}
