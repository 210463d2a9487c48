#pragma once
// The outer layer of a SWF file: the 8-byte signature block and the body after it, which
// is stored as it is (FWS), zlib-compressed (CWS) or LZMA-compressed (ZWS).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace swf {

enum class Compression { None, Zlib, Lzma };

struct Container {
    Compression compression = Compression::None;
    int version = 0;
    std::uint32_t declaredLength = 0;  // whole file, header included, as the file claims
    QByteArray body;                   // the bytes after the 8-byte header, decompressed
    bool truncated = false;            // the body ended before the declared length
};

// True when the bytes start with one of the three SWF signatures; consumes nothing.
bool HasSwfSignature(const QByteArray& head);

// Reads the signature block and decompresses the body, stopping after `bodyLimit` bytes.
// Real files are not always tidy: a body shorter or longer than declared is accepted (and
// marked truncated when shorter); a declared length above the cap is refused.
std::optional<Container> OpenContainer(const QByteArray& file, QString* error,
                                       std::int64_t bodyLimit = -1);

// Inflates a zlib stream, up to `limit` bytes; a damaged or short stream keeps what was
// decoded before the damage.
QByteArray Inflate(const char* data, std::int64_t size, std::int64_t limit);

}  // namespace swf
