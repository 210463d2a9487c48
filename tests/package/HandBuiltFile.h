#pragma once
// Settings files written byte by byte in the tests, independently of the package's own
// writer: each value complemented by hand, in file order.

#include <QByteArray>
#include <QtEndian>
#include <cstdint>
#include <initializer_list>

class HandBuiltFile {
public:
    HandBuiltFile& Word(std::uint32_t value)
    {
        char bytes[4];
        qToLittleEndian<std::uint32_t>(~value, bytes);
        m_bytes.append(bytes, 4);
        return *this;
    }
    HandBuiltFile& Words(std::initializer_list<std::uint32_t> values)
    {
        for (std::uint32_t value : values)
            Word(value);
        return *this;
    }
    // A string stored with the given length word, whatever the text's real length.
    HandBuiltFile& StringWithLength(std::int32_t length, const QByteArray& text)
    {
        char bytes[4];
        qToLittleEndian<std::int32_t>(length, bytes);
        m_bytes.append(bytes, 4);
        for (char c : text)
            m_bytes.append(char(~c));
        return *this;
    }
    HandBuiltFile& String(const QByteArray& text) { return StringWithLength(std::int32_t(text.size()), text); }
    HandBuiltFile& Raw(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }

    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Values a sample file holds, chosen so that every field differs from its default.
struct SampleItem {
    std::uint32_t kind;
    QByteArray caption, fileName, fileType;
    std::int32_t offset, size, width, height, reserved;
};

// A complete sample settings file of the given version. `mediaItems` and `musicItems`
// are written as given (FileType only from version 0x10001 on).
QByteArray BuildSampleFile(std::uint32_t version, std::initializer_list<SampleItem> mediaItems,
                           std::initializer_list<SampleItem> musicItems);
