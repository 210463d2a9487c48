#pragma once
// Decoders of the bitmap tags: DefineBits (with the movie's JPEGTables), DefineBitsJPEG2,
// 3 and 4 (JPEG, PNG or GIF data, with a separate zlib alpha plane for 3 and 4), and
// DefineBitsLossless 1 and 2 (colour-mapped, 15-bit and 32-bit pixels, zlib-compressed).
#include "platform/flash/SwfBitReader.h"
#include "platform/flash/SwfMovie.h"

#include <optional>

namespace swf {

enum BitmapTag {
    kDefineBits = 6,
    kDefineBitsLossless = 20,
    kDefineBitsJpeg2 = 21,
    kDefineBitsJpeg3 = 35,
    kDefineBitsLossless2 = 36,
    kDefineBitsJpeg4 = 90,
};

// Decodes the body of a bitmap tag (after its character id). Fails with a message in
// `error` for undecodable data and for dimensions that are empty or above the caps;
// `overCap` tells the latter, for which the caller refuses the whole movie.
std::optional<Bitmap> ReadBitmap(int tagCode, BitReader& reader, const QByteArray& jpegTables, QString* error,
                                 bool* overCap);

}  // namespace swf
