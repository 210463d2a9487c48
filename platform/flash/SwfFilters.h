#pragma once
// Display-object filters and blend modes as PlaceObject3 stores them. Values are kept as
// the file gives them, made safe: non-finite numbers become 0 and blur sizes, passes and
// the number of filters are capped (SwfLimits.h), so drawing needs no further checks.
#include "platform/flash/SwfBitReader.h"

#include <QColor>
#include <array>
#include <vector>

namespace swf {

struct Filter {
    enum class Kind { DropShadow, Blur, Glow, Bevel, GradientGlow, Convolution, ColorMatrix, GradientBevel };
    // Where the effect lies: outside the object's shape, inside it, or both (bevels only).
    enum class Placement { Outer, Inner, Full };

    Kind kind = Kind::Blur;
    double blurX = 0, blurY = 0;  // box width in stage pixels, before the view's scale
    int passes = 1;               // box blur passes (quality), 0 leaves the alpha unblurred
    double angle = 0;             // radians, direction in which a shadow falls
    double distance = 0;          // stage pixels
    double strength = 1;          // multiplies the effect's alpha
    Placement placement = Placement::Outer;
    bool knockout = false;        // draw the effect only, cut out where the object is
    bool hideObject = false;      // drop shadow without its object (composite source off)
    QColor color;                 // shadow or glow colour; a bevel's shadow colour
    QColor highlight;             // bevel highlight colour
    // Gradient glow and bevel: colours and their positions (0..255), in file order.
    std::vector<QColor> gradientColors;
    std::vector<int> gradientRatios;
    // Colour matrix: 4 rows of 5 (r, g, b, a, offset in 0..255 units), row-major.
    std::array<double, 20> matrix{};
    // Convolution: read so that the list stays in step; drawn as no filter.
    int matrixX = 0, matrixY = 0;
};

// SWF blend modes by their numbers in the file (0 is normal as well).
enum class BlendMode {
    Normal = 1, Layer, Multiply, Screen, Lighten, Darken, Difference, Add, Subtract, Invert, Alpha, Erase,
    Overlay, HardLight
};

// Reads a FILTERLIST; filters past the cap are read and dropped. The reader fails when
// the list runs past its end or names an unknown filter (whose size is unknown).
std::vector<Filter> ReadFilterList(BitReader& reader);

// The blend mode of a file's number; unknown numbers draw as normal.
BlendMode BlendModeFromByte(std::uint8_t value);

}  // namespace swf
