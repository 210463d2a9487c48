/*
 * Checks the header fields and data layout of BMP and GIF bytes before a decoder sees them,
 * returning a message or an empty string. Bytes without the format's signature return empty and
 * are left to the decoder. Each check compares the declared dimensions with the loader's limits,
 * then walks far enough to show that the pixel data is there: the rows or run-length stream for
 * BMP, and the block chain to the end of the first image for GIF. The little-endian readers do no
 * bounds checks, so the size must be checked first.
 */
#include "platform/graphics/StructureCheck.h"

#include "platform/graphics/PictureLoader.h"

#include <QtEndian>

#include <cstdint>
#include <cstdlib>

namespace {

enum TBmpCompression : std::uint32_t { BmpRgb = 0, BmpRle8 = 1, BmpRle4 = 2, BmpBitfields = 3 };

std::uint32_t U32(QByteArrayView b, qsizetype at) { return qFromLittleEndian<std::uint32_t>(b.data() + at); }
std::int32_t I32(QByteArrayView b, qsizetype at) { return qFromLittleEndian<std::int32_t>(b.data() + at); }
std::uint16_t U16(QByteArrayView b, qsizetype at) { return qFromLittleEndian<std::uint16_t>(b.data() + at); }

// The product is taken in 64 bits, so 65535 by 65535 cannot overflow.
QString CheckDeclaredSize(qint64 width, qint64 height)
{
    if (width > MaxPictureSide || height > MaxPictureSide || width * height > MaxPicturePixels) {
        return QStringLiteral("picture of %1x%2 is too large").arg(width).arg(height);
    }
    return {};
}

// Walks a run-length stream from `at`: pairs of (count, value), or an escape (0, code) where
// code 0 ends a row, 1 ends the picture, 2 moves by two more bytes, and 3 or more starts that
// many literal pixels padded to an even number of bytes.
QString CheckRunStream(QByteArrayView b, qsizetype at, qint64 rows, bool fourBit)
{
    qint64 rowEnds = 0;
    while (at + 2 <= b.size()) {
        const int count = std::uint8_t(b[at]);
        const int code = std::uint8_t(b[at + 1]);
        at += 2;
        // An encoded run is one value byte repeated, with no further data.
        if (count > 0) {
            continue;
        }
        if (code == 0) {
            // With a height of 3, the stream is complete after three end-of-row escapes or one
            // end-of-picture escape.
            if (++rowEnds >= rows) {
                return {};
            }
        } else if (code == 1) {
            return {};
        } else if (code == 2) {
            at += 2;
        } else {
            // At four bits two pixels share a byte, so code 5 reads 3 bytes, padded to 4.
            const qint64 bytes = fourBit ? (code + 1) / 2 : code;
            at += qsizetype(bytes + (bytes & 1));
        }
    }
    return QStringLiteral("run-length data ends before the picture does");
}

}  // namespace

QString CheckBmpStructure(QByteArrayView b)
{
    if (!b.startsWith("BM")) {
        return {};  // not ours to judge
    }
    // Enough for the core header's fields, which end at byte 25.
    if (b.size() < 26) {
        return QStringLiteral("the header is truncated");
    }
    const std::uint32_t dataOffset = U32(b, 10);
    const std::uint32_t headerSize = U32(b, 14);
    qint64 width = 0, height = 0;
    int bitCount = 0;
    std::uint32_t compression = BmpRgb;
    if (headerSize == 12) {  // OS/2 core header
        width = U16(b, 18);
        height = U16(b, 20);
        bitCount = U16(b, 24);
    } else if (headerSize >= 40 && b.size() >= 14 + 40) {
        width = I32(b, 18);
        // A negative height marks rows stored top-down.
        height = std::abs(qint64(I32(b, 22)));
        bitCount = U16(b, 28);
        compression = U32(b, 30);
    } else {
        return QStringLiteral("the header is truncated");
    }
    if (const QString fault = CheckDeclaredSize(width, height); !fault.isEmpty()) {
        return fault;
    }
    if (dataOffset > b.size()) {
        return QStringLiteral("the pixel data is missing");
    }
    if (compression == BmpRle8 || compression == BmpRle4) {
        return CheckRunStream(b, dataOffset, height, compression == BmpRle4);
    }
    if (compression == BmpRgb || compression == BmpBitfields) {
        // Rows are padded to 4 bytes: a width of 3 at 24 bits gives (72 + 31) / 32 * 4 = 12.
        const qint64 stride = (width * bitCount + 31) / 32 * 4;
        if (width <= 0 || stride * height > b.size() - qint64(dataOffset)) {
            return QStringLiteral("the pixel data is truncated");
        }
    }
    return {};
}

QString CheckGifStructure(QByteArrayView b)
{
    const QString truncated = QStringLiteral("the first image is truncated");
    // 13 bytes are the signature, version and logical screen descriptor.
    if (b.size() < 13 || !b.startsWith("GIF")) {
        return {};
    }
    if (const QString fault = CheckDeclaredSize(U16(b, 6), U16(b, 8)); !fault.isEmpty()) {
        return fault;
    }
    // Flags 0x87 give a table of 3 * 256 = 768 bytes.
    const auto colorTableSize = [](int flags) { return (flags & 0x80) ? 3 * (2 << (flags & 7)) : 0; };
    qsizetype at = 13 + colorTableSize(std::uint8_t(b[10]));
    // Returns true at the zero-length terminator, and false when the bytes end first.
    const auto skipSubBlocks = [&]() {
        while (at < b.size()) {
            const int length = std::uint8_t(b[at++]);
            if (length == 0) {
                return true;
            }
            at += length;
        }
        return false;
    };
    while (at < b.size()) {
        const int introducer = std::uint8_t(b[at++]);
        if (introducer == 0x21) {  // extension: label, then sub-blocks
            // Skips the label byte.
            ++at;
            if (!skipSubBlocks()) {
                return truncated;
            }
        } else if (introducer == 0x2C) {  // image descriptor, colour table, LZW code size, data
            if (at + 9 > b.size()) {
                return truncated;
            }
            // The descriptor's packed field at offset 8 gives the local colour table; the final 1
            // skips the LZW code size.
            at += 9 + colorTableSize(std::uint8_t(b[at + 8])) + 1;
            // Only the first image is walked.
            return skipSubBlocks() ? QString() : truncated;
        } else {
            // Any other byte, including the trailer, ends the walk without an image.
            return QStringLiteral("no image before the end of the file");
        }
    }
    return truncated;
}
