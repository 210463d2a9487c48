/*
 * Builds JSON by appending to m_text while m_levels tracks open objects and arrays. Every value
 * call first runs BeforeValue, which places the comma and line break, and m_afterKey keeps a key's
 * value on the key's own line.
 */
#include "tools/sspack/JsonWriter.h"

void JsonWriter::NewLine()
{
    m_text += '\n';
    m_text += QByteArray(qsizetype(m_levels.size()) * 2, ' ');
}

// Keys count as an object's entries, and the value after a key skips the count. A one-line array
// separates items with ", ", giving "[1, 2, 3]".
void JsonWriter::BeforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.empty())
        return;
    Level& level = m_levels.back();
    if (level.count++ > 0)
        m_text += level.multiline ? "," : ", ";
    if (level.multiline)
        NewLine();
}

void JsonWriter::BeginObject()
{
    BeforeValue();
    m_text += '{';
    m_levels.push_back({true});
}

void JsonWriter::EndObject()
{
    // The level is popped before NewLine, so the brace lines up with the parent's indent; an empty
    // object stays "{}".
    const int count = m_levels.back().count;
    m_levels.pop_back();
    if (count > 0)
        NewLine();
    m_text += '}';
}

void JsonWriter::BeginArray(ArrayLayout layout)
{
    BeforeValue();
    m_text += '[';
    m_levels.push_back({false, 0, layout == ArrayLayout::OnePerLine});
}

void JsonWriter::EndArray()
{
    const Level level = m_levels.back();
    m_levels.pop_back();
    if (level.multiline && level.count > 0)
        NewLine();
    m_text += ']';
}

void JsonWriter::Key(const char* key)
{
    BeforeValue();
    m_text += '"';
    m_text += key;
    m_text += "\": ";
    m_afterKey = true;
}

void JsonWriter::String(const QString& text)
{
    BeforeValue();
    m_text += '"';
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case '"': m_text += "\\\""; break;
        case '\\': m_text += "\\\\"; break;
        case '\n': m_text += "\\n"; break;
        case '\r': m_text += "\\r"; break;
        case '\t': m_text += "\\t"; break;
        default:
            if (c < 0x20 || (c >= 0x7f && c < 0xa0))
                m_text += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0')).toLatin1();
            else
                m_text += QString(ch).toUtf8();
        }
    }
    m_text += '"';
}

void JsonWriter::Number(qint64 value)
{
    BeforeValue();
    m_text += QByteArray::number(value);
}

void JsonWriter::Bool(bool value)
{
    BeforeValue();
    m_text += value ? "true" : "false";
}

QByteArray JsonWriter::Text() const
{
    return m_levels.empty() ? m_text + '\n' : m_text;
}
