#pragma once
// A small writer of SWF tags for tests that need a movie with exactly one feature: a stop
// action, a frame label, a sprite, a mask. Pixel-level rendering is checked against files
// made by third-party writers (ffmpeg, FreeHEP) instead.
#include <QByteArray>
#include <QColor>
#include <QRect>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace swfbuilder {

// Bits written most significant first, as SWF bit fields are.
class BitWriter {
public:
    void Bits(std::int64_t value, int count);
    void Flush();
    QByteArray Take();

private:
    QByteArray m_bytes;
    int m_byte = 0;
    int m_used = 0;
};

QByteArray U16(int value);
QByteArray U32(std::uint32_t value);
// A tag with its short or long header.
QByteArray Tag(int code, const QByteArray& body);

// DefineShape3 of a rectangle (pixels) filled with one colour.
QByteArray RectangleShape(int id, const QRect& pixels, const QColor& color);
// PlaceObject2 of a new character at `depth`, moved by (x, y) pixels; with `clipDepth`
// above 0 the object masks the depths up to it.
QByteArray PlaceObject(int depth, int characterId, int x = 0, int y = 0, int clipDepth = 0);
// PlaceObject2 that only moves the object at `depth`.
QByteArray MoveObject(int depth, int x, int y);
QByteArray RemoveObject(int depth);
QByteArray ShowFrame();
QByteArray SetBackground(const QColor& color);
QByteArray FrameLabel(const QByteArray& label);
// DoAction tags.
QByteArray StopAction();
QByteArray GotoFrameAction(int frame);
QByteArray GotoLabelAction(const QByteArray& label);
// DefineSprite with its own tags (an End tag is added).
QByteArray Sprite(int id, int frameCount, const QByteArray& tags);

// DefineMorphShape of a rectangle that moves from `start` to `end` (pixels) and changes
// colour on the way; PlaceObject2 of it at a ratio (0..65535).
QByteArray MorphRectangle(int id, const QRect& start, const QRect& end, const QColor& startColor,
                          const QColor& endColor);
QByteArray PlaceMorph(int depth, int characterId, int ratio);
// PlaceObject2 of a new character with a colour transform: multipliers of 256 are 1.
QByteArray PlaceWithColorTransform(int depth, int characterId, int redMultiply, int alphaMultiply, int redAdd);
// DefineFont2 with one glyph, a full-em square, for the character `code`.
QByteArray SquareFont(int id, char code);
// DefineText of one glyph of `fontId` at (x, y) pixels (the baseline), `height` pixels.
QByteArray OneGlyphText(int id, int fontId, int x, int y, int height, const QColor& color);
// DefineEditText showing `text` in a device font, in the given box (pixels).
QByteArray DeviceFontText(int id, const QRect& box, int height, const QColor& color, const QByteArray& text);

// DefineBitsLossless (or Lossless2 `withAlpha`, premultiplied) of 32-bit pixels, row by row.
QByteArray LosslessBitmap(int id, bool withAlpha, int width, int height, const std::vector<QRgb>& pixels);
// A JPEG file as DefineBits stores it: JPEGTables with its quantisation and Huffman
// tables, and DefineBits with the rest.
QByteArray JpegWithSharedTables(int id, const QByteArray& jpeg);
// DefineBitsJPEG3: a JPEG file with a separate alpha plane of one value.
QByteArray JpegWithAlpha(int id, const QByteArray& jpeg, int width, int height, int alpha);
// DefineShape3 of a square (pixels) filled with a radial gradient from `inner` at the
// centre to `outer` at the inscribed circle; spread 0 pad, 1 reflect, 2 repeat;
// interpolation in linear light when `linearRgb`.
QByteArray RadialGradientSquare(int id, const QRect& pixels, const QColor& inner, const QColor& outer, int spread,
                                bool linearRgb);
