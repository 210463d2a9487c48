/*
 * Builds SWF movie bytes for tests as plain QByteArrays. Most public functions return one complete
 * tag (header plus body); callers concatenate these and wrap them with Movie(), while the filter
 * functions return FILTERLIST entries for PlaceObject3 instead. Bit fields such as rectangles,
 * matrices, shape records and colour transforms go through BitWriter, which packs bits most
 * significant first and pads to a byte on Flush or Take. One writer is often reused for several
 * fields, each Take returning its bytes and leaving it empty. Multi-byte integers are
 * little-endian through U16 and U32, and pixel sizes become twips, 20 to a pixel, before they are
 * written.
 */
#include "SwfBuilder.h"

#include <QtEndian>
#include <bit>
#include <cmath>
#include <zlib.h>

namespace swfbuilder {
namespace {

// Twips per stage pixel; a 20-pixel side becomes 400 twips.
constexpr int kTwips = 20;

// Bits needed for a signed value.
int SignedBits(std::int64_t value)
{
    // Grows the width until the value fits the two's-complement range [-2^(bits-1), 2^(bits-1)).
    // For example, 0 needs 1 bit, while 400 and -400 both need 10 bits (range -512..511).
    int bits = 1;
    while (value < -(std::int64_t(1) << (bits - 1)) || value >= (std::int64_t(1) << (bits - 1)))
        ++bits;
    return bits;
}

void Rect(BitWriter& writer, const QRect& twips)
{
    // All four fields share one width, so the widest value decides it. The maxima are left+width
    // and top+height rather than QRect::right()/bottom(), which are one less.
    const int bits = std::max({SignedBits(twips.left()), SignedBits(twips.left() + twips.width()),
                               SignedBits(twips.top()), SignedBits(twips.top() + twips.height())});
    writer.Bits(bits, 5);
    writer.Bits(twips.left(), bits);
    writer.Bits(twips.left() + twips.width(), bits);
    writer.Bits(twips.top(), bits);
    writer.Bits(twips.top() + twips.height(), bits);
    // Pads to a byte so whatever follows the rectangle starts aligned.
    writer.Flush();
}

void TranslateMatrix(BitWriter& writer, int x, int y)
{
    writer.Bits(0, 1);  // no scale
    writer.Bits(0, 1);  // no rotation
    // Both translations share one width; for (0, 0) that is 1 bit, so the whole matrix is 9 bits,
    // padded to 2 bytes.
    const int bits = std::max(SignedBits(x), SignedBits(y));
    writer.Bits(bits, 5);
    writer.Bits(x, bits);
    writer.Bits(y, bits);
    writer.Flush();
}

QByteArray Action(const QByteArray& actions)
{
    // Adds the End action (a zero byte) that the bytecode passed in leaves off, inside DoAction
    // tag 12.
    return Tag(12, actions + QByteArray(1, '\0'));
}

}  // namespace

void BitWriter::Bits(std::int64_t value, int count)
{
    // Writes the low `count` bits of `value`, highest first, so a negative value lands as two's
    // complement. For example, Bits(5, 5) writes 00101, and Bits(-1, 3) writes 111.
    for (int i = count - 1; i >= 0; --i) {
        m_byte = (m_byte << 1) | static_cast<int>((value >> i) & 1);
        // A full byte is appended as soon as eight bits have gathered; partial bits stay in m_byte
        // until a later call or Flush.
        if (++m_used == 8) {
            m_bytes.append(static_cast<char>(m_byte));
            m_byte = m_used = 0;
        }
    }
}

void BitWriter::Flush()
{
    // Pads with zero bits only when a byte is partly filled; an aligned writer stays unchanged.
    if (m_used > 0)
        Bits(0, 8 - m_used);
}

QByteArray BitWriter::Take()
{
    Flush();
    // Leaves m_bytes empty; Flush has already reset the partial byte, so the writer can be reused
    // at once.
    return std::exchange(m_bytes, {});
}

QByteArray U16(int value)
{
    char bytes[2];
    // Keeps only the low 16 bits, so -1 becomes bytes ff ff.
    qToLittleEndian<quint16>(static_cast<quint16>(value), bytes);
    return QByteArray(bytes, 2);
}

QByteArray U32(std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray Tag(int code, const QByteArray& body)
{
    // The short header packs the code above a 6-bit length, so ShowFrame (code 1, empty body) is
    // 0x0040 and RemoveObject (code 28, 2 bytes) is 0x0702. A body of 63 bytes or more sets the
    // length bits to 0x3f and adds a 32-bit length.
    if (body.size() < 0x3f)
        return U16((code << 6) | static_cast<int>(body.size())) + body;
    return U16((code << 6) | 0x3f) + U32(static_cast<std::uint32_t>(body.size())) + body;
}

QByteArray RectangleShape(int id, const QRect& pixels, const QColor& color)
{
    const QRect twips(pixels.x() * kTwips, pixels.y() * kTwips, pixels.width() * kTwips, pixels.height() * kTwips);
    BitWriter writer;
    Rect(writer, twips);
    QByteArray body = U16(id) + writer.Take();
    // The colour that follows is RGBA, four bytes, in this shape tag.
    body += QByteArray::fromHex("0100");  // one fill style: solid
    body += QByteArray(1, char(color.red())) + char(color.green()) + char(color.blue()) + char(color.alpha());
    body += QByteArray(1, '\0');  // no line styles
    // These two 4-bit counts give the width of style indexes in the records below: 1 bit for the
    // fill, none for lines.
    writer.Bits(1, 4);            // fill index bits
    writer.Bits(0, 4);            // line index bits
    // Move to the top-left corner with fill style 1 on the right of the edges.
    const int moveBits = std::max(SignedBits(twips.left()), SignedBits(twips.top()));
    writer.Bits(0, 1);
    // Flag bits select fill style 1 and a move-to, in that order from the low end; the fill index
    // itself is written after the move.
    writer.Bits(0b00101, 5);
    writer.Bits(moveBits, 5);
    writer.Bits(twips.left(), moveBits);
    writer.Bits(twips.top(), moveBits);
    // Fill style 1, written in the 1-bit width declared above.
    writer.Bits(1, 1);
    auto edge = [&](bool vertical, int delta) {
        // The width is stored as bits minus 2 in four bits; it is never below 3 here.
        const int bits = std::max(SignedBits(delta), 3);
        writer.Bits(1, 1);  // edge
        writer.Bits(1, 1);  // straight
        writer.Bits(bits - 2, 4);
        writer.Bits(0, 1);  // not general
        writer.Bits(vertical ? 1 : 0, 1);
        writer.Bits(delta, bits);
    };
    // Right, down, left, up: the four edges close the outline back at the move-to point.
    edge(false, twips.width());
    edge(true, twips.height());
    edge(false, -twips.width());
    edge(true, -twips.height());
    // A zero type bit with five zero flags ends the shape.
    writer.Bits(0, 6);  // end of shape
    return Tag(32, body + writer.Take());
}

QByteArray PlaceObject(int depth, int characterId, int x, int y, int clipDepth)
{
    BitWriter writer;
    TranslateMatrix(writer, x * kTwips, y * kTwips);
    // Has-character and has-matrix flags, plus the clip-depth flag only when a clip depth follows;
    // the body order (flags, depth, id, matrix, clip depth) must match them.
    const int flags = 0x02 | 0x04 | (clipDepth > 0 ? 0x40 : 0);
    QByteArray body = QByteArray(1, char(flags)) + U16(depth) + U16(characterId) + writer.Take();
    if (clipDepth > 0)
        body += U16(clipDepth);
    return Tag(26, body);
}

QByteArray MoveObject(int depth, int x, int y)
{
    BitWriter writer;
    TranslateMatrix(writer, x * kTwips, y * kTwips);
    // Move flag with a matrix and no character id, so only the object already at `depth` is
    // changed.
    return Tag(26, QByteArray(1, char(0x01 | 0x04)) + U16(depth) + writer.Take());
}

QByteArray RemoveObject(int depth)
{
    return Tag(28, U16(depth));
}

QByteArray ShowFrame()
{
    return Tag(1, {});
}

QByteArray SetBackground(const QColor& color)
{
    return Tag(9, QByteArray(1, char(color.red())) + char(color.green()) + char(color.blue()));
}

QByteArray FrameLabel(const QByteArray& label)
{
    return Tag(43, label + QByteArray(1, '\0'));
}

QByteArray StopAction()
{
    return Action(QByteArray(1, char(0x07)));
}

QByteArray GotoFrameAction(int frame)
{
    return Action(QByteArray(1, char(0x81)) + U16(2) + U16(frame));
}

QByteArray GotoLabelAction(const QByteArray& label)
{
    const QByteArray text = label + QByteArray(1, '\0');
    return Action(QByteArray(1, char(0x8c)) + U16(static_cast<int>(text.size())) + text);
}

QByteArray Sprite(int id, int frameCount, const QByteArray& tags)
{
    // The nested tags are closed by their own End tag (two zero bytes) inside the sprite.
    return Tag(39, U16(id) + U16(frameCount) + tags + Tag(0, {}));
}

namespace {

// The records of a rectangle outline with `fillBits`-wide style indexes set to style 1
// on the side `fillFlag` names (0x02 fill 0, 0x04 fill 1), or no styles when 0.
void RectangleRecords(BitWriter& writer, const QRect& twips, int fillBits, int fillFlag)
{
    // Index widths come first; with fillBits 0 and no fill flag, the record carries geometry only.
    writer.Bits(fillBits, 4);
    writer.Bits(0, 4);
    const int moveBits = std::max(SignedBits(twips.left()), SignedBits(twips.top()));
    writer.Bits(0, 1);
    // 0x01 is the move-to flag; OR-ing 0x04 gives 0b00101, as in RectangleShape.
    writer.Bits(0x01 | fillFlag, 5);
    writer.Bits(moveBits, 5);
    writer.Bits(twips.left(), moveBits);
    writer.Bits(twips.top(), moveBits);
    if (fillFlag)
        writer.Bits(1, fillBits);
    auto edge = [&](bool vertical, int delta) {
        const int bits = std::max(SignedBits(delta), 3);
        writer.Bits(1, 1);
        writer.Bits(1, 1);
        writer.Bits(bits - 2, 4);
        writer.Bits(0, 1);
        writer.Bits(vertical ? 1 : 0, 1);
        writer.Bits(delta, bits);
    };
    edge(false, twips.width());
    edge(true, twips.height());
    edge(false, -twips.width());
    edge(true, -twips.height());
    writer.Bits(0, 6);
    writer.Flush();
}

QRect Twips(const QRect& pixels)
{
    // For example, (0, 0, 20, 20) pixels becomes (0, 0, 400, 400) twips.
    return QRect(pixels.x() * kTwips, pixels.y() * kTwips, pixels.width() * kTwips, pixels.height() * kTwips);
}

QByteArray Rgba(const QColor& color)
{
    return QByteArray(1, char(color.red())) + char(color.green()) + char(color.blue()) + char(color.alpha());
}

}  // namespace

QByteArray MorphRectangle(int id, const QRect& start, const QRect& end, const QColor& startColor,
                          const QColor& endColor)
{
    BitWriter writer;
    // Rect flushes after each bounds, so the start and end bounds each start on a byte.
    Rect(writer, Twips(start));
    Rect(writer, Twips(end));
    const QByteArray bounds = writer.Take();
    // One morph fill holds a start and an end colour; then no line styles.
    const QByteArray styles = QByteArray::fromHex("0100") + Rgba(startColor) + Rgba(endColor) + QByteArray(1, '\0');
    RectangleRecords(writer, Twips(start), 1, 0x04);
    const QByteArray startEdges = writer.Take();
    // The end shape repeats the same four edges without style changes, so its edges pair one to
    // one with the start's.
    RectangleRecords(writer, Twips(end), 0, 0);
    const QByteArray endEdges = writer.Take();
    // The offset to the end edges counts from just after this field, past the styles and start
    // edges.
    const QByteArray offset = U32(static_cast<std::uint32_t>(styles.size() + startEdges.size()));
    return Tag(46, U16(id) + bounds + offset + styles + startEdges + endEdges);
}

QByteArray PlaceMorph(int depth, int characterId, int ratio)
{
    BitWriter writer;
    TranslateMatrix(writer, 0, 0);
    // 0x10 adds the ratio, which is written after the matrix.
    return Tag(26, QByteArray(1, char(0x02 | 0x04 | 0x10)) + U16(depth) + U16(characterId) + writer.Take() + U16(ratio));
}

QByteArray PlaceWithColorTransform(int depth, int characterId, int redMultiply, int alphaMultiply, int redAdd)
{
    BitWriter writer;
    TranslateMatrix(writer, 0, 0);
    // Taking the matrix here byte-aligns it before the colour transform bits start.
    const QByteArray matrix = writer.Take();
    writer.Bits(1, 1);  // add terms
    writer.Bits(1, 1);  // multiply terms
    writer.Bits(10, 4);
    // Multiply terms come first (red, green, blue, alpha), then add terms in the same order. Each
    // is a signed 10-bit field (-512..511), so 256 fits as 1.0.
    for (int value : {redMultiply, 256, 256, alphaMultiply, redAdd, 0, 0, 0})
        writer.Bits(value, 10);
    return Tag(26, QByteArray(1, char(0x02 | 0x04 | 0x08)) + U16(depth) + U16(characterId) + matrix + writer.Take());
}

QByteArray SquareFont(int id, char code)
{
    BitWriter writer;
    // A 1024-unit em square standing on the baseline: y runs from -1024 up to 0.
    RectangleRecords(writer, QRect(0, -1024, 1024, 1024), 1, 0x04);
    const QByteArray glyph = writer.Take();
    // Offset table (one entry) and code table offset, both from the table's start.
    const int glyphAt = 4;
    return Tag(48, U16(id) + QByteArray::fromHex("00" "01" "01") + QByteArray("S") + U16(1) + U16(glyphAt) +
                       U16(glyphAt + static_cast<int>(glyph.size())) + glyph + QByteArray(1, code));
}

QByteArray OneGlyphText(int id, int fontId, int x, int y, int height, const QColor& color)
{
    BitWriter writer;
    // Fixed bounds of 2000 twips, 100 pixels, given directly in twips.
    Rect(writer, QRect(0, 0, 2000, 2000));
    const QByteArray bounds = writer.Take();
    TranslateMatrix(writer, 0, 0);
    const QByteArray matrix = writer.Take();
    // Style flags for font, colour, y and x; RGB (no alpha), then the x and y offsets and the
    // height in twips, then a glyph count of 1.
    QByteArray record = QByteArray(1, char(0x8f)) + U16(fontId) + char(color.red()) + char(color.green()) +
                        char(color.blue()) + U16(x * kTwips) + U16(y * kTwips) + U16(height * kTwips) + char(1);
    writer.Bits(0, 1);                // glyph index
    // Glyph index 0 in 1 bit and the advance in 16 bits, matching the 1 and 16 bit counts written
    // before the record.
    writer.Bits(height * kTwips, 16);  // advance
    record += writer.Take();
    // A zero byte ends the text records.
    return Tag(11, U16(id) + bounds + matrix + char(1) + char(16) + record + QByteArray(1, '\0'));
}

QByteArray DeviceFontText(int id, const QRect& box, int height, const QColor& color, const QByteArray& text)
{
    BitWriter writer;
    Rect(writer, Twips(box));
    // Flags: has text, has colour, has a (here empty) font class with a height.
    const QByteArray flags = QByteArray::fromHex("8480");
    // The zero bytes are the empty font class and the empty variable name; the text that follows
    // ends with a zero byte.
    return Tag(37, U16(id) + writer.Take() + flags + QByteArray(1, '\0') + U16(height * kTwips) + Rgba(color) +
                       QByteArray(1, '\0') + text + QByteArray(1, '\0'));
}

QByteArray LosslessBitmap(int id, bool withAlpha, int width, int height, const std::vector<QRgb>& pixels)
{
    QByteArray raw;
    for (QRgb pixel : pixels)
        raw += QByteArray(1, char(withAlpha ? qAlpha(pixel) : 0)) + char(qRed(pixel)) + char(qGreen(pixel)) + char(qBlue(pixel));
    // compressBound is zlib's worst-case size; compress2 updates `size` to the real length, which
    // resize keeps.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    QByteArray packed(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
              static_cast<uLong>(raw.size()), 9);
    packed.resize(static_cast<qsizetype>(size));
    // 5 is the 32-bit pixel format byte; the tag is 36 with alpha and 20 without.
    return Tag(withAlpha ? 36 : 20, U16(id) + QByteArray(1, char(5)) + U16(width) + U16(height) + packed);
}

QByteArray JpegWithSharedTables(int id, const QByteArray& jpeg)
{
    const QByteArray start = QByteArray::fromHex("ffd8"), end = QByteArray::fromHex("ffd9");
    QByteArray tables, header;
    // Skips the start-of-image marker.
    qsizetype at = 2;
    // Segments up to the start of scan: tables (DQT 0xdb, DHT 0xc4) go to JPEGTables.
    while (at + 4 <= jpeg.size() && static_cast<quint8>(jpeg[at + 1]) != 0xda) {
        // Segment lengths are big-endian and count their own two bytes; the marker adds 2 more.
        // For example, an APP0 of length 16 at offset 2 spans 18 bytes and moves `at` to 20.
        const int length = (static_cast<quint8>(jpeg[at + 2]) << 8) | static_cast<quint8>(jpeg[at + 3]);
        const QByteArray segment = jpeg.mid(at, 2 + length);
        const quint8 marker = static_cast<quint8>(jpeg[at + 1]);
        (marker == 0xdb || marker == 0xc4 ? tables : header) += segment;
        at += 2 + length;
    }
    // JPEGTables (tag 8) gets only the tables, wrapped in start and end markers. DefineBits (tag
    // 6) gets the other header segments and everything from the start of scan onward.
    return Tag(8, start + tables + end) + Tag(6, U16(id) + start + header + jpeg.mid(at));
}

QByteArray JpegWithAlpha(int id, const QByteArray& jpeg, int width, int height, int alpha)
{
    // One alpha byte per pixel, all the same value; width times height bytes.
    const QByteArray plane(width * height, char(alpha));
    uLongf size = compressBound(static_cast<uLong>(plane.size()));
    QByteArray packed(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(plane.constData()),
              static_cast<uLong>(plane.size()), 9);
    packed.resize(static_cast<qsizetype>(size));
    // The 32-bit field is the offset of the alpha data, which is the JPEG's size.
    return Tag(35, U16(id) + U32(static_cast<std::uint32_t>(jpeg.size())) + jpeg + packed);
}

QByteArray RadialGradientSquare(int id, const QRect& pixels, const QColor& inner, const QColor& outer, int spread,
                                bool linearRgb)
{
    BitWriter writer;
    Rect(writer, Twips(pixels));
    QByteArray body = U16(id) + writer.Take() + QByteArray::fromHex("0112");
    // The gradient square spans 32768 twips: scale it to the square's side.
    const std::int64_t fixedScale = std::int64_t(pixels.width()) * kTwips * 65536 / 32768;
    const int scaleBits = SignedBits(fixedScale);
    writer.Bits(1, 1);
    writer.Bits(scaleBits, 5);
    writer.Bits(fixedScale, scaleBits);
    writer.Bits(fixedScale, scaleBits);
    writer.Bits(0, 1);
    // QRect::center() rounds down from right(), which is one short; for 0..2000 twips it gives
    // 999, and the offset makes it 1000.
    const QPoint centre = Twips(pixels).center() + QPoint(1, 1);
    const int moveBits = std::max(SignedBits(centre.x()), SignedBits(centre.y()));
    writer.Bits(moveBits, 5);
    writer.Bits(centre.x(), moveBits);
    writer.Bits(centre.y(), moveBits);
    body += writer.Take();
    // Spread in the top two bits, the interpolation mode in bit 4, and a gradient record count of
    // 2.
    body += QByteArray(1, char((spread << 6) | ((linearRgb ? 1 : 0) << 4) | 2));
    // Ratio 0 holds `inner` and ratio 255 holds `outer`; the last zero byte is the empty line
    // style count.
    body += QByteArray(1, char(0)) + Rgba(inner) + QByteArray(1, char(255)) + Rgba(outer) + QByteArray(1, '\0');
    RectangleRecords(writer, Twips(pixels), 1, 0x04);
    return Tag(32, body + writer.Take());
}

QByteArray BitmapShape(int id, int bitmapId, const QRect& pixels, int scale, bool repeat, bool smooth)
{
    BitWriter writer;
    Rect(writer, Twips(pixels));
    QByteArray body = U16(id) + writer.Take();
    // 0x40 is a repeating, smoothed bitmap fill; 0x01 makes it clipped, and 0x02 turns smoothing
    // off.
    const int type = 0x40 | (repeat ? 0 : 0x01) | (smooth ? 0 : 0x02);
    body += QByteArray::fromHex("01") + char(type) + U16(bitmapId);
    // Matrix: scale (16.16 fixed point) and the rectangle's corner as translation.
    const std::int64_t fixedScale = std::int64_t(scale) * kTwips * 65536;
    const int scaleBits = SignedBits(fixedScale);
    writer.Bits(1, 1);
    writer.Bits(scaleBits, 5);
    writer.Bits(fixedScale, scaleBits);
    writer.Bits(fixedScale, scaleBits);
    writer.Bits(0, 1);
    // Translating to the rectangle's corner starts the bitmap at that corner.
    const int x = pixels.x() * kTwips, y = pixels.y() * kTwips;
    const int moveBits = std::max(SignedBits(x), SignedBits(y));
    writer.Bits(moveBits, 5);
    writer.Bits(x, moveBits);
    writer.Bits(y, moveBits);
    body += writer.Take() + QByteArray(1, '\0');
    RectangleRecords(writer, Twips(pixels), 1, 0x04);
    return Tag(32, body + writer.Take());
}

QByteArray PlaceObject3(int depth, int characterId, int x, int y, const Place3Options& options)
{
    BitWriter writer;
    TranslateMatrix(writer, x * kTwips, y * kTwips);
    const int flags = 0x02 | 0x04;
    // Each option's flag is set only when it is to be written; -1, an empty class name or an empty
    // optional leaves it out.
    const int moreFlags = (options.filterList ? 0x01 : 0) | (options.blendMode >= 0 ? 0x02 : 0) |
                          (options.cacheAsBitmap >= 0 ? 0x04 : 0) | (options.className.isEmpty() ? 0 : 0x08) |
                          (options.visible >= 0 ? 0x20 : 0) | (options.background ? 0x40 : 0);
    QByteArray body = QByteArray(1, char(flags)) + char(moreFlags) + U16(depth);
    // The class name comes between depth and character id, and the remaining fields follow the
    // matrix in flag order; the reader depends on this order.
    if (!options.className.isEmpty())
        body += options.className + QByteArray(1, '\0');
    body += U16(characterId) + writer.Take();
    if (options.filterList)
        body += *options.filterList;
    if (options.blendMode >= 0)
        body += char(options.blendMode);
    if (options.cacheAsBitmap >= 0)
        body += char(options.cacheAsBitmap);
    if (options.visible >= 0)
        body += char(options.visible);
    if (options.background)
        body += Rgba(*options.background);
    return Tag(70, body);
}

namespace {

QByteArray Fixed16(double value)
{
    // Signed 16.16 fixed point, rounded to nearest: 1.5 becomes 98304, and -1 becomes 0xffff0000.
    return U32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(value * 65536))));
}

