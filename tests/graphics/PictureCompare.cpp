/*
 * Helpers that find fixture files and compare decoded pictures. Both comparisons here first
 * convert their input to premultiplied ARGB32, so pictures decoded in different formats, or with
 * straight or premultiplied alpha, are compared on the same 32-bit pixels.
 */
#include "PictureCompare.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace picturecompare {

QString Fixture(const QString& name)
{
    // GRAPHICS_FIXTURES is a string literal joined to "/" at compile time, so the build decides
    // the folder.
    return QStringLiteral(GRAPHICS_FIXTURES "/") + name;
}

QImage LoadReference(const QString& path)
{
    QImage image(path, "PNG");
    // A picture that cannot be read is returned null and is not converted, so callers can test
    // isNull.
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

QImage Premultiplied(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

int MaxChannelDifference(const QImage& a, const QImage& b)
{
    // A size mismatch or a null first picture gives -1. A null second picture can only get past
    // this check when the first is also null.
    if (a.size() != b.size() || a.isNull()) {
        return -1;
    }
    const QImage pa = Premultiplied(a), pb = Premultiplied(b);
    int worst = 0;
    for (int y = 0; y < pa.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(pa.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(pb.constScanLine(y));
        for (int x = 0; x < pa.width(); ++x) {
            // Shifts of 0, 8, 16 and 24 take blue, green, red and alpha, so alpha counts too. For
            // example, 0xFF102030 against 0xFF102233 gives 3.
            for (int shift = 0; shift < 32; shift += 8) {
                worst = std::max(worst, std::abs(int((la[x] >> shift) & 0xff) - int((lb[x] >> shift) & 0xff)));
            }
        }
    }
    return worst;
}

TMeanColor MeanColor(const QImage& image)
{
    const QImage p = Premultiplied(image);
    TMeanColor mean;
    for (int y = 0; y < p.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        for (int x = 0; x < p.width(); ++x) {
            mean.Red += qRed(line[x]);
            mean.Green += qGreen(line[x]);
            mean.Blue += qBlue(line[x]);
            mean.Alpha += qAlpha(line[x]);
        }
    }
    // Sums are kept in double and then divided by the pixel count to give each channel's mean.
    const double count = double(p.width()) * p.height();
    mean.Red /= count;
    mean.Green /= count;
    mean.Blue /= count;
    mean.Alpha /= count;
    return mean;
}

}  // namespace picturecompare
