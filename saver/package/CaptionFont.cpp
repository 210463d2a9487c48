/*
 * Converts a stored caption font into Qt's font and colour types.
 */
#include "saver/package/CaptionFont.h"

#include "common/Ansi1252.h"
#include "platform/graphics/WinColor.h"

#include <algorithm>
#include <cstdlib>

QFont TCaptionFont::ToQFont() const
{
    QFont font(AnsiToText(Name));
    // A negative size counts as its magnitude; absurd sizes are capped.
    const std::int64_t points = std::min<std::int64_t>(std::abs(std::int64_t(Size)), 1000);
    // A size of zero keeps QFont's default size. Widening to 64 bits lets the lowest int32 pass
    // through abs: -2147483648 becomes 1000.
    if (points > 0)
        font.setPointSize(int(points));
    font.setBold(Style & Bold);
    font.setItalic(Style & Italic);
    font.setUnderline(Style & Underline);
    font.setStrikeOut(Style & StrikeOut);
    return font;
}

QColor TCaptionFont::ToQColor() const
{
    return ColorToQColor(Color);
}
