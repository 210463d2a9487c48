#pragma once
// TIFF through libtiff itself, for the pictures Qt's reader refuses: samples of any depth
// from 1 to 16 bits, 32-bit integers and floats, in strips or tiles, planes together or apart,
// grey (either way round), RGB, CMYK, and what libtiff's RGBA interface converts (palette,
// YCbCr, CIE L*a*b*...).

#include "platform/graphics/PictureLoader.h"

// Decodes the first picture of a TIFF file, upright by its orientation field. Failures name
// the reason libtiff gives, or the combination of fields that is not supported.
TPictureResult DecodeTiff(QByteArrayView bytes, const QString& name);