// DefineShape3 of a rectangle (pixels) filled with bitmap `bitmapId`, each bitmap pixel
// `scale` stage pixels wide, tiled when `repeat`, filtered when `smooth`.
QByteArray BitmapShape(int id, int bitmapId, const QRect& pixels, int scale, bool repeat, bool smooth);

// What PlaceObject3 adds to PlaceObject2; fields left at their defaults are not written.
struct Place3Options {
    QByteArray className;
    std::optional<QByteArray> filterList;  // from FilterList()
    int blendMode = -1;                     // the file's number, 0..255
    int cacheAsBitmap = -1;
    int visible = -1;
    std::optional<QColor> background;
};
// PlaceObject3 of a new character at `depth`, moved by (x, y) pixels.
QByteArray PlaceObject3(int depth, int characterId, int x, int y, const Place3Options& options);

// Filters for a FILTERLIST; sizes are in stage pixels, the angle in radians.
struct ShadowFilterOptions {
    QColor color = Qt::black;      // bevel: the shadow colour
    QColor highlight = Qt::white;  // bevel only
    double blurX = 0, blurY = 0, angle = 0, distance = 0, strength = 1;
    bool inner = false, knockout = false, compositeSource = true, onTop = false;
    int passes = 1;
    std::vector<QColor> gradientColors;  // gradient glow and bevel
    std::vector<int> gradientRatios;
};
QByteArray DropShadowFilter(const ShadowFilterOptions& options);
QByteArray GlowFilter(const ShadowFilterOptions& options);
QByteArray BevelFilter(const ShadowFilterOptions& options);
QByteArray GradientGlowFilter(const ShadowFilterOptions& options);
QByteArray GradientBevelFilter(const ShadowFilterOptions& options);
QByteArray BlurFilter(double blurX, double blurY, int passes);
// Rows of r, g, b, a, offset (offsets in 0..255 units), as 32-bit floats.
QByteArray ColorMatrixFilter(const std::array<float, 20>& matrix);
// The count byte (`count`, or the number of filters when negative) and the filters.
QByteArray FilterList(const std::vector<QByteArray>& filters, int count = -1);

// A stored (FWS) movie of the given stage size in pixels with the given tags and an End.
QByteArray Movie(int width, int height, int rate, const QByteArray& tags, int declaredFrames = 0);

}  // namespace swfbuilder

namespace swfbuilder {

// Script tags: bytecode as Avm1Assembler makes it, without the closing End action.
QByteArray DoAction(const QByteArray& bytecode);
QByteArray DoInitAction(int spriteId, const QByteArray& bytecode);
// PlaceObject2 of a new character with an instance name, moved by (x, y) pixels.
QByteArray PlaceNamed(int depth, int characterId, const QByteArray& name, int x = 0, int y = 0);
// The same with one clip event handler (events: the bits of swf::ClipEvent).
QByteArray PlaceWithClipEvent(int depth, int characterId, const QByteArray& name, std::uint32_t events,
                              const QByteArray& bytecode);

struct ButtonPart {
    int states = 0;  // 1 up, 2 over, 4 down, 8 hit
    int characterId = 0;
    int depth = 1;
};
struct ButtonScript {
    int conditions = 0;  // swf::ButtonCondition bits
    QByteArray bytecode;
};
// DefineButton2 with condition actions, DefineButton with actions run on release.
QByteArray Button2(int id, const std::vector<ButtonPart>& parts, const std::vector<ButtonScript>& scripts);
QByteArray Button1(int id, const std::vector<ButtonPart>& parts, const QByteArray& bytecode);
// DefineButtonSound: sound ids for OverUpToIdle, IdleToOverUp, OverUpToOverDown, OverDownToOverUp.
QByteArray ButtonSounds(int buttonId, const std::array<int, 4>& sounds);
// DefineButtonCxform adding `redAdd`, `greenAdd`, `blueAdd` (multipliers of 0 for red).
QByteArray ButtonColorTransform(int buttonId, int redAdd, int greenAdd, int blueAdd);
QByteArray ExportAsset(int id, const QByteArray& name);

}  // namespace swfbuilder
