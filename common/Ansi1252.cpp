/*
 * Converts between Windows-1252 bytes and text one for one: each byte becomes exactly one UTF-16
 * unit and back, so text and bytes always have the same length. Only the bytes 0x80 to 0x9F go
 * through the table, looked up by index when decoding and by a search when encoding.
 */
#include "common/Ansi1252.h"

#include <array>

namespace {

// Characters of the bytes 0x80 to 0x9F; the other bytes are their own Latin-1 characters.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QString AnsiToText(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        // The table is indexed by the byte's offset from 0x80, so byte 0x85 gives
        // kHighControls[5]. A byte such as 0x41 passes through unchanged as U+0041.
        out[i] = (byte >= 0x80 && byte < 0xA0) ? QChar(kHighControls[byte - 0x80]) : QChar(byte);
    }
    return text;
}

bool TextToAnsi(const QString& text, QByteArray& bytes)
{
    QByteArray encoded(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
            encoded[i] = char(ch);
            continue;
        }
        qsizetype index = 0;
        // This is a linear search over the 32 entries. Any other character, such as one above
        // U+00FF or a code between 0x80 and 0x9F that the table does not hold, fails the whole
        // conversion.
        while (index < qsizetype(kHighControls.size()) && kHighControls[index] != ch)
            ++index;
        if (index == qsizetype(kHighControls.size()))
            return false;
        encoded[i] = char(0x80 + index);
    }
    bytes = encoded;
    return true;
}
