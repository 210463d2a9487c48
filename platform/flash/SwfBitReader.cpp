/*
 * Reads little-endian integers, bit fields, fixed-point values and zero-terminated strings from a
 * byte buffer, checking every access against the remaining length. A short read sets a sticky
 * failure flag, moves the position to the end and returns zeros or what was left. Later reads then
 * also give zeros, so callers can check Failed once after a group of reads. Byte-level reads drop
 * any partly read bit byte, while UBits keeps one byte buffered across calls.
 */
#include "platform/flash/SwfBitReader.h"

#include <cstring>

namespace swf {

bool BitReader::Need(std::int64_t count)
{
    // Every byte-level read passes through here, and that is what realigns to a byte boundary
    // after bit fields.
    m_bitCount = 0;
    // Comparing against m_size - m_pos, rather than adding count to m_pos, avoids overflow on a
    // huge count.
    if (m_failed || count < 0 || count > m_size - m_pos) {
        m_failed = true;
        m_pos = m_size;
        return false;
    }
    return true;
}

std::uint8_t BitReader::U8()
{
    if (!Need(1))
        return 0;
    return static_cast<std::uint8_t>(m_data[m_pos++]);
}

std::uint16_t BitReader::U16()
{
    if (!Need(2))
        return 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(m_data + m_pos);
    m_pos += 2;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t BitReader::U32()
{
    if (!Need(4))
        return 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(m_data + m_pos);
    m_pos += 4;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

double BitReader::Fixed8()
{
    return S16() / 256.0;
}

double BitReader::Fixed16()
{
    return static_cast<std::int32_t>(U32()) / 65536.0;
}

std::uint32_t BitReader::EncodedU32()
{
    std::uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        const std::uint8_t byte = U8();
        // Seven bits per byte, lowest group first, continuing while the high bit is set, for up to
        // five bytes: 0x96 0x01 gives 0x16 | 1 << 7 = 150.
        value |= static_cast<std::uint32_t>(byte & 0x7f) << (7 * i);
        if (!(byte & 0x80))
            break;
    }
    return value;
}

QByteArray BitReader::String()
{
    m_bitCount = 0;
    if (m_failed)
        return {};
    // A string with no terminator before the buffer ends makes the reader fail instead of being
    // read past the buffer.
    const void* end = std::memchr(m_data + m_pos, 0, static_cast<size_t>(m_size - m_pos));
    if (!end) {
        m_failed = true;
        m_pos = m_size;
        return {};
    }
    const std::int64_t length = static_cast<const char*>(end) - (m_data + m_pos);
    QByteArray text(m_data + m_pos, static_cast<qsizetype>(length));
    m_pos += length + 1;
    return text;
}

QByteArray BitReader::Bytes(std::int64_t count)
{
    m_bitCount = 0;
    if (m_failed)
        return {};
    if (count < 0 || count > m_size - m_pos) {
        QByteArray rest(m_data + m_pos, static_cast<qsizetype>(m_size - m_pos));
        m_failed = true;
        m_pos = m_size;
        return rest;
    }
    QByteArray bytes(m_data + m_pos, static_cast<qsizetype>(count));
    m_pos += count;
    return bytes;
}

BitReader BitReader::Sub(std::int64_t count)
{
    m_bitCount = 0;
    if (m_failed)
        return BitReader();
    if (count < 0 || count > m_size - m_pos) {
        // The partial sub-reader still covers what is left, as Bytes does on a short count.
        BitReader rest(m_data + m_pos, m_size - m_pos);
        m_failed = true;
        m_pos = m_size;
        return rest;
    }
    BitReader sub(m_data + m_pos, count);
    m_pos += count;
    return sub;
}

void BitReader::Skip(std::int64_t count)
{
    if (Need(count))
        m_pos += count;
}

void BitReader::Seek(std::int64_t position)
{
    m_bitCount = 0;
    // Seeking to exactly the end is allowed: the reader is then at its end without failing.
    if (position < 0 || position > m_size) {
        m_failed = true;
        m_pos = m_size;
        return;
    }
    m_pos = position;
}

std::uint32_t BitReader::UBits(int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        if (m_bitCount == 0) {
            if (m_failed || m_pos >= m_size) {
                m_failed = true;
                m_pos = m_size;
                return 0;
            }
            m_bitBuffer = static_cast<std::uint8_t>(m_data[m_pos++]);
            m_bitCount = 8;
        }
        --m_bitCount;
        // Bits are taken most significant first: from byte 0xB0, UBits(3) gives binary 101, which
        // is 5.
        value = (value << 1) | ((m_bitBuffer >> m_bitCount) & 1);
    }
    return value;
}

std::int32_t BitReader::SBits(int count)
{
    if (count <= 0)
        return 0;
    const std::uint32_t raw = UBits(count);
    if (count >= 32)
        return static_cast<std::int32_t>(raw);
    const std::uint32_t sign = 1u << (count - 1);
    // Sign extension by flipping and subtracting the top bit: 3 bits reading 101 give (5 ^ 4) - 4
    // = -3.
    return static_cast<std::int32_t>((raw ^ sign) - sign);
}

double BitReader::FBits(int count)
{
    return SBits(count) / 65536.0;
}

}  // namespace swf
