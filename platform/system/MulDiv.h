#pragma once
#include <cstdint>

// a * b / c with a 64-bit intermediate product, rounded to the nearest integer with halves
// away from zero. Returns -1 when c is 0 or the result does not fit in 32 bits: the
// classic Windows contract that layout arithmetic ported from there relies on.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);