QByteArray Fixed8(double value)
{
    // Signed 8.8 in 16 bits: strength 1 becomes 256, and -1 becomes 0xff00.
    return U16(static_cast<int>(std::lround(value * 256)) & 0xffff);
}

QByteArray ShadowFlags(const ShadowFilterOptions& o, bool withOnTop)
{
    int flags = (o.inner ? 0x80 : 0) | (o.knockout ? 0x40 : 0) | (o.compositeSource ? 0x20 : 0);
    // Filters with an on-top flag leave four bits for the passes, and the others leave five. Extra
    // high bits are masked off, so 17 passes in four bits becomes 1.
    flags |= withOnTop ? ((o.onTop ? 0x10 : 0) | (o.passes & 0x0f)) : (o.passes & 0x1f);
    return QByteArray(1, char(flags));
}

QByteArray GradientFilter(int id, const ShadowFilterOptions& o)
{
    // The count byte comes from the colours only; the ratios are written as given, one byte each,
    // so both lists need the same length.
    QByteArray body = QByteArray(1, char(id)) + char(o.gradientColors.size());
    for (const QColor& color : o.gradientColors)
        body += Rgba(color);
    for (int ratio : o.gradientRatios)
        body += char(ratio);
    return body + Fixed16(o.blurX) + Fixed16(o.blurY) + Fixed16(o.angle) + Fixed16(o.distance) + Fixed8(o.strength) +
           ShadowFlags(o, true);
}

}  // namespace

