/*
 * Builds SWF sound tag bytes for test movies. Each public function packs its fields with U16, U32
 * and FormatByte, then passes a tag code and the body to Tag. Info encodes the start settings that
 * StartSound and StartSound2 share. FlvAudioPackets walks an FLV file's tags to collect audio
 * payloads. Nothing keeps state, so calls can come in any order.
 */
#include "SwfSoundBuilder.h"

#include "SwfBuilder.h"

#include <QtEndian>

namespace swfbuilder {
namespace {

char FormatByte(const SoundFormatSpec& format)
{
    // Coding fills the top four bits, the rate code the next two, then the 16-bit and stereo
    // flags; the defaults (3, 3, 16-bit, mono) give (3<<4)|(3<<2)|2 = 0x3E.
    return static_cast<char>((format.coding << 4) | (format.rateCode << 2) | (format.sixteenBit ? 2 : 0) |
                             (format.stereo ? 1 : 0));
}

QByteArray Info(const SoundInfoSpec& info)
{
    // Each set bit announces a field appended below, always in the order in point, out point, loop
    // count, envelope.
    const int flags = (info.syncStop ? 0x20 : 0) | (info.noMultiple ? 0x10 : 0) | (info.envelope.empty() ? 0 : 0x08) |
                      (info.loops ? 0x04 : 0) | (info.outPoint ? 0x02 : 0) | (info.inPoint ? 0x01 : 0);
    QByteArray body(1, char(flags));
    if (info.inPoint)
        body += U32(*info.inPoint);
    if (info.outPoint)
        body += U32(*info.outPoint);
    if (info.loops)
        body += U16(*info.loops);
    if (!info.envelope.empty()) {
        // The point count takes one byte; each point then takes eight.
        body += char(info.envelope.size());
        for (const EnvelopePoint& point : info.envelope)
            body += U32(point.position44) + U16(point.left) + U16(point.right);
    }
    return body;
}

}  // namespace

QByteArray Samples16(const std::vector<std::int16_t>& samples)
{
    QByteArray bytes;
    for (std::int16_t sample : samples)
        bytes += U16(static_cast<std::uint16_t>(sample));
    return bytes;
}

QByteArray DefineSound(int id, const SoundFormatSpec& format, std::uint32_t sampleCount, const QByteArray& data)
{
    return Tag(14, U16(id) + QByteArray(1, FormatByte(format)) + U32(sampleCount) + data);
}

QByteArray StartSound(int id, const SoundInfoSpec& info)
{
    return Tag(15, U16(id) + Info(info));
}

QByteArray StartSound2(const QByteArray& className, const SoundInfoSpec& info)
{
    return Tag(89, className + QByteArray(1, '\0') + Info(info));
}

QByteArray SymbolClass(int id, const QByteArray& name)
{
    return Tag(76, U16(1) + U16(id) + name + QByteArray(1, '\0'));
}

QByteArray SoundStreamHead(const SoundFormatSpec& format, int samplesPerFrame)
{
    // The same format byte is written for both playback and stream format.
    QByteArray body = QByteArray(1, FormatByte(format)) + FormatByte(format) + U16(samplesPerFrame);
    if (format.coding == kMp3)
        body += U16(0);  // latency seek
    return Tag(45, body);
}

QByteArray SoundStreamBlock(const QByteArray& data)
{
    return Tag(19, data);
}

QByteArray Mp3StreamBlock(int sampleCount, int seekSamples, const QByteArray& frames)
{
    return Tag(19, U16(sampleCount) + U16(seekSamples) + frames);
}

std::vector<QByteArray> FlvAudioPackets(const QByteArray& flv)
{
    std::vector<QByteArray> packets;
    if (!flv.startsWith("FLV") || flv.size() < 13)
        return packets;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(flv.constData());
    // Offset 5 holds the big-endian header length; the extra 4 skips the first previous-tag size,
    // so a 9-byte header gives 13.
    qsizetype at = qFromBigEndian<quint32>(bytes + 5) + 4;
    while (at + 11 <= flv.size()) {
        const int type = bytes[at];
        // Bytes 1 to 3 of each 11-byte tag header hold the big-endian data size.
        const qsizetype size = (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
        if (at + 11 + size > flv.size())
            break;
        // Type 8 marks audio; starting at at + 12 and taking size - 1 drops the one-byte sound
        // header.
        if (type == 8 && size > 1)
            packets.push_back(flv.mid(at + 12, size - 1));
        // Steps past the header, the data and the trailing 4-byte previous-tag size.
        at += 11 + size + 4;
    }
    return packets;
}

}  // namespace swfbuilder
