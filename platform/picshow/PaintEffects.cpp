/*
 * Whole-frame paint effects, built from the row kernels one row at a time. The frame and both
 * pictures are read as 32-bit rows of the frame's size. The fade-through effects blend the old
 * picture into a solid colour until half way and then blend the colour out into the new picture.
 * The mosaics pick a square size from t, compose only the first row of each band of squares and
 * copy it down the band.
 */
#include "platform/picshow/PaintEffects.h"

#include "platform/picshow/RowKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace picshow {

namespace {

const uint32_t* Row(const QImage& image, int y)
{
    return reinterpret_cast<const uint32_t*>(image.constScanLine(y));
}

uint32_t* Row(QImage& image, int y)
{
    return reinterpret_cast<uint32_t*>(image.scanLine(y));
}

// Maps a weight to 0 to 256 for the blend kernels: 0.3 gives lround(76.8) = 77. The clamp keeps
// out-of-range weights at the ends.
int Alpha(float weight)
{
    return std::clamp(static_cast<int>(std::lround(weight * 256.0f)), 0, 256);
}

void FadeThrough(const QImage& from, const QImage& to, float t, uint32_t colour, QImage& frame)
{
    // At t 0.25 the old picture is half way to the colour (alpha 128). At t 0.5 the frame is all
    // colour (alpha 256), and at t 0.75 the new picture is half back.
    const bool firstHalf = t < 0.5f;
    const QImage& source = firstHalf ? from : to;
    const int alpha = Alpha(firstHalf ? 2.0f * t : 2.0f - 2.0f * t);
    for (int y = 0; y < frame.height(); ++y)
        BlendRowToColour(Row(frame, y), Row(source, y), colour, alpha, frame.width());
}

// Square size of the mosaics: one pixel at both ends, largest half way.
int MosaicBlock(const QImage& frame, float t)
{
    // The largest square is a twelfth of the shorter side, and at least 2. For 1920x1080 that is
    // 90; at t 0.25, rise is 0.5, so the block is 1 + lround(44.5) = 46.
    const int largest = std::max(2, std::min(frame.width(), frame.height()) / 12);
    const float rise = 1.0f - std::fabs(2.0f * t - 1.0f);
    return 1 + static_cast<int>(std::lround((largest - 1) * rise));
}

// One row of squares: each square takes the colour of the source pixel at its centre.
void PixelateRow(uint32_t* dst, const QImage& source, int sampleRow, int block)
{
    const uint32_t* src = Row(source, sampleRow);
    const int width = source.width();
    for (int x = 0; x < width; x += block) {
        const int end = std::min(width, x + block);
        // The last square of a row may be narrower than the block, so its sample column is clamped
        // into the row.
        std::fill(dst + x, dst + end, src[std::min(x + block / 2, width - 1)]);
    }
}

// Fills each band of block rows from its first row, which compose(firstRow, sampleRow) writes.
template <typename ComposeRow>
void ForEachBlockRow(QImage& frame, int block, ComposeRow compose)
{
    const size_t bytes = static_cast<size_t>(frame.width()) * 4;
    for (int y0 = 0; y0 < frame.height(); y0 += block) {
        const int y1 = std::min(frame.height(), y0 + block);
        // The sample row is the band's centre, clamped the same way for a short last band.
        compose(Row(frame, y0), std::min(y0 + block / 2, frame.height() - 1));
        for (int y = y0 + 1; y < y1; ++y)
            std::memcpy(Row(frame, y), Row(frame, y0), bytes);
    }
}

}  // namespace

void CrossFade(const QImage& from, const QImage& to, float t, QImage& frame)
{
    const int alpha = Alpha(t);
    for (int y = 0; y < frame.height(); ++y)
        BlendRow(Row(frame, y), Row(from, y), Row(to, y), alpha, frame.width());
}

void FadeThroughBlack(const QImage& from, const QImage& to, float t, QImage& frame)
{
    FadeThrough(from, to, t, 0xff000000u, frame);
}

void FadeThroughWhite(const QImage& from, const QImage& to, float t, QImage& frame)
{
    FadeThrough(from, to, t, 0xffffffffu, frame);
}

void Mosaic(const QImage& from, const QImage& to, float t, QImage& frame)
{
    // The picture is switched at t 0.5, where MosaicBlock is largest; when the block is 1 the rows
    // are copied unchanged.
    const QImage& source = t < 0.5f ? from : to;
    const int block = MosaicBlock(frame, t);
    ForEachBlockRow(frame, block, [&](uint32_t* row, int sampleRow) {
        if (block == 1)
            std::memcpy(row, Row(source, sampleRow), static_cast<size_t>(frame.width()) * 4);
        else
            PixelateRow(row, source, sampleRow, block);
    });
}

void MosaicFade(const QImage& from, const QImage& to, float t, QImage& frame)
{
    const int block = MosaicBlock(frame, t);
    const int alpha = Alpha(t);
    // One pair of scratch rows is reused for every band of the frame.
    std::vector<uint32_t> oldRow(frame.width());
    std::vector<uint32_t> newRow(frame.width());
    ForEachBlockRow(frame, block, [&](uint32_t* row, int sampleRow) {
        PixelateRow(oldRow.data(), from, sampleRow, block);
        PixelateRow(newRow.data(), to, sampleRow, block);
        BlendRow(row, oldRow.data(), newRow.data(), alpha, frame.width());
    });
}

}  // namespace picshow