QByteArray DropShadowFilter(const ShadowFilterOptions& o)
{
    return QByteArray(1, char(0)) + Rgba(o.color) + Fixed16(o.blurX) + Fixed16(o.blurY) + Fixed16(o.angle) +
           Fixed16(o.distance) + Fixed8(o.strength) + ShadowFlags(o, false);
}

QByteArray GlowFilter(const ShadowFilterOptions& o)
{
    return QByteArray(1, char(2)) + Rgba(o.color) + Fixed16(o.blurX) + Fixed16(o.blurY) + Fixed8(o.strength) +
           ShadowFlags(o, false);
}

QByteArray BevelFilter(const ShadowFilterOptions& o)
{
    return QByteArray(1, char(3)) + Rgba(o.color) + Rgba(o.highlight) + Fixed16(o.blurX) + Fixed16(o.blurY) +
           Fixed16(o.angle) + Fixed16(o.distance) + Fixed8(o.strength) + ShadowFlags(o, true);
}

QByteArray GradientGlowFilter(const ShadowFilterOptions& o)
{
    return GradientFilter(4, o);
}

QByteArray GradientBevelFilter(const ShadowFilterOptions& o)
{
    return GradientFilter(7, o);
}

QByteArray BlurFilter(double blurX, double blurY, int passes)
{
    // Passes fill the top five bits and the low three stay zero, so 1 pass is the byte 8.
    return QByteArray(1, char(1)) + Fixed16(blurX) + Fixed16(blurY) + char((passes & 0x1f) << 3);
}

