#include "platform/graphics/Resampler.h"

#include "platform/graphics/ParallelRows.h"
#include "platform/graphics/PictureLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Filter weights are 14-bit fixed point; the weights of one output sample sum to exactly
// WeightOne, so a flat colour comes out unchanged.
constexpr int WeightBits = 14;
constexpr int WeightOne = 1 << WeightBits;
// The horizontal pass keeps 7 fractional bits per channel for the vertical pass.
constexpr int IntermediateBits = 7;

// The source samples and weights of every output sample along one axis.
struct TAxisFilter {
    std::vector<int> First;           // first source index of each output sample
    std::vector<int> Count;           // number of source samples it reads
    std::vector<std::int32_t> Offset; // where its weights start in Weights
    std::vector<std::int16_t> Weights; // WeightOne fits in 16 bits
};

// A tent filter: radius 1 source pixel when enlarging (bilinear), radius = reduction factor
// when shrinking, so that every source pixel contributes. Taps outside the picture are dropped
// and the rest renormalised, which behaves like clamping at the edges.
TAxisFilter MakeAxisFilter(int sourceLength, int targetLength)
{
    TAxisFilter filter;
    filter.First.resize(size_t(targetLength));
    filter.Count.resize(size_t(targetLength));
    filter.Offset.resize(size_t(targetLength));
    const double scale = double(sourceLength) / targetLength;
    const double radius = std::max(1.0, scale);
    std::vector<double> tent;
    for (int i = 0; i < targetLength; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        // The taps with a weight above zero: centre - radius < x < centre + radius.
        int first = std::max(0, int(std::floor(centre - radius)) + 1);
        int last = std::min(sourceLength - 1, int(std::ceil(centre + radius)) - 1);
        if (first > last) {
            first = last = std::clamp(int(std::lround(centre)), 0, sourceLength - 1);
        }
        tent.clear();
        double total = 0;
        for (int x = first; x <= last; ++x) {
            const double w = std::max(0.0, 1.0 - std::abs(x - centre) / radius);
            tent.push_back(w);
            total += w;
        }
        if (total <= 0) {
            tent.assign(1, 1.0);
            total = 1.0;
        }
        filter.First[size_t(i)] = first;
        filter.Count[size_t(i)] = int(tent.size());
        filter.Offset[size_t(i)] = std::int32_t(filter.Weights.size());
        int sum = 0;
        size_t largest = filter.Weights.size();
        for (double w : tent) {
            const int fixed = int(std::lround(w / total * WeightOne));
            if (filter.Weights.size() == largest || fixed > filter.Weights[largest]) {
                largest = filter.Weights.size();
            }
            filter.Weights.push_back(std::int16_t(fixed));
            sum += fixed;
        }
        filter.Weights[largest] = std::int16_t(filter.Weights[largest] + WeightOne - sum);
    }
    return filter;
}

constexpr int HorizontalShift = WeightBits - IntermediateBits;
constexpr int HorizontalRound = 1 << (HorizontalShift - 1);

#if defined(__SSE2__)
// One output pixel: two taps at a time, each channel of the two source pixels paired with
// their two weights for one multiply-add.
inline void FilterPixel(const std::uint8_t* pixel, const std::int16_t* w, int n, std::uint16_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = _mm_set1_epi32(HorizontalRound);
    int t = 0;
    for (; t + 2 <= n; t += 2) {
        const __m128i two = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel + 4 * t)), zero);
        const __m128i paired = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));  // b0 b1 g0 g1 r0 r1 a0 a1
        const __m128i weights = _mm_set1_epi32(int(std::uint16_t(w[t]) | (std::uint32_t(std::uint16_t(w[t + 1])) << 16)));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(paired, weights));
    }
    if (t < n) {
        std::int32_t last;
        std::memcpy(&last, pixel + 4 * t, 4);
        const __m128i one = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(last), zero), zero);
        sum = _mm_add_epi32(sum, _mm_madd_epi16(one, _mm_set1_epi32(std::uint16_t(w[t]))));
    }
    const __m128i channels = _mm_srai_epi32(sum, HorizontalShift);  // 0 to 255 << 7: fits int16
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(channels, channels));
}
#else
inline void FilterPixel(const std::uint8_t* pixel, const std::int16_t* w, int n, std::uint16_t* out)
{
    std::int32_t b = HorizontalRound, g = HorizontalRound, r = HorizontalRound, a = HorizontalRound;
    for (int t = 0; t < n; ++t, pixel += 4) {
        b += w[t] * pixel[0];
        g += w[t] * pixel[1];
        r += w[t] * pixel[2];
        a += w[t] * pixel[3];
    }
    out[0] = std::uint16_t(b >> HorizontalShift);
    out[1] = std::uint16_t(g >> HorizontalShift);
    out[2] = std::uint16_t(r >> HorizontalShift);
    out[3] = std::uint16_t(a >> HorizontalShift);
}
#endif

