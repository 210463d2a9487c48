/*
 * Applies display-object filters in place to an object's offscreen picture. Blurs run separable
 * box passes built on prefix sums over the four premultiplied channels. Shadows, glows and bevels
 * blur only the alpha, turn it into an effect colour for each pixel and composite that with the
 * pixel already there. Colour matrices work on unpremultiplied 8-bit channels. Everything past the
 * picture's edges counts as transparent, so FilterExtents must size the picture first;
 * ApplyFilters then runs the filters in list order, each one on the previous one's result.
 */
#include "platform/flash/SwfFilterRender.h"

#include "platform/flash/SwfLimits.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace swf {
namespace {

// One channel of a picture, 0..1 (alpha) or premultiplied 0..1 (colour), row by row.
struct Plane {
    int width = 0, height = 0;
    std::vector<float> values;

    Plane(int w, int h, float fill = 0) : width(w), height(h), values(size_t(w) * h, fill) {}
    float At(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.f : values[size_t(y) * width + x];
    }
    float& operator()(int x, int y) { return values[size_t(y) * width + x]; }
};

// Half-width of the box for a blur amount: a box `amount` pixels wide, whose end taps are
// weighted by the fraction that does not fill a whole pixel.
double BoxRadius(double amount, double scale)
{
    // Example: amount 4 at scale 1 gives (4 - 1) / 2 = 1.5, which means a centre tap, one full tap
    // on each side and half taps at distance 2, for a total weight of 4. Amounts of one device
    // pixel or less give 0, which means no blur on that axis.
    return std::max(0.0, (std::min(amount, kMaxFilterBlur) * scale - 1) / 2);
}

// Each pass spreads a pixel no farther than ceil(radius), and one more pixel is added as margin.
// Example: radius 1.5 over 2 passes gives 2 * (2 + 1) = 6 pixels.
int BlurReach(double radius, int passes)
{
    return radius > 0 ? passes * (static_cast<int>(std::ceil(radius)) + 1) : 0;
}

// One box pass over `count` values `stride` apart, zero outside.
void BoxLine(float* values, int count, int stride, double radius, std::vector<double>& prefix)
{
    // `part` weights one extra tap at distance whole + 1 on each side, so the weights sum to 2 *
    // radius + 1 and `norm` turns the sum into an average.
    const int whole = static_cast<int>(radius);
    const double part = radius - whole;
    const double norm = 1 / (2 * radius + 1);
    // The prefix sums are taken before any value is overwritten, so the in-place writes below
    // still read the unblurred line. `prefix` is the caller's buffer and is reused across lines.
    prefix.assign(size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i)
        prefix[i + 1] = prefix[i] + values[size_t(i) * stride];
    // Taps past either end read 0 while the divisor stays the same, so values fade near the edges
    // as if transparency surrounded the picture.
    auto at = [&](int i) { return i < 0 || i >= count ? 0.0 : prefix[i + 1] - prefix[i]; };
    for (int i = 0; i < count; ++i) {
        const int from = std::max(0, i - whole), to = std::min(count, i + whole + 1);
        const double sum = prefix[to] - prefix[from] + part * (at(i - whole - 1) + at(i + whole + 1));
        values[size_t(i) * stride] = static_cast<float>(sum * norm);
    }
}

// Each pass blurs every row and then every column. An axis with radius 0 is skipped, and zero
// passes leave the plane unchanged.
void Blur(Plane& plane, double radiusX, double radiusY, int passes)
{
    std::vector<double> prefix;
    for (int pass = 0; pass < passes; ++pass) {
        if (radiusX > 0)
            for (int y = 0; y < plane.height; ++y)
                BoxLine(&plane(0, y), plane.width, 1, radiusX, prefix);
        if (radiusY > 0)
            for (int x = 0; x < plane.width; ++x)
                BoxLine(&plane(x, 0), plane.height, plane.width, radiusY, prefix);
    }
}

Plane AlphaOf(const QImage& image)
{
    Plane plane(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            plane(x, y) = qAlpha(line[x]) / 255.f;
    }
    return plane;
}

// Premultiplied colour, 0..1 per channel.
struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
    Pixel operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
    Pixel operator+(const Pixel& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
};

Pixel Premultiplied(const QColor& color, float alpha)
{
    const float a = static_cast<float>(color.alphaF()) * alpha;
    return {static_cast<float>(color.redF()) * a, static_cast<float>(color.greenF()) * a,
            static_cast<float>(color.blueF()) * a, a};
}

Pixel Read(QRgb p)
{
    return {qRed(p) / 255.f, qGreen(p) / 255.f, qBlue(p) / 255.f, qAlpha(p) / 255.f};
}

QRgb Write(const Pixel& p)
{
    // Each channel is rounded, clamped to 0..255, and its colour is capped at alpha. Float blurs
    // and sums can push a colour channel above its alpha, which would not be a valid premultiplied
    // pixel.
    auto channel = [](float v) { return std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255); };
    const int a = channel(p.a);
    return qRgba(std::min(channel(p.r), a), std::min(channel(p.g), a), std::min(channel(p.b), a), a);
}

