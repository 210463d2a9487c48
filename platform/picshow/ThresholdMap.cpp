/*
 * Turns a mask effect into per-pixel levels and uses them to mix two pictures into a frame. Build
 * samples the effect's threshold at every pixel centre, stores it as a 16-bit level and records
 * each 64-pixel chunk's lowest and highest level. Compose picks the hard or the soft composer by
 * the softness saved in Build. Both turn the progress into a level and compare it with each
 * chunk's range to find chunks that are all old, all new or mixed. ForEachRun merges neighbouring
 * chunks of one kind, so whole runs are copied with memcpy and only mixed runs reach the per-pixel
 * kernels. Build must succeed at the frame's size before Compose is called.
 */
#include "platform/picshow/ThresholdMap.h"

#include "platform/picshow/RowKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace picshow {

namespace {

// How a chunk looks at the current level: every pixel from the old picture, every pixel from the
// new one, or some of each.
enum class ChunkKind { Old, New, Mixed };

// Rows are read as 32-bit pixels, so the pictures and the frame must hold four bytes per pixel.
const uint32_t* Row(const QImage& image, int y)
{
    return reinterpret_cast<const uint32_t*>(image.constScanLine(y));
}

uint32_t* Row(QImage& image, int y)
{
    return reinterpret_cast<uint32_t*>(image.scanLine(y));
}

// Walks the chunks of one row and hands each run of chunks of one kind to the handler,
// so that neighbouring chunks of one kind become one copy or one kernel call.
template <typename Classify, typename Handle>
void ForEachRun(int chunks, int width, Classify classify, Handle handle)
{
    // The loop runs up to c == chunks, one step past the last chunk, to flush the open run. For
    // example, width 150 gives 3 chunks; if their kinds are Old, Old and Mixed, the handler gets
    // (Old, 0, 128) and then (Mixed, 128, 22).
    int runStart = 0;
    ChunkKind runKind = classify(0);
    for (int c = 1; c <= chunks; ++c) {
        ChunkKind kind = runKind;
        if (c < chunks) {
            kind = classify(c);
            if (kind == runKind)
                continue;
        }
        const int x0 = runStart * ThresholdMap::kChunk;
        // The last chunk of a row may be narrower than kChunk; this clips it to the width.
        const int x1 = std::min(width, c * ThresholdMap::kChunk);
        handle(runKind, x0, x1 - x0);
        runStart = c;
        runKind = kind;
    }
}

}  // namespace

bool ThresholdMap::Build(const MaskEffect& effect, int width, int height,
                         const std::atomic<bool>* cancel)
{
    m_width = width;
    m_height = height;
    m_softness = effect.softness;
    // Rounds up, so a width of 150 gives 3 chunks, the last one 22 pixels wide.
    m_chunksPerRow = (width + kChunk - 1) / kChunk;
    // Both vectors are filled again for the new size, so no level from an earlier Build is kept.
    m_levels.assign(static_cast<size_t>(width) * height, 0);
    m_chunks.assign(static_cast<size_t>(m_chunksPerRow) * height, ChunkRange{0, 0});

    MaskPoint point{};
    point.width = static_cast<float>(width);
    point.height = static_cast<float>(height);
    for (int y = 0; y < height; ++y) {
        // Cancel is checked once per row; a cancelled Build leaves the rows it did not reach at
        // level 0.
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        point.y = y + 0.5f;
        point.v = point.y / point.height;
        uint16_t* row = m_levels.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            point.x = x + 0.5f;
            point.u = point.x / point.width;
            const float level = effect.threshold(point) * kLevels;
            // Never kLevels itself, so that the last frame shows every pixel new.
            row[x] = static_cast<uint16_t>(std::clamp(level, 0.0f, kLevels - 1.0f));
        }
        for (int c = 0; c < m_chunksPerRow; ++c) {
            const uint16_t* begin = row + c * kChunk;
            const uint16_t* end = row + std::min(width, (c + 1) * kChunk);
            const auto [low, high] = std::minmax_element(begin, end);
            m_chunks[static_cast<size_t>(y) * m_chunksPerRow + c] = ChunkRange{*low, *high};
        }
    }
    return true;
}

