#pragma once
// Picture comparisons for the loader's tests.

#include "ImageCompare.h"

#include <QImage>
#include <QString>

namespace picturecompare {

// Path of a fixture made by make-fixtures.sh.
QString Fixture(const QString& name);

// A reference PNG, as premultiplied ARGB32 (null when it cannot be read).
QImage LoadReference(const QString& path);

// Largest difference of any channel (alpha included) between two pictures of the same size,
// compared premultiplied; -1 when their sizes differ.
int MaxChannelDifference(const QImage& a, const QImage& b);

using testimages::Psnr;

// Mean of each channel, as {red, green, blue, alpha} of the premultiplied picture.
struct TMeanColor {
    double Red = 0, Green = 0, Blue = 0, Alpha = 0;
};
TMeanColor MeanColor(const QImage& image);

}  // namespace picturecompare
