/*
 * Converts between stored 0x00BBGGRR colour values, or system colour indexes, and QColor.
 */
#include "platform/graphics/WinColor.h"

#include <array>

namespace {

// The classic desktop scheme's system colours, by index (scroll bar, background,
// active caption, ..., window text = 8, ...). Unknown indexes give black.
constexpr std::array<std::uint32_t, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x0078D7, 0xF0F0F0};  // 0xRRGGBB

}  // namespace

QColor ColorToQColor(std::int32_t color)
{
    const std::uint32_t value = std::uint32_t(color);
    // A system colour's low byte indexes the table. For example, 0x80000008 gives entry 8, and
    // indexes 31 to 255 give black. QColor ignores the table's zero alpha byte.
    if (value & 0x80000000u) {
        const std::uint32_t index = value & 0xFF;
        return index < kSystemColors.size() ? QColor(QRgb(kSystemColors[index])) : QColor(Qt::black);
    }
    // Red comes from the low byte, so 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF. Bits 24
    // to 30 are ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

std::int32_t QColorToColor(const QColor& color)
{
    // The alpha is dropped and the top bit stays clear, so the result is never read back as a
    // system colour.
    return std::int32_t(std::uint32_t(color.red()) | (std::uint32_t(color.green()) << 8) |
                        (std::uint32_t(color.blue()) << 16));
}
