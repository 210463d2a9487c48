#pragma once
// Camera orientation: photographs carry the way the camera was held (the orientation field
// of Exif and TIFF, 1 to 8), and are shown turned upright by it.

#include <QByteArrayView>
#include <QImage>
#include <QSize>

// The orientation field of an Exif block (the data of a JPEG APP1 segment, starting with
// "Exif\0\0"); 1 (as stored) when the block has none or is not Exif.
int ExifOrientation(QByteArrayView app1);

// True when the orientation turns the picture by a quarter, swapping width and height.
inline bool SwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// The size of the picture once upright.
inline QSize UprightSize(QSize stored, int orientation)
{
    return SwapsSides(orientation) ? stored.transposed() : stored;
}

// The stored picture turned upright; values outside 2..8 leave it as it is.
QImage TurnUpright(const QImage& stored, int orientation);