// The effect's picture laid onto the object's as the filter's placement and knockout ask:
// inner effects keep what lies on the object, outer effects what lies off it.
Pixel Composite(const Pixel& source, const Pixel& effect, const Filter& filter)
{
    // `inside` is the object's coverage at this pixel. effect * inside keeps only the part of the
    // effect that lies on the object; effect * (1 - inside) keeps only the part off it.
    const float inside = source.a;
    switch (filter.placement) {
    case Filter::Placement::Inner: {
        const Pixel cut = effect * inside;
        if (filter.knockout || filter.hideObject)
            return cut;
        return cut + source * (1 - effect.a);  // the effect drawn atop the object
    }
    case Filter::Placement::Outer: {
        if (filter.knockout)
            return effect * (1 - inside);
        if (filter.hideObject)
            return effect;
        return source + effect * (1 - inside);  // the object drawn over its effect
    }
    // Full placement comes from the on-top flag and draws the effect over the object; with
    // knockout only the part off the object remains.
    case Filter::Placement::Full:
        if (filter.knockout)
            return effect * (1 - inside);
        return effect + source * (1 - effect.a);
    }
    return source;
}

// For index i, the loop finds the first stop whose ratio is at least i. Before the first stop or
// past the last one, it uses the nearest stop's colour; otherwise it blends the two surrounding
// stops linearly. With ratios {0, 255}, index 128 gets t = 128/255. No colours gives an
// all-transparent table.
std::array<Pixel, 256> GradientTable(const Filter& filter)
{
    std::array<Pixel, 256> table{};
    const auto& colors = filter.gradientColors;
    const auto& ratios = filter.gradientRatios;
    if (colors.empty())
        return table;
    for (int i = 0; i < 256; ++i) {
        size_t next = 0;
        while (next < ratios.size() && ratios[next] < i)
            ++next;
        if (next == 0 || next >= colors.size()) {
            table[i] = Premultiplied(colors[std::min(next, colors.size() - 1)], 1);
            continue;
        }
        const int from = ratios[next - 1], to = ratios[next];
        // Two stops with the same ratio give t = 1, the later stop's colour, and so avoid a
        // division by zero.
        const float t = to > from ? float(i - from) / float(to - from) : 1.f;
        table[i] = Premultiplied(colors[next - 1], 1) * (1 - t) + Premultiplied(colors[next], 1) * t;
    }
    return table;
}

void BlurFilter(QImage& image, const Filter& filter, double scale)
{
    const double rx = BoxRadius(filter.blurX, scale), ry = BoxRadius(filter.blurY, scale);
    if ((rx <= 0 && ry <= 0) || filter.passes <= 0)
        return;
    std::array<Plane, 4> planes{Plane(image.width(), image.height()), Plane(image.width(), image.height()),
                                Plane(image.width(), image.height()), Plane(image.width(), image.height())};
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const Pixel p = Read(line[x]);
            planes[0](x, y) = p.r, planes[1](x, y) = p.g, planes[2](x, y) = p.b, planes[3](x, y) = p.a;
        }
    }
    for (Plane& plane : planes)
        Blur(plane, rx, ry, filter.passes);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = Write({planes[0](x, y), planes[1](x, y), planes[2](x, y), planes[3](x, y)});
    }
}

void ColorMatrixFilter(QImage& image, const Filter& filter)
{
    const auto& m = filter.matrix;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Row r of the 4x5 matrix produces output channel r (red, green, blue, alpha) from the
            // four unpremultiplied 0..255 inputs plus the fifth column as an offset. A non-finite
            // result becomes 0.
            const QRgb plain = qUnpremultiply(line[x]);
            const double in[4] = {double(qRed(plain)), double(qGreen(plain)), double(qBlue(plain)), double(qAlpha(plain))};
            int out[4];
            for (int row = 0; row < 4; ++row) {
                const double* k = &m[size_t(row) * 5];
                const double value = k[0] * in[0] + k[1] * in[1] + k[2] * in[2] + k[3] * in[3] + k[4];
                out[row] = std::isfinite(value) ? std::clamp(static_cast<int>(std::lround(value)), 0, 255) : 0;
            }
            line[x] = qPremultiply(qRgba(out[0], out[1], out[2], out[3]));
        }
    }
}

