#pragma once
// Decoder of Photoshop documents (".psd"): the merged composite image that Photoshop stores
// after the layers.

#include "platform/graphics/PictureLoader.h"

// Decodes the composite image of a version-1 document: raw or PackBits (RLE) data, 8- or
// 16-bit channels, RGB, grayscale, duotone (shown as grayscale), indexed and CMYK, with the
// first extra channel as alpha where the mode has one. Layers are not read. Every size and
// count is checked against the data before anything is allocated; `name` starts the message.
TPictureResult DecodePsd(QByteArrayView bytes, const QString& name);
