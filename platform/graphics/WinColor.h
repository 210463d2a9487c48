#pragma once
// Colours as packages store them: 32-bit values 0x00BBGGRR with red in the low byte;
// a value with the top bit set names a system colour by its index in the low byte.

#include <QColor>
#include <cstdint>

QColor ColorToQColor(std::int32_t color);

// The stored value of a plain (non-system) colour.
std::int32_t QColorToColor(const QColor& color);
