/*
 * Per-row pixel kernels. The SSE2 paths, built only when the compiler defines __SSE2__, handle
 * four pixels per step. A scalar loop then finishes the remainder, or does the whole row without
 * SSE2. Every blend computes (a * (256 - w) + b * w) >> 8 on each byte, including the top byte.
 * For 0xff in both inputs that byte gives 255 again.
 */
#include "platform/picshow/RowKernels.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace picshow {

namespace {

// One 8-bit channel of a and b mixed by alpha/256.
inline uint32_t MixChannel(uint32_t a, uint32_t b, uint32_t alpha, int shift)
{
    const uint32_t ca = (a >> shift) & 0xff;
    const uint32_t cb = (b >> shift) & 0xff;
    // At most 255 * 256 = 65280 before the shift; alpha 256 returns cb exactly and alpha 0 returns
    // ca.
    return ((ca * (256 - alpha) + cb * alpha) >> 8) << shift;
}

inline uint32_t MixPixel(uint32_t a, uint32_t b, uint32_t alpha)
{
    return MixChannel(a, b, alpha, 0) | MixChannel(a, b, alpha, 8) | MixChannel(a, b, alpha, 16) |
           MixChannel(a, b, alpha, 24);
}

}  // namespace

void SelectRow(uint32_t* dst, const uint32_t* from, const uint32_t* to,
               const uint16_t* threshold, uint16_t level, int n)
{
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time: widen the thresholds to 32 bits and pick by a compare mask.
    const __m128i zero = _mm_setzero_si128();
    // The thresholds are zero-extended below, so the signed 32-bit compare is exact for the whole
    // uint16_t range.
    const __m128i limit = _mm_set1_epi32(level);
    for (; i + 4 <= n; i += 4) {
        // Loads four 16-bit thresholds (64 bits); unpacking them against zero widens them to
        // 32-bit lanes.
        const __m128i levels = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(threshold + i));
        const __m128i isNew = _mm_cmplt_epi32(_mm_unpacklo_epi16(levels, zero), limit);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
        // The compare yields all-ones lanes where the pixel takes the new picture, so and/andnot
        // picks b there and a elsewhere.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(_mm_and_si128(isNew, b), _mm_andnot_si128(isNew, a)));
    }
#endif
    for (; i < n; ++i)
        dst[i] = threshold[i] < level ? to[i] : from[i];
}

void BlendRow(uint32_t* dst, const uint32_t* from, const uint32_t* to, int alpha, int n)
{
    // Byte-wise so that the loop widens to 16-bit lanes.
    const auto* a = reinterpret_cast<const uint8_t*>(from);
    const auto* b = reinterpret_cast<const uint8_t*>(to);
    auto* d = reinterpret_cast<uint8_t*>(dst);
    // The weights sum to 256, so each byte result stays within 0 to 255.
    const uint16_t wa = static_cast<uint16_t>(256 - alpha);
    const uint16_t wb = static_cast<uint16_t>(alpha);
    for (int i = 0; i < n * 4; ++i)
        d[i] = static_cast<uint8_t>((a[i] * wa + b[i] * wb) >> 8);
}

void BlendRowToColour(uint32_t* dst, const uint32_t* src, uint32_t colour, int alpha, int n)
{
    const auto* s = reinterpret_cast<const uint8_t*>(src);
    auto* d = reinterpret_cast<uint8_t*>(dst);
    // c[k] holds byte k of colour counted from the least significant end, lined up with s[4 * i +
    // k] under little-endian byte order.
    uint8_t c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = static_cast<uint8_t>(colour >> (8 * k));
    const uint16_t ws = static_cast<uint16_t>(256 - alpha);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 4; ++k)
            d[4 * i + k] = static_cast<uint8_t>((s[4 * i + k] * ws + c[k] * alpha) >> 8);
    }
}

void FeatherRow(uint32_t* dst, const uint32_t* from, const uint32_t* to,
                const uint16_t* threshold, float level, float scale, int n)
{
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time: weights 0 to 256 in 32-bit lanes, spread over the channels of
    // each pixel as 16-bit lanes, then (a * (256 - w) + b * w) >> 8 per channel.
    const __m128i zero = _mm_setzero_si128();
    const __m128 levelV = _mm_set1_ps(level);
    // The scale is multiplied by 256 up front so that the clamped weights come out directly in 0
    // to 256.
    const __m128 scaleV = _mm_set1_ps(scale * 256.0f);
    const __m128 full = _mm_set1_ps(256.0f);
    const __m128i full16 = _mm_set1_epi16(256);
    for (; i + 4 <= n; i += 4) {
        const __m128i levels = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(threshold + i));
        const __m128 q = _mm_cvtepi32_ps(_mm_unpacklo_epi16(levels, zero));
        const __m128 w = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_sub_ps(levelV, q), scaleV), _mm_setzero_ps()), full);
        // Truncates like the scalar tail; packing cannot saturate because the weights are at most
        // 256.
        const __m128i w16 = _mm_packs_epi32(_mm_cvttps_epi32(w), zero);  // w0 w1 w2 w3
        const __m128i pairs = _mm_unpacklo_epi16(w16, w16);              // w0 w0 w1 w1 ...
        const __m128i wLow = _mm_unpacklo_epi32(pairs, pairs);           // w0 x4, w1 x4
        const __m128i wHigh = _mm_unpackhi_epi32(pairs, pairs);          // w2 x4, w3 x4
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
        auto mix = [&](__m128i ca, __m128i cb, __m128i weight) {
            // Products are at most 255 * 256 and the two terms sum to at most 65280, which fits in
            // an unsigned 16-bit lane; the logical shift reads it as unsigned.
            const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(ca, _mm_sub_epi16(full16, weight)),
                                              _mm_mullo_epi16(cb, weight));
            return _mm_srli_epi16(sum, 8);
        };
        const __m128i low = mix(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), wLow);
        const __m128i high = mix(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), wHigh);
        // Each lane is at most 255 after the shift, so packus returns the bytes unchanged.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < n; ++i) {
        // Level 1000, threshold 990 and scale 0.05 give weight 0.5, which mixes at 128.
        const float weight = std::clamp((level - threshold[i]) * scale, 0.0f, 1.0f);
        dst[i] = MixPixel(from[i], to[i], static_cast<uint32_t>(weight * 256.0f));
    }
}

void GatherRow(uint32_t* dst, const uint32_t* src, const int* xmap, int n)
{
    // Every xmap entry must index inside src; DrawPiece builds them with SourceCoordinate, which
    // stays within the area.
    for (int i = 0; i < n; ++i)
        dst[i] = src[xmap[i]];
}

}  // namespace picshow
