/*
 * Reads the fixed fields at the start of a SWF body and builds the header summary for a file on
 * disk or in memory. ReadSwfHeader reads only the start of the file and hands it to
 * ParseSwfHeader, which opens the container and passes the body to ReadBodyHeader. ReadMovie calls
 * ReadBodyHeader the same way, so the stage checks hold for both.
 */
#include "platform/flash/SwfHeader.h"

#include "platform/flash/SwfBitReader.h"
#include "platform/flash/SwfContainer.h"
#include "platform/flash/SwfLimits.h"

#include <QFile>
#include <cmath>

namespace {

// The body header is at most 17 bytes of rectangle and 4 of rate and count; compressed
// files need only this much of their start to give it.
constexpr qint64 kHeaderReadBytes = 64 * 1024;
// Passed to OpenContainer as the body bytes this reader needs; 32 is more than the 21 that the
// body header can take.
constexpr std::int64_t kBodyHeaderBytes = 32;

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

}  // namespace

namespace swf {

std::optional<BodyHeader> ReadBodyHeader(BitReader& reader, QString* error)
{
    // The rectangle's field width comes first, in 5 bits, so each of the four signed coordinates
    // takes 0 to 31 bits.
    const int bits = static_cast<int>(reader.UBits(5));
    const int xMin = reader.SBits(bits);
    const int xMax = reader.SBits(bits);
    const int yMin = reader.SBits(bits);
    const int yMax = reader.SBits(bits);
    reader.AlignBits();
    BodyHeader header;
    // The rate is 8.8 fixed point: 0x1800 gives 24.0 frames a second, and 0x0C80 gives 12.5.
    header.frameRate = reader.U16() / 256.0;
    header.frameCount = reader.U16();
    if (reader.Failed()) {
        SetError(error, QStringLiteral("SWF: file ends inside the frame header"));
        return std::nullopt;
    }
    // Widened to 64 bits so that the difference of two extreme coordinates cannot overflow.
    const std::int64_t width = std::int64_t(xMax) - xMin;
    const std::int64_t height = std::int64_t(yMax) - yMin;
    if (width <= 0 || height <= 0) {
        SetError(error, QStringLiteral("SWF: empty frame size (%1 x %2 twips)").arg(width).arg(height));
        return std::nullopt;
    }
    // The cap is in pixels and the rectangle is in twips, at 20 a pixel, so 16384 pixels is 327680
    // twips.
    if (width > kMaxStagePixels * 20LL || height > kMaxStagePixels * 20LL) {
        SetError(error, QStringLiteral("SWF: frame size %1x%2 pixels exceeds the cap of %3 per side")
                            .arg(width / 20).arg(height / 20).arg(kMaxStagePixels));
        return std::nullopt;
    }
    header.frameTwips = QRect(xMin, yMin, static_cast<int>(width), static_cast<int>(height));
    return header;
}

}  // namespace swf

std::optional<SwfHeaderInfo> ParseSwfHeader(const QByteArray& file, QString* error)
{
    const auto container = swf::OpenContainer(file, error, kBodyHeaderBytes);
    if (!container)
        return std::nullopt;
    swf::BitReader reader(container->body);
    const auto body = swf::ReadBodyHeader(reader, error);
    if (!body)
        return std::nullopt;
    SwfHeaderInfo info;
    info.signature = file[0];
    info.version = container->version;
    // Rounded to the nearest pixel: 5510 twips gives 275.5 and so 276.
    info.frameWidth = static_cast<int>(std::lround(body->frameTwips.width() / 20.0));
    info.frameHeight = static_cast<int>(std::lround(body->frameTwips.height() / 20.0));
    info.frameRate = body->frameRate;
    info.frameCount = body->frameCount;
    return info;
}

std::optional<SwfHeaderInfo> ReadSwfHeader(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("SWF: cannot open %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return ParseSwfHeader(file.read(kHeaderReadBytes), error);
}