// Source rows [first, end) filtered horizontally into rows of the intermediate picture.
void FilterRowsHorizontally(const QImage& source, const TAxisFilter& filter, int targetWidth,
                            std::uint16_t* intermediate, int first, int end)
{
    for (int y = first; y < end; ++y) {
        const std::uint8_t* row = source.constScanLine(y);
        std::uint16_t* out = intermediate + size_t(y) * size_t(targetWidth) * 4;
        for (int x = 0; x < targetWidth; ++x) {
            FilterPixel(row + filter.First[size_t(x)] * 4, filter.Weights.data() + filter.Offset[size_t(x)],
                        filter.Count[size_t(x)], out + 4 * x);
        }
    }
}

// sum[i] += wa * a[i] + wb * b[i] for one pair of intermediate rows (b may be the zero row).
void AccumulateRowPair(const std::uint16_t* a, std::int16_t wa, const std::uint16_t* b, std::int16_t wb,
                       std::int32_t* sum, size_t samples)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Intermediate samples stay below 2^15, so they pair with the weights in one multiply-add.
    const __m128i weights = _mm_set1_epi32(int(std::uint16_t(wa) | (std::uint32_t(std::uint16_t(wb)) << 16)));
    for (; i + 8 <= samples; i += 8) {
        const __m128i rowA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i rowB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        __m128i* low = reinterpret_cast<__m128i*>(sum + i);
        __m128i* high = reinterpret_cast<__m128i*>(sum + i + 4);
        _mm_storeu_si128(low, _mm_add_epi32(_mm_loadu_si128(low), _mm_madd_epi16(_mm_unpacklo_epi16(rowA, rowB), weights)));
        _mm_storeu_si128(high, _mm_add_epi32(_mm_loadu_si128(high), _mm_madd_epi16(_mm_unpackhi_epi16(rowA, rowB), weights)));
    }
#endif
    for (; i < samples; ++i) {
        sum[i] += wa * a[i] + wb * b[i];
    }
}

// Target rows [first, end) filtered vertically out of the intermediate picture.
void FilterRowsVertically(const std::uint16_t* intermediate, const TAxisFilter& filter,
                          QImage& target, int first, int end)
{
    const size_t samples = size_t(target.width()) * 4;
    std::vector<std::int32_t> sum(samples);
    const std::vector<std::uint16_t> zeroRow(samples);
    constexpr int Shift = WeightBits + IntermediateBits;
    for (int y = first; y < end; ++y) {
        std::fill(sum.begin(), sum.end(), 1 << (Shift - 1));
        const std::int16_t* w = filter.Weights.data() + filter.Offset[size_t(y)];
        const auto row = [&](int t) { return intermediate + size_t(filter.First[size_t(y)] + t) * samples; };
        const int n = filter.Count[size_t(y)];
        int t = 0;
        for (; t + 2 <= n; t += 2) {
            AccumulateRowPair(row(t), w[t], row(t + 1), w[t + 1], sum.data(), samples);
        }
        if (t < n) {
            AccumulateRowPair(row(t), w[t], zeroRow.data(), 0, sum.data(), samples);
        }
        std::uint8_t* out = target.scanLine(y);
        for (size_t i = 0; i < samples; ++i) {
            out[i] = std::uint8_t(std::clamp(sum[i] >> Shift, 0, 255));
        }
    }
}

}  // namespace

QImage ResamplePicture(const QImage& source, QSize size)
{
    if (source.isNull() || size.isEmpty() || size.width() > MaxPictureSide || size.height() > MaxPictureSide
        || qint64(size.width()) * size.height() > MaxPicturePixels) {
        return {};
    }
    const QImage::Format format =
        source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const QImage input = source.convertToFormat(format);
    if (input.size() == size) {
        return input;
    }
    QImage target(size, format);
    if (target.isNull()) {
        return {};
    }
    const TAxisFilter horizontal = MakeAxisFilter(input.width(), size.width());
    const TAxisFilter vertical = MakeAxisFilter(input.height(), size.height());
    // Every sample is written by the horizontal pass before the vertical pass reads it.
    const auto intermediate = std::make_unique_for_overwrite<std::uint16_t[]>(size_t(input.height()) * size_t(size.width()) * 4);
    ForEachRowBand(input.height(), [&](int first, int end) {
        FilterRowsHorizontally(input, horizontal, size.width(), intermediate.get(), first, end);
    });
    ForEachRowBand(size.height(), [&](int first, int end) {
        FilterRowsVertically(intermediate.get(), vertical, target, first, end);
    });
    return target;
}
