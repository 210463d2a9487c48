#include "platform/flash/SwfContainer.h"

#include "platform/flash/SwfLimits.h"

#include <QtEndian>
#include <algorithm>
#include <lzma.h>
#include <zlib.h>

namespace swf {
namespace {

constexpr int kSignatureBytes = 8;
// ZWS: after the signature block come the compressed length (4 bytes) and the LZMA
// properties (5 bytes), then the raw LZMA stream.
constexpr int kLzmaLengthBytes = 4;
constexpr int kLzmaPropertyBytes = 5;
constexpr int kChunk = 64 * 1024;
constexpr std::int64_t kMinLzmaDictionary = 4096;
constexpr std::uint64_t kLzmaMemoryLimit = kMaxMovieBytes + 64 * 1024 * 1024;

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Decodes a raw LZMA stream with the given properties through the .lzma ("alone") decoder,
// fed a 13-byte header made of the properties and an unknown size. SWF streams often lack
// an end marker, so decoding stops when the input is used up or the limit is reached.
QByteArray Unlzma(const char* properties, const char* data, std::int64_t size, std::int64_t limit)
{
    QByteArray input(properties, kLzmaPropertyBytes);
    // The decoder allocates the dictionary size the properties claim (up to 4 GiB); no
    // more than the output limit can ever be looked back on, so the claim is capped.
    const std::uint32_t claimed = qFromLittleEndian<quint32>(input.constData() + 1);
    const auto dictionary = static_cast<std::uint32_t>(
        std::min<std::int64_t>(claimed, std::max<std::int64_t>(limit, kMinLzmaDictionary)));
    qToLittleEndian<quint32>(dictionary, input.data() + 1);
    input.append(8, char(0xff));
    input.append(data, static_cast<qsizetype>(size));

    QByteArray out;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&stream, kLzmaMemoryLimit) != LZMA_OK)
        return out;
    stream.next_in = reinterpret_cast<const std::uint8_t*>(input.constData());
    stream.avail_in = static_cast<size_t>(input.size());
    lzma_ret status = LZMA_OK;
    while (status == LZMA_OK && out.size() < limit) {
        const qsizetype before = out.size();
        const qsizetype grow = static_cast<qsizetype>(std::min<std::int64_t>(kChunk, limit - before));
        out.resize(before + grow);
        stream.next_out = reinterpret_cast<std::uint8_t*>(out.data() + before);
        stream.avail_out = static_cast<size_t>(grow);
        status = lzma_code(&stream, LZMA_RUN);
        out.resize(before + grow - static_cast<qsizetype>(stream.avail_out));
        if (stream.avail_in == 0 && stream.avail_out > 0)
            break;
    }
    lzma_end(&stream);
    return out;
}

}  // namespace

QByteArray Inflate(const char* data, std::int64_t size, std::int64_t limit)
{
    QByteArray out;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(std::min<std::int64_t>(size, UINT32_MAX));
    int status = Z_OK;
    while (status == Z_OK && out.size() < limit) {
        const qsizetype before = out.size();
        const qsizetype grow = static_cast<qsizetype>(std::min<std::int64_t>(kChunk, limit - before));
        out.resize(before + grow);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = static_cast<uInt>(grow);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(before + grow - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    return out;
}

bool HasSwfSignature(const QByteArray& head)
{
    return head.size() >= 3 && (head[0] == 'F' || head[0] == 'C' || head[0] == 'Z') &&
           head[1] == 'W' && head[2] == 'S';
}

std::optional<Container> OpenContainer(const QByteArray& file, QString* error, std::int64_t bodyLimit)
{
    if (!HasSwfSignature(file)) {
        SetError(error, QStringLiteral("SWF: not a Flash movie (no FWS, CWS or ZWS signature)"));
        return std::nullopt;
    }
    if (file.size() < kSignatureBytes) {
        SetError(error, QStringLiteral("SWF: file ends inside its 8-byte header"));
        return std::nullopt;
    }
    Container container;
    container.version = static_cast<std::uint8_t>(file[3]);
    const auto* p = reinterpret_cast<const std::uint8_t*>(file.constData());
    container.declaredLength = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<std::uint32_t>(p[7]) << 24);
    if (container.declaredLength > kMaxMovieBytes) {
        SetError(error, QStringLiteral("SWF: declared length %1 exceeds the cap of %2 bytes")
                            .arg(container.declaredLength).arg(kMaxMovieBytes));
        return std::nullopt;
    }
    const std::int64_t declaredBody = std::max<std::int64_t>(0, std::int64_t(container.declaredLength) - kSignatureBytes);
    // A little slack past the declared length lets files whose length is off by a few
    // bytes keep their last tags.
    std::int64_t limit = std::min<std::int64_t>(declaredBody + 1024, kMaxMovieBytes);
    if (bodyLimit >= 0)
        limit = std::min(limit, bodyLimit);

    const char* rest = file.constData() + kSignatureBytes;
    const std::int64_t restSize = file.size() - kSignatureBytes;
    switch (file[0]) {
    case 'F':
        container.compression = Compression::None;
        container.body = QByteArray(rest, static_cast<qsizetype>(std::min(restSize, limit)));
        break;
    case 'C':
        container.compression = Compression::Zlib;
        container.body = Inflate(rest, restSize, limit);
        break;
    default:
        container.compression = Compression::Lzma;
        if (restSize < kLzmaLengthBytes + kLzmaPropertyBytes) {
            SetError(error, QStringLiteral("SWF: LZMA file ends inside its properties"));
            return std::nullopt;
        }
        container.body = Unlzma(rest + kLzmaLengthBytes, rest + kLzmaLengthBytes + kLzmaPropertyBytes,
                                restSize - kLzmaLengthBytes - kLzmaPropertyBytes, limit);
        break;
    }
    container.truncated = container.body.size() < std::min(declaredBody, limit);
    if (container.body.isEmpty()) {
        SetError(error, QStringLiteral("SWF: the movie body is empty or cannot be decompressed"));
        return std::nullopt;
    }
    return container;
}

}  // namespace swf
