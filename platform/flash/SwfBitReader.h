#pragma once
// A bounds-checked reader over the bytes of a SWF body: little-endian integers, bit fields,
// fixed-point numbers and strings. Reading past the end never touches memory outside the
// buffer: it yields zeros and marks the reader as failed, which the tag readers check.
#include <QByteArray>
#include <cstdint>

namespace swf {

class BitReader {
public:
    BitReader() = default;
    // The reader keeps a pointer into `data`, which must outlive it.
    BitReader(const char* data, std::int64_t size) : m_data(data), m_size(size) {}
    explicit BitReader(const QByteArray& bytes) : BitReader(bytes.constData(), bytes.size()) {}

    bool Failed() const { return m_failed; }
    bool AtEnd() const { return m_pos >= m_size; }
    std::int64_t Position() const { return m_pos; }
    std::int64_t Remaining() const { return m_failed ? 0 : m_size - m_pos; }
    std::int64_t Size() const { return m_size; }

    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::int16_t S16() { return static_cast<std::int16_t>(U16()); }
    double Fixed8();   // 8.8 signed fixed point
    double Fixed16();  // 16.16 signed fixed point
    std::uint32_t EncodedU32();
    // A zero-terminated string; the terminator is consumed.
    QByteArray String();
    // `count` raw bytes (fewer, and a failed reader, when the buffer ends first).
    QByteArray Bytes(std::int64_t count);
    // A reader over the next `count` bytes, which are skipped here.
    BitReader Sub(std::int64_t count);
    void Skip(std::int64_t count);
    void Seek(std::int64_t position);

    // Bit fields: read most significant bit first; AlignBits drops the rest of the byte.
    std::uint32_t UBits(int count);
    std::int32_t SBits(int count);
    double FBits(int count);  // signed 16.16 fixed point in `count` bits
    void AlignBits() { m_bitCount = 0; }

private:
    bool Need(std::int64_t count);

    const char* m_data = nullptr;
    std::int64_t m_size = 0;
    std::int64_t m_pos = 0;
    std::uint8_t m_bitBuffer = 0;
    int m_bitCount = 0;
    bool m_failed = false;
};

}  // namespace swf
