#pragma once
// Arithmetic on 32-bit premultiplied pixels, two 8-bit channels at a time, and "over"
// along rows four pixels at a time where SSE2 is there.
#include <QRgb>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace swf {

// Each 8-bit channel of a premultiplied pixel times a / 255, rounded.
inline QRgb ByteMul(QRgb x, unsigned a)
{
    unsigned t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// `front` over `back`.
inline QRgb Over(QRgb front, QRgb back)
{
    return front + ByteMul(back, 255 - qAlpha(front));
}

#if defined(__SSE2__)
// Four pixels of `front` over four of `back`.
inline __m128i Over4(__m128i front, __m128i back)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i rest = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(front, 24));
    rest = _mm_or_si128(rest, _mm_slli_epi32(rest, 16));  // in both halves of each pixel
    auto scale = [&](__m128i channels, __m128i by) {
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(channels, by), _mm_set1_epi16(0x80));
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    const __m128i low = scale(_mm_unpacklo_epi8(back, zero), _mm_unpacklo_epi32(rest, rest));
    const __m128i high = scale(_mm_unpackhi_epi8(back, zero), _mm_unpackhi_epi32(rest, rest));
    return _mm_add_epi8(front, _mm_packus_epi16(low, high));
}
#endif

// out[i] = front[i] over back[i], for `count` pixels; `out` may be either of the others.
inline void OverPixels(QRgb* out, const QRgb* front, const QRgb* back, int count)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(front + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(back + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Over4(f, b));
    }
#endif
    for (; i < count; ++i)
        out[i] = Over(front[i], back[i]);
}

// Puts one colour behind `count` pixels of `row`.
inline void OverColor(QRgb* row, QRgb back, int count)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i back4 = _mm_set1_epi32(static_cast<int>(back));
    for (; i + 4 <= count; i += 4) {
        const __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), Over4(front, back4));
    }
#endif
    for (; i < count; ++i)
        row[i] = Over(row[i], back);
}

}  // namespace swf
