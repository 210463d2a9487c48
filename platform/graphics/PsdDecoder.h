#pragma once
// Decoder of Photoshop documents (".psd"): the merged image that Photoshop stores after the
// layers, or the layers themselves where that image is a placeholder.

#include "platform/graphics/PictureLoader.h"

// Decodes a version-1 document: raw or PackBits (RLE) data, 8- or 16-bit channels, RGB,
// grayscale, duotone (shown as grayscale), indexed and CMYK. The merged image is shown, with
// the first extra channel as its transparency only where the layer section marks it so (other
// extra channels are saved selections), unblended from the white it is stored against. A
// document whose merged image is only a placeholder (saved without compatibility) is shown
// as its visible layers composite. Every size and count is checked against the data before
// anything is allocated; `name` starts the message.
TPictureResult DecodePsd(QByteArrayView bytes, const QString& name);