QByteArray ColorMatrixFilter(const std::array<float, 20>& matrix)
{
    QByteArray body(1, char(6));
    for (float value : matrix)
        body += U32(std::bit_cast<std::uint32_t>(value));
    return body;
}

QByteArray FilterList(const std::vector<QByteArray>& filters, int count)
{
    // An explicit `count` can disagree with the filters actually written.
    QByteArray list(1, char(count >= 0 ? count : static_cast<int>(filters.size())));
    for (const QByteArray& filter : filters)
        list += filter;
    return list;
}

QByteArray Movie(int width, int height, int rate, const QByteArray& tags, int declaredFrames)
{
    BitWriter writer;
    Rect(writer, QRect(0, 0, width * kTwips, height * kTwips));
    // The frame rate is 8.8 fixed point, so a rate of 10 is 0x0a00. The frame count is written as
    // given, not counted from the tags.
    const QByteArray body = writer.Take() + U16(rate << 8) + U16(declaredFrames) + tags + Tag(0, {});
    // Uncompressed signature and version 8. The length covers the whole file, including the eight
    // header bytes.
    return QByteArray("FWS\x08", 4) + U32(static_cast<std::uint32_t>(body.size() + 8)) + body;
}

QByteArray DoAction(const QByteArray& bytecode)
{
    return Action(bytecode);
}

