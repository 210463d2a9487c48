/*
 * Reads the orientation value from an Exif APP1 payload and turns a decoded picture upright with
 * it. ExifOrientation searches only the first directory of the embedded TIFF structure and returns
 * 1 whenever anything is missing, truncated or out of range. TurnUpright maps each of the values 2
 * to 8 to a mirror, a quarter turn, or both.
 */
#include "platform/graphics/Orientation.h"

#include <QTransform>
#include <QtEndian>

namespace {

constexpr int OrientationTag = 0x0112;
constexpr int ShortType = 3;

}  // namespace

int ExifOrientation(QByteArrayView app1)
{
    if (!app1.startsWith(QByteArrayView("Exif\0\0", 6))) {
        return 1;
    }
    const QByteArrayView tiff = app1.sliced(6);
    if (tiff.size() < 8) {
        return 1;
    }
    const bool little = tiff.startsWith(QByteArrayView("II*\0", 4));
    if (!little && !tiff.startsWith(QByteArrayView("MM\0*", 4))) {
        return 1;
    }
    const auto u16 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint16>(tiff.data() + at) : qFromBigEndian<quint16>(tiff.data() + at);
    };
    const auto u32 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint32>(tiff.data() + at) : qFromBigEndian<quint32>(tiff.data() + at);
    };
    const quint32 ifd = u32(4);
    // Checks that the two-byte entry count fits. The view holds at least 8 bytes, so the
    // subtraction cannot wrap.
    if (ifd > quint32(tiff.size()) - 2) {
        return 1;
    }
    const int entries = u16(ifd);
    for (int i = 0; i < entries; ++i) {
        // Each entry is 12 bytes: tag, type, count, and a four-byte value field whose first two
        // bytes hold a single SHORT.
        const qsizetype entry = qsizetype(ifd) + 2 + qsizetype(i) * 12;
        if (entry + 12 > tiff.size()) {
            break;
        }
        if (u16(entry) == OrientationTag && u16(entry + 2) == ShortType) {
            const int value = u16(entry + 8);
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

QImage TurnUpright(const QImage& stored, int orientation)
{
    // Quarter turns are clockwise in the picture's coordinates (y grows downwards).
    switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    case 5: return stored.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return stored.transformed(QTransform().rotate(90));
    case 7: return stored.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8: return stored.transformed(QTransform().rotate(270));
    // 1 and any value outside 2 to 8 leave the picture as stored.
    default: return stored;
    }
}
