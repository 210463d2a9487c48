#include "platform/graphics/Resampler.h"

#include "platform/graphics/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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
    std::vector<std::int32_t> Weights;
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
            filter.Weights.push_back(fixed);
            sum += fixed;
        }
        filter.Weights[largest] += WeightOne - sum;
    }
    return filter;
}

// Source rows [first, end) filtered horizontally into rows of the intermediate picture.
void FilterRowsHorizontally(const QImage& source, const TAxisFilter& filter, int targetWidth,
                            std::vector<std::uint16_t>& intermediate, int first, int end)
{
    constexpr int Round = 1 << (WeightBits - IntermediateBits - 1);
    for (int y = first; y < end; ++y) {
        const std::uint8_t* row = source.constScanLine(y);
        std::uint16_t* out = intermediate.data() + size_t(y) * size_t(targetWidth) * 4;
        for (int x = 0; x < targetWidth; ++x) {
            const std::uint8_t* pixel = row + filter.First[size_t(x)] * 4;
            const std::int32_t* w = filter.Weights.data() + filter.Offset[size_t(x)];
            std::int32_t b = Round, g = Round, r = Round, a = Round;
            for (int t = 0, n = filter.Count[size_t(x)]; t < n; ++t, pixel += 4) {
                b += w[t] * pixel[0];
                g += w[t] * pixel[1];
                r += w[t] * pixel[2];
                a += w[t] * pixel[3];
            }
            constexpr int Shift = WeightBits - IntermediateBits;
            out[4 * x + 0] = std::uint16_t(b >> Shift);
            out[4 * x + 1] = std::uint16_t(g >> Shift);
            out[4 * x + 2] = std::uint16_t(r >> Shift);
            out[4 * x + 3] = std::uint16_t(a >> Shift);
        }
    }
}

// Target rows [first, end) filtered vertically out of the intermediate picture.
void FilterRowsVertically(const std::vector<std::uint16_t>& intermediate, const TAxisFilter& filter,
                          QImage& target, int first, int end)
{
    const size_t samples = size_t(target.width()) * 4;
    std::vector<std::int32_t> sum(samples);
    constexpr int Shift = WeightBits + IntermediateBits;
    for (int y = first; y < end; ++y) {
        std::fill(sum.begin(), sum.end(), 1 << (Shift - 1));
        const std::int32_t* w = filter.Weights.data() + filter.Offset[size_t(y)];
        for (int t = 0, n = filter.Count[size_t(y)]; t < n; ++t) {
            const std::uint16_t* in = intermediate.data() + size_t(filter.First[size_t(y)] + t) * samples;
            const std::int32_t weight = w[t];
            for (size_t i = 0; i < samples; ++i) {
                sum[i] += weight * in[i];
            }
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
    if (source.isNull() || size.isEmpty()) {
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
    std::vector<std::uint16_t> intermediate(size_t(input.height()) * size_t(size.width()) * 4);
    ForEachRowBand(input.height(), [&](int first, int end) {
        FilterRowsHorizontally(input, horizontal, size.width(), intermediate, first, end);
    });
    ForEachRowBand(size.height(), [&](int first, int end) {
        FilterRowsVertically(intermediate, vertical, target, first, end);
    });
    return target;
}