QByteArray DoInitAction(int spriteId, const QByteArray& bytecode)
{
    return Tag(59, U16(spriteId) + bytecode + QByteArray(1, '\0'));
}

namespace {

QByteArray PlaceNamedBody(int flags, int depth, int characterId, const QByteArray& name, int x, int y)
{
    BitWriter writer;
    TranslateMatrix(writer, x * kTwips, y * kTwips);
    // The instance name, zero-terminated, follows the matrix; clip actions, when flagged, must
    // come right after it.
    return QByteArray(1, char(flags)) + U16(depth) + U16(characterId) + writer.Take() + name + QByteArray(1, '\0');
}

QByteArray ButtonRecords(const std::vector<ButtonPart>& parts, bool withColorTransform)
{
    QByteArray records;
    for (const ButtonPart& part : parts) {
        BitWriter writer;
        TranslateMatrix(writer, 0, 0);
        records += QByteArray(1, char(part.states)) + U16(part.characterId) + U16(part.depth) + writer.Take();
        if (withColorTransform) {
            BitWriter identity;
            // With no terms, the 4-bit count of 1 leaves 6 bits, padded to one byte, which is an
            // identity transform.
            identity.Bits(0, 2);  // no add or multiply terms
            identity.Bits(1, 4);
            records += identity.Take();
        }
    }
    // A zero byte ends the button records.
    return records + QByteArray(1, '\0');
}

}  // namespace

