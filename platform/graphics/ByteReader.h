#pragma once
// Bounds-checked reading of big-endian binary data held in memory.

#include <QByteArrayView>
#include <QtEndian>

#include <cstdint>

// Reads fields in order. A read past the end returns 0 (or an empty view) and sets Failed(),
// which stays set, so a decoder can read a whole header and check once.
class TByteReader {
public:
    explicit TByteReader(QByteArrayView data) : m_data(data) {}

    qsizetype Position() const { return m_position; }
    qsizetype Remaining() const { return m_data.size() - m_position; }
    bool Failed() const { return m_failed; }

    std::uint16_t ReadU16BigEndian()
    {
        return Reserve(2) ? qFromBigEndian<std::uint16_t>(m_data.data() + Advance(2)) : 0;
    }
    std::uint32_t ReadU32BigEndian()
    {
        return Reserve(4) ? qFromBigEndian<std::uint32_t>(m_data.data() + Advance(4)) : 0;
    }
    // The next `count` bytes, or an empty view when fewer remain.
    QByteArrayView ReadBytes(qint64 count)
    {
        return Reserve(count) ? m_data.sliced(Advance(count), qsizetype(count)) : QByteArrayView();
    }

private:
    bool Reserve(qint64 count)
    {
        if (count < 0 || count > Remaining()) {
            m_failed = true;
        }
        return !m_failed;
    }
    qsizetype Advance(qint64 count)
    {
        const qsizetype start = m_position;
        m_position += qsizetype(count);
        return start;
    }

    QByteArrayView m_data;
    qsizetype m_position = 0;
    bool m_failed = false;
};
