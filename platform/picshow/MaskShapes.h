#pragma once
// Geometry shared by the mask effects of the style table.

#include "platform/picshow/TransitionStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace picshow::shapes {

inline constexpr float kPi = 3.14159265358979f;

inline float Frac(float a)
{
    return a - std::floor(a);
}

// A fixed pseudo-random value in [0, 1) for a cell and a seed: the same cell always gets
// the same value, so random orders never change between runs.
inline float Hash01(uint32_t a, uint32_t b, uint32_t seed)
{
    uint32_t h = a * 0x8da6b343u ^ b * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

// atan2 to within about 1e-5 radians, several times faster than std::atan2: masks are
// built from it at every pixel of a full-screen frame before each transition.
inline float FastAtan2(float y, float x)
{
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    const float big = std::max(ax, ay);
    if (big == 0.0f)
        return 0.0f;
    const float z = std::min(ax, ay) / big;
    const float z2 = z * z;
    float a = z * (0.99997726f +
                   z2 * (-0.33262347f + z2 * (0.19354346f + z2 * (-0.11643287f + z2 * (0.05265332f + z2 * -0.01172120f)))));
    if (ay > ax)
        a = kPi / 2 - a;
    if (x < 0.0f)
        a = kPi - a;
    return y < 0.0f ? -a : a;
}

// Distance in pixels from the point (cx, cy), given as fractions of the frame, divided by
// the distance from there to the farthest corner: 1 at that corner.
inline float Radius(const MaskPoint& p, float cx, float cy)
{
    const float px = cx * p.width;
    const float py = cy * p.height;
    const float farX = std::max(px, p.width - px);
    const float farY = std::max(py, p.height - py);
    const float dx = p.x - px;
    const float dy = p.y - py;
    return std::sqrt((dx * dx + dy * dy) / (farX * farX + farY * farY));
}

// The frame-shaped ellipse around the centre: 1 at the corners.
inline float EllipseRadius(const MaskPoint& p)
{
    const float du = p.u - 0.5f;
    const float dv = p.v - 0.5f;
    return std::sqrt(2 * (du * du + dv * dv));
}

// The turn (0 to 1) around the frame's centre, starting at the clock position
// start (0 twelve o'clock, 0.25 three o'clock) and going clockwise or counter-clockwise.
inline float ClockTurn(const MaskPoint& p, float start, bool clockwise)
{
    const float turn = FastAtan2(p.x - p.width / 2, p.height / 2 - p.y) / (2 * kPi);
    return Frac(clockwise ? turn - start : start - turn);
}

// Angle (0 to 1 for half a turn) of a point seen from a pivot on an edge: 0 along the
// start direction, one half along the inward direction, 1 opposite the start.
inline float Sweep(float alongStart, float inward)
{
    return FastAtan2(std::max(inward, 0.0f), alongStart) / kPi;
}

// Cell of a grid with the given number of columns and rows.
inline int Column(const MaskPoint& p, int columns)
{
    return std::min(static_cast<int>(p.u * columns), columns - 1);
}
inline int Row(const MaskPoint& p, int rows)
{
    return std::min(static_cast<int>(p.v * rows), rows - 1);
}

// Position of a cell on a path that walks the grid's edges clockwise from the top-left
// corner, ring by ring, to the centre.
inline int SpiralOrder(int column, int row, int columns, int rows)
{
    const int ring = std::min({column, row, columns - 1 - column, rows - 1 - row});
    const int before = columns * rows - (columns - 2 * ring) * (rows - 2 * ring);
    const int c = column - ring;
    const int r = row - ring;
    const int w = columns - 2 * ring;
    const int h = rows - 2 * ring;
    if (r == 0)
        return before + c;
    if (c == w - 1)
        return before + w - 1 + r;
    if (r == h - 1)
        return before + w - 1 + h - 1 + (w - 1 - c);
    return before + 2 * (w - 1) + h - 1 + (h - 1 - r);
}

// Position of a cell on a path that runs along the rows, turning at each end.
inline int SnakeOrder(int column, int row, int columns)
{
    return row * columns + (row % 2 == 0 ? column : columns - 1 - column);
}

// Threshold of the square checkerboards: the squares of one colour wipe ahead of the others.
inline float Checker(const MaskPoint& p, int columns, bool across)
{
    const float size = p.width / columns;
    const int column = static_cast<int>(p.x / size);
    const int row = static_cast<int>(p.y / size);
    const float local = Frac((across ? p.x : p.y) / size);
    return (local + 0.5f * ((column + row) & 1)) / 1.5f;
}

// Random order of square blocks whose side is width / perWidth pixels (at least one).
inline float RandomBlocks(const MaskPoint& p, float perWidth, uint32_t seed)
{
    const float side = std::max(1.0f, std::floor(p.width / perWidth));
    return Hash01(static_cast<uint32_t>(p.x / side), static_cast<uint32_t>(p.y / side), seed);
}

// Falling drops: each of the columns starts at a random time and wipes along its length.
inline float Rain(float across, float along, int columns, uint32_t seed)
{
    const int column = std::min(static_cast<int>(across * columns), columns - 1);
    return 0.5f * Hash01(static_cast<uint32_t>(column), 0, seed) + 0.5f * along;
}

}  // namespace picshow::shapes