QByteArray PlaceNamed(int depth, int characterId, const QByteArray& name, int x, int y)
{
    return Tag(26, PlaceNamedBody(0x02 | 0x04 | 0x20, depth, characterId, name, x, y));
}

QByteArray PlaceWithClipEvent(int depth, int characterId, const QByteArray& name, std::uint32_t events,
                              const QByteArray& bytecode)
{
    const QByteArray code = bytecode + QByteArray(1, '\0');
    // A zero reserved word and the all-events mask come first, then one record (its event mask,
    // its byte size, then the code). A zero 32-bit mask ends the list.
    const QByteArray actions = U16(0) + U32(events) + U32(events) + U32(static_cast<std::uint32_t>(code.size())) + code + U32(0);
    return Tag(26, PlaceNamedBody(0x02 | 0x04 | 0x20 | 0x80, depth, characterId, name, 0, 0) + actions);
}

QByteArray Button2(int id, const std::vector<ButtonPart>& parts, const std::vector<ButtonScript>& scripts)
{
    const QByteArray records = ButtonRecords(parts, true);
    QByteArray actions;
    for (size_t i = 0; i < scripts.size(); ++i) {
        const QByteArray code = scripts[i].bytecode + QByteArray(1, '\0');
        // Each record's size counts its own two 16-bit fields plus the code; the last record has
        // size 0.
        const int size = i + 1 == scripts.size() ? 0 : static_cast<int>(code.size()) + 4;
        actions += U16(size) + U16(scripts[i].conditions) + code;
    }
    // The offset counts from the offset field itself, so 20 bytes of records give 22; it is 0 when
    // there are no actions.
    const int actionOffset = scripts.empty() ? 0 : 2 + static_cast<int>(records.size());
    // The zero byte before the offset is the track-as-menu flag.
    return Tag(34, U16(id) + QByteArray(1, '\0') + U16(actionOffset) + records + actions);
}

