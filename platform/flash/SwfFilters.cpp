/*
 * Parses a display object's filter list from a BitReader: a count byte, then for each filter an id
 * byte followed by that kind's own fields, read into a Filter. Values are bounded as they are
 * read: blur amounts, passes, strength and list length are capped by the limits, and non-finite
 * matrix floats become 0. An unknown id fails the reader, so nothing after it is read with a wrong
 * layout. BlendModeFromByte likewise maps any out-of-range byte to Normal.
 */
#include "platform/flash/SwfFilters.h"

#include "platform/flash/SwfLimits.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace swf {
namespace {

double Finite(double value)
{
    return std::isfinite(value) ? value : 0;
}

float Float(BitReader& reader)
{
    return std::bit_cast<float>(reader.U32());
}

QColor Rgba(BitReader& reader)
{
    // The reads are separate statements because function arguments may be evaluated in any order;
    // this keeps the bytes in red, green, blue, alpha order.
    const int r = reader.U8(), g = reader.U8(), b = reader.U8();
    return QColor(r, g, b, reader.U8());
}

void ReadBlur(BitReader& reader, Filter& filter)
{
    filter.blurX = std::clamp(reader.Fixed16(), 0.0, kMaxFilterBlur);
    filter.blurY = std::clamp(reader.Fixed16(), 0.0, kMaxFilterBlur);
}

// The flag byte that ends the shadow-like filters: inner, knockout, composite source,
// (on top,) passes.
void ReadShadowFlags(BitReader& reader, Filter& filter, bool withOnTop)
{
    const std::uint8_t flags = reader.U8();
    const bool inner = flags & 0x80;
    filter.knockout = flags & 0x40;
    // A clear composite-source bit hides the object.
    filter.hideObject = !(flags & 0x20);
    const bool onTop = withOnTop && (flags & 0x10);
    // The on-top bit, read only when `withOnTop` is set, wins over the inner bit; passes then take
    // the low four bits instead of five.
    filter.placement = onTop ? Filter::Placement::Full : inner ? Filter::Placement::Inner : Filter::Placement::Outer;
    filter.passes = std::min<int>(withOnTop ? flags & 0x0f : flags & 0x1f, kMaxFilterPasses);
}

void ReadGradient(BitReader& reader, Filter& filter)
{
    const int count = reader.U8();
    // The count byte gives as many colours as ratios, colours first. A count of zero leaves an
    // empty gradient.
    for (int i = 0; i < count; ++i)
        filter.gradientColors.push_back(Rgba(reader));
    for (int i = 0; i < count; ++i)
        filter.gradientRatios.push_back(reader.U8());
    ReadBlur(reader, filter);
    filter.angle = reader.Fixed16();
    filter.distance = reader.Fixed16();
    filter.strength = reader.Fixed8();
    ReadShadowFlags(reader, filter, true);
}

// False for an unknown filter id.
bool ReadFilter(BitReader& reader, Filter& filter)
{
    const int id = reader.U8();
    switch (id) {
    case 0:  // drop shadow
        filter.kind = Filter::Kind::DropShadow;
        filter.color = Rgba(reader);
        ReadBlur(reader, filter);
        filter.angle = reader.Fixed16();
        filter.distance = reader.Fixed16();
        filter.strength = reader.Fixed8();
        ReadShadowFlags(reader, filter, false);
        return true;
    case 1: {
        filter.kind = Filter::Kind::Blur;
        ReadBlur(reader, filter);
        // Passes sit in the top five bits of this byte.
        filter.passes = std::min(reader.U8() >> 3, kMaxFilterPasses);
        return true;
    }
    case 2:
        filter.kind = Filter::Kind::Glow;
        filter.color = Rgba(reader);
        ReadBlur(reader, filter);
        filter.strength = reader.Fixed8();
        ReadShadowFlags(reader, filter, false);
        filter.hideObject = false;  // a glow always shows its object unless knocked out
        return true;
    case 3:
        filter.kind = Filter::Kind::Bevel;
        filter.color = Rgba(reader);
        filter.highlight = Rgba(reader);
        ReadBlur(reader, filter);
        filter.angle = reader.Fixed16();
        filter.distance = reader.Fixed16();
        filter.strength = reader.Fixed8();
        ReadShadowFlags(reader, filter, true);
        return true;
    case 4:
    case 7:
        filter.kind = id == 4 ? Filter::Kind::GradientGlow : Filter::Kind::GradientBevel;
        ReadGradient(reader, filter);
        return true;
    case 5: {
        filter.kind = Filter::Kind::Convolution;
        filter.matrixX = reader.U8();
        filter.matrixY = reader.U8();
        // Divisor, bias, the matrix, the default colour and the clamp flags.
        reader.Skip(4 + 4 + std::int64_t(filter.matrixX) * filter.matrixY * 4 + 4 + 1);
        return true;
    }
    case 6:
        filter.kind = Filter::Kind::ColorMatrix;
        // Each matrix entry is a 32-bit float, and infinities and NaN become 0.
        for (double& value : filter.matrix)
            value = Finite(Float(reader));
        return true;
    default:
        return false;
    }
}

}  // namespace

std::vector<Filter> ReadFilterList(BitReader& reader)
{
    std::vector<Filter> filters;
    const int count = reader.U8();
    for (int i = 0; i < count && !reader.Failed(); ++i) {
        Filter filter;
        if (!ReadFilter(reader, filter)) {
            reader.Skip(reader.Remaining() + 1);  // fails the reader: the rest has no known layout
            break;
        }
        filter.strength = std::clamp(filter.strength, 0.0, 255.0);
        // Filters past kMaxFiltersPerObject are still read, so the reader ends past the whole
        // list, but they are dropped.
        if (static_cast<int>(filters.size()) < kMaxFiltersPerObject)
            filters.push_back(std::move(filter));
    }
    return filters;
}

BlendMode BlendModeFromByte(std::uint8_t value)
{
    // Bytes outside the Normal..HardLight range fall back to Normal.
    if (value < static_cast<int>(BlendMode::Normal) || value > static_cast<int>(BlendMode::HardLight))
        return BlendMode::Normal;
    return static_cast<BlendMode>(value);
}

}  // namespace swf
