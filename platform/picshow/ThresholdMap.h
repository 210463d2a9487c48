#pragma once
// A mask effect made ready for one frame size: every pixel's threshold as a 16-bit level,
// with the lowest and highest level of each 64-pixel chunk so that whole chunks are copied
// from one picture without looking at their pixels.

#include "platform/picshow/TransitionStyle.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace picshow {

class ThresholdMap {
public:
    static constexpr int kChunk = 64;
    static constexpr int kLevels = 65535;  // a level of kLevels shows every pixel new

    // Evaluates the threshold of every pixel. Returns false, leaving the map unusable,
    // when cancel becomes true on the way.
    bool Build(const MaskEffect& effect, int width, int height,
               const std::atomic<bool>* cancel = nullptr);

    // Writes the frame at progress t (0 to 1) from two pictures of the map's size.
    void Compose(const QImage& from, const QImage& to, float t, QImage& frame) const;

private:
    struct ChunkRange {
        uint16_t low, high;
    };
    void ComposeHard(const QImage& from, const QImage& to, float t, QImage& frame) const;
    void ComposeSoft(const QImage& from, const QImage& to, float t, QImage& frame) const;

    int m_width = 0;
    int m_height = 0;
    int m_chunksPerRow = 0;
    float m_softness = 0.0f;
    std::vector<uint16_t> m_levels;
    std::vector<ChunkRange> m_chunks;
};

}  // namespace picshow