QByteArray Button1(int id, const std::vector<ButtonPart>& parts, const QByteArray& bytecode)
{
    return Tag(7, U16(id) + ButtonRecords(parts, false) + bytecode + QByteArray(1, '\0'));
}

QByteArray ButtonSounds(int buttonId, const std::array<int, 4>& sounds)
{
    QByteArray body = U16(buttonId);
    for (int sound : sounds) {
        body += U16(sound);
        // An id of 0 means no sound for that transition and carries no sound info.
        if (sound != 0)
            body += QByteArray(1, '\0');  // sound info without options
    }
    return Tag(17, body);
}

QByteArray ButtonColorTransform(int buttonId, int redAdd, int greenAdd, int blueAdd)
{
    BitWriter writer;
    writer.Bits(1, 1);  // add terms
    writer.Bits(1, 1);  // multiply terms
    // This is a colour transform without alpha: three multipliers, then three add terms, each 10
    // bits. With blueAdd 255, red (255, 0, 0) becomes (0, 0, 255).
    writer.Bits(10, 4);
    for (int multiply : {0, 256, 256})
        writer.Bits(multiply, 10);
    for (int add : {redAdd, greenAdd, blueAdd})
        writer.Bits(add, 10);
    return Tag(23, U16(buttonId) + writer.Take());
}

QByteArray ExportAsset(int id, const QByteArray& name)
{
    // Exports one asset: the count 1, then the id and the zero-terminated name.
    return Tag(56, U16(1) + U16(id) + name + QByteArray(1, '\0'));
}

}  // namespace swfbuilder
