#pragma once
// Decoders of Windows metafiles, through Debian's libraries, drawn at the size the file
// declares (its physical size at 96 dots per inch).

#include "platform/graphics/PictureLoader.h"

// A Windows metafile (".wmf", placeable or not), drawn by libwmf's own rasteriser over white.
TPictureResult DecodeWmf(QByteArrayView bytes, const QString& name);

// An enhanced metafile (".emf", EMF+ records where libemf2svg knows them): converted to SVG by
// libemf2svg and drawn by Qt SVG over white.
TPictureResult DecodeEmf(QByteArrayView bytes, const QString& name);
