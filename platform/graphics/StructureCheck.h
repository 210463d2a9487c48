#pragma once
// Qt's BMP and GIF readers return whatever rows they got from a truncated file as a
// successful picture, and judge declared sizes only as they allocate. These walks of the
// file's structure find such files before decoding.

#include <QByteArrayView>
#include <QString>

// Checks that a BMP file ("BM" file header and a core or info header) declares a picture
// within the loader's limits and holds all the pixel data its header declares: every row when uncompressed, a complete run stream for RLE4 and
// RLE8. Returns the fault, or an empty string when the data is complete or the format is
// not one of those (Qt's reader judges the rest).
QString CheckBmpStructure(QByteArrayView bytes);

// Checks that a GIF file's logical screen is within the loader's limits and that it holds
// the whole first image: its header, colour tables, extension
// blocks and every data sub-block up to the image's terminator. Returns the fault or "".
QString CheckGifStructure(QByteArrayView bytes);