void ThresholdMap::Compose(const QImage& from, const QImage& to, float t, QImage& frame) const
{
    if (m_softness > 0.0f)
        ComposeSoft(from, to, t, frame);
    else
        ComposeHard(from, to, t, frame);
}

void ThresholdMap::ComposeHard(const QImage& from, const QImage& to, float t, QImage& frame) const
{
    // A pixel turns new once its level is below this one. At t = 0 no level is below 0, so the
    // frame is all old. At t = 1 the level is 65535, and Build stores at most 65534, so the frame
    // is all new.
    const auto level = static_cast<uint16_t>(std::lround(std::clamp(t, 0.0f, 1.0f) * kLevels));
    for (int y = 0; y < m_height; ++y) {
        const ChunkRange* chunks = m_chunks.data() + static_cast<size_t>(y) * m_chunksPerRow;
        const uint16_t* levels = m_levels.data() + static_cast<size_t>(y) * m_width;
        const uint32_t* oldRow = Row(from, y);
        const uint32_t* newRow = Row(to, y);
        uint32_t* out = Row(frame, y);
        auto classify = [&](int c) {
            if (chunks[c].high < level)
                return ChunkKind::New;
            if (chunks[c].low >= level)
                return ChunkKind::Old;
            return ChunkKind::Mixed;
        };
        ForEachRun(m_chunksPerRow, m_width, classify, [&](ChunkKind kind, int x, int n) {
            if (kind == ChunkKind::Mixed)
                SelectRow(out + x, oldRow + x, newRow + x, levels + x, level, n);
            else
                std::memcpy(out + x, (kind == ChunkKind::New ? newRow : oldRow) + x, n * 4);
        });
    }
}

void ThresholdMap::ComposeSoft(const QImage& from, const QImage& to, float t, QImage& frame) const
{
    // Weight of the new picture at a pixel: (level - threshold) * scale, clamped to 0..1.
    const float level = std::clamp(t, 0.0f, 1.0f) * (1.0f + m_softness) * kLevels;
    // The level runs up to (1 + softness) * kLevels, so even a pixel at level 65534 finishes its
    // blend. With softness 0.25, at t = 1 the level is 81918.75 and scale is 1 / 16383.75, which
    // gives that pixel a weight just above 1. At t = 0 every weight is 0 or less.
    const float scale = 1.0f / (m_softness * kLevels);
    for (int y = 0; y < m_height; ++y) {
        const ChunkRange* chunks = m_chunks.data() + static_cast<size_t>(y) * m_chunksPerRow;
        const uint16_t* levels = m_levels.data() + static_cast<size_t>(y) * m_width;
        const uint32_t* oldRow = Row(from, y);
        const uint32_t* newRow = Row(to, y);
        uint32_t* out = Row(frame, y);
        auto classify = [&](int c) {
            // The chunk is all new only when even its highest threshold already has full weight.
            if ((level - chunks[c].high) * scale >= 1.0f)
                return ChunkKind::New;
            // The chunk is all old when even its lowest threshold has no weight yet.
            if (level - chunks[c].low <= 0.0f)
                return ChunkKind::Old;
            return ChunkKind::Mixed;
        };
        ForEachRun(m_chunksPerRow, m_width, classify, [&](ChunkKind kind, int x, int n) {
            if (kind == ChunkKind::Mixed)
                FeatherRow(out + x, oldRow + x, newRow + x, levels + x, level, scale, n);
            else
                std::memcpy(out + x, (kind == ChunkKind::New ? newRow : oldRow) + x, n * 4);
        });
    }
}

}  // namespace picshow
