#pragma once
// Builds setup files byte by byte for the tests: an executable image (any bytes, or a copy
// of the built Install), the package header in file order, start and install entries, the
// end marker and the trailer. Every field can be given raw, so damaged and hostile
// packages are as easy to make as sound ones.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace setuptest {

// The header's fields in file order.
extern const char* const kHeaderFields[23];
// True for the fields stored as strings.
bool IsStringField(const QString& field);

struct TestPackage {
    TestPackage();

    QByteArray Image = "an executable image";
    // Strings by field name: stored as their length and bytes.
    std::map<QString, QByteArray> Strings;
    // Integers and booleans by field name: stored as given.
    std::map<QString, std::int32_t> Ints;
    // A length stored instead of a string's real one (its bytes are then not written).
    std::map<QString, std::int32_t> RawLengths;
    // Start entries, written in this order (size and bytes), whatever the header says.
    std::vector<QByteArray> StartEntries;
    // When set, only this many bytes of the header are written.
    std::optional<int> HeaderBytes;
    // Install entries: name and bytes.
    std::vector<std::pair<QByteArray, QByteArray>> InstallEntries;
    // A size stored instead of the real one, by install entry index.
    std::map<int, std::int32_t> RawInstallSizes;
    bool EndMarker = true;
    // Bytes between the end marker and the trailer.
    QByteArray Tail;
    // A start offset stored instead of the real one.
    std::optional<std::int32_t> StartOffset;
    std::uint32_t Magic = 0xFFEEFFEE;

    // A sound package for "Demo": no texts, no backdrop, the three install entries.
    static TestPackage Minimal();

    // Header field setters for the table-driven tests.
    TestPackage& Set(const QString& field, const QByteArray& text);
    TestPackage& SetInt(const QString& field, std::int32_t value);

    QByteArray Header() const;
    QByteArray Bytes() const;
    // The offset of the first byte after the header.
    qint64 HeaderEnd() const;
};

// Writes the package to `path` and returns the path.
QString WritePackage(const TestPackage& package, const QString& path);

// A copy of the built Install program with the package appended, made executable.
QString WriteSetupProgram(TestPackage package, const QString& path);

}  // namespace setuptest