// Shadows, glows and bevels: an effect made from the blurred alpha, then composited.
void AlphaEffect(QImage& image, const Filter& filter, double scale)
{
    const int width = image.width(), height = image.height();
    const bool inner = filter.placement == Filter::Placement::Inner;
    const bool bevel = filter.kind == Filter::Kind::Bevel || filter.kind == Filter::Kind::GradientBevel;
    const bool gradient = filter.kind == Filter::Kind::GradientGlow || filter.kind == Filter::Kind::GradientBevel;
    const bool offset = filter.kind != Filter::Kind::Glow;
    // The offset is `distance` stage pixels along `angle` (radians), scaled and rounded to whole
    // device pixels; plain glows have none. Example: angle 0, distance 4, scale 2 gives dx = 8, dy
    // = 0.
    const int dx = offset ? static_cast<int>(std::lround(std::cos(filter.angle) * filter.distance * scale)) : 0;
    const int dy = offset ? static_cast<int>(std::lround(std::sin(filter.angle) * filter.distance * scale)) : 0;

    // Inner shadows and glows grow from the area around the object, so they blur the
    // object's inverted alpha; bevels compare the blurred alpha on either side.
    Plane alpha = AlphaOf(image);
    const bool invert = inner && !bevel;
    if (invert)
        for (float& v : alpha.values)
            v = 1 - v;
    Blur(alpha, BoxRadius(filter.blurX, scale), BoxRadius(filter.blurY, scale), filter.passes);
    const std::array<Pixel, 256> table = gradient ? GradientTable(filter) : std::array<Pixel, 256>{};
    const float strength = static_cast<float>(filter.strength);
    auto shadowAt = [&](int x, int y) {
        // Off the picture the inverted alpha is 1: nothing of the object is there.
        if (invert && (x < 0 || y < 0 || x >= width || y >= height))
            return 1.f;
        return alpha.At(x, y);
    };

    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            Pixel effect;
            if (bevel) {
                // Light is the difference of the blurred alpha on the two sides of the pixel along
                // the offset. A positive value draws the highlight colour at that alpha; a
                // negative one draws the shadow colour.
                const float light = shadowAt(x + dx, y + dy) - shadowAt(x - dx, y - dy);
                const float amount = std::clamp(light * strength, -1.f, 1.f);
                if (gradient)
                    effect = table[std::clamp(static_cast<int>(std::lround(127.5f + amount * 127.5f)), 0, 255)];
                else
                    effect = amount > 0 ? Premultiplied(filter.highlight, amount) : Premultiplied(filter.color, -amount);
            } else {
                // Reading at (x - dx, y - dy) moves the effect by (dx, dy). Strength scales it,
                // and the result is capped at full alpha before a gradient glow uses it as an
                // index.
                const float amount = std::clamp(shadowAt(x - dx, y - dy) * strength, 0.f, 1.f);
                effect = gradient ? table[static_cast<int>(std::lround(amount * 255))] : Premultiplied(filter.color, amount);
            }
            // Writing in place is sound because the effect reads only `alpha`, which was built
            // before this loop.
            line[x] = Write(Composite(Read(line[x]), effect, filter));
        }
    }
}

}  // namespace

// The margins add up over the filters, since each filter works on the picture the previous one
// left. Colour matrices and convolutions add nothing. Example: one blur of amount 5 at scale 1
// with one pass has radius 2 and reaches 3 pixels on each side.
QMargins FilterExtents(const std::vector<Filter>& filters, double scale)
{
    int x = 0, y = 0;
    for (const Filter& filter : filters) {
        if (filter.kind == Filter::Kind::ColorMatrix || filter.kind == Filter::Kind::Convolution)
            continue;
        x += BlurReach(BoxRadius(filter.blurX, scale), filter.passes);
        y += BlurReach(BoxRadius(filter.blurY, scale), filter.passes);
        // Every kind except blur and plain glow is also moved by angle and distance, with the
        // distance capped at kMaxStagePixels.
        if (filter.kind != Filter::Kind::Blur && filter.kind != Filter::Kind::Glow) {
            const double reach = std::min(filter.distance * scale, double(kMaxStagePixels));
            x += static_cast<int>(std::ceil(std::abs(std::cos(filter.angle) * reach)));
            y += static_cast<int>(std::ceil(std::abs(std::sin(filter.angle) * reach)));
        }
    }
    return QMargins(x, y, x, y);
}

void ApplyFilters(QImage& image, const std::vector<Filter>& filters, double scale)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const Filter& filter : filters) {
        switch (filter.kind) {
        case Filter::Kind::Blur:
            BlurFilter(image, filter, scale);
            break;
        case Filter::Kind::ColorMatrix:
            ColorMatrixFilter(image, filter);
            break;
        case Filter::Kind::Convolution:
            break;
        default:
            AlphaEffect(image, filter, scale);
            break;
        }
    }
}

}  // namespace swf
