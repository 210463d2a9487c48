#pragma once
// Channel data of Photoshop documents: the header fields that shape it, PackBits rows, and
// the conversion of one pixel's samples to a colour. Shared by the merged image and the layers.

#include <QByteArrayView>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <vector>

enum TPsdColorMode : int { PsdGrayscale = 1, PsdIndexed = 2, PsdRgb = 3, PsdCmyk = 4, PsdDuotone = 8 };
enum TPsdCompression : int { PsdRaw = 0, PsdPackBits = 1, PsdZip = 2, PsdZipPredicted = 3 };

struct TPsdHeader {
    int Channels = 0;
    int Width = 0;
    int Height = 0;
    int Depth = 0;
    int ColorMode = 0;
};

// Colour channels of a mode (indexed and duotone pictures have one).
int PsdColorChannels(int mode);

// PackBits: a count byte n, then n + 1 literal bytes (n < 128) or one byte repeated 257 - n
// times (n > 128); 128 is skipped. The data must unpack to exactly `expected` bytes.
bool UnpackBits(QByteArrayView packed, std::uint8_t* out, qsizetype expected);

// Sample x of a row of big-endian samples of `depth` bits (8 or 16), as stored.
inline int PsdSample(const std::uint8_t* row, int depth, int x)
{
    return depth == 8 ? row[x] : (row[2 * x] << 8) | row[2 * x + 1];
}

// A stored sample reduced to 8 bits.
inline int PsdTo8(int sample, int depth)
{
    return depth == 8 ? sample : (sample + 128) / 257;
}

// The colour of a pixel from its colour samples reduced to 8 bits (one per colour channel of
// the mode; CMYK inks stored inverted, 255 meaning no ink). `palette` is the colour mode data.
inline QRgb PsdColor(int mode, const int* s, QByteArrayView palette)
{
    switch (mode) {
    case PsdRgb: return qRgb(s[0], s[1], s[2]);
    case PsdCmyk:
        return qRgb((s[0] * s[3] + 127) / 255, (s[1] * s[3] + 127) / 255, (s[2] * s[3] + 127) / 255);
    case PsdIndexed:
        return qRgb(std::uint8_t(palette[s[0]]), std::uint8_t(palette[256 + s[0]]), std::uint8_t(palette[512 + s[0]]));
    default: return qRgb(s[0], s[0], s[0]);
    }
}

// Photoshop stores the merged image of a document with transparency blended against white.
// Returns the colour sample before that blend, for opacity `alpha` (both of `max` = 255 or
// 65535); 0 where the pixel is fully transparent.
inline int UnmatteFromWhite(int sample, int alpha, int max)
{
    if (alpha <= 0) {
        return 0;
    }
    if (alpha >= max) {
        return sample;
    }
    const qint64 value = max - (qint64(max - sample) * max + alpha / 2) / alpha;
    return int(value < 0 ? 0 : value);
}
