#pragma once
// The row operations every transition frame is made of. Pixels are 32-bit 0xffRRGGBB words;
// each kernel works on one run of n pixels and is written so the compiler can vectorise it.

#include <cstdint>

namespace picshow {

// dst[i] := from[i] where threshold[i] >= level, to[i] where threshold[i] < level.
void SelectRow(uint32_t* dst, const uint32_t* from, const uint32_t* to,
               const uint16_t* threshold, uint16_t level, int n);

// dst[i] := from[i] blended towards to[i] by alpha/256 (alpha 0 to 256).
void BlendRow(uint32_t* dst, const uint32_t* from, const uint32_t* to, int alpha, int n);

// dst[i] := src[i] blended towards the constant colour by alpha/256.
void BlendRowToColour(uint32_t* dst, const uint32_t* src, uint32_t colour, int alpha, int n);

// dst[i] := from[i] blended towards to[i] by a per-pixel weight taken from the threshold:
// clamp((level - threshold[i]) * scale, 0, 1). Used for feathered edges.
void FeatherRow(uint32_t* dst, const uint32_t* from, const uint32_t* to,
                const uint16_t* threshold, float level, float scale, int n);

// dst[i] := src[xmap[i]]: one row of a nearest-neighbour scaling.
void GatherRow(uint32_t* dst, const uint32_t* src, const int* xmap, int n);

}  // namespace picshow
