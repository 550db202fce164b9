// Fast blend loops for the common cases, used by the rasteriser (not part of the public API).
// Sources here are premultiplied RGBA8 (colour already multiplied by alpha), destinations straight RGBA8.
// The normal blend (src alpha / inverse src alpha for colour and alpha) is then
//   colour = (P·255 + d·(255 − A)) / 255,   alpha = (A·A + da·(255 − A)) / 255,  rounded to nearest,
// which is the straight-alpha GPU equation with the source colour term s·A taken from the premultiplied texel.
#pragma once

#include <cstdint>

namespace engine::gfx {

// dst = normal-blend(src) for n pixels; src premultiplied. Fully transparent sources are skipped and fully
// opaque ones copied, four at a time.
void over_premul_span(const uint8_t* src, uint8_t* dst, int n);
// The same with one premultiplied colour for every pixel.
void over_const_span(const uint8_t src[4], uint8_t* dst, int n);
// dst = src for n pixels (4 bytes each).
void copy_span(const uint8_t* src, uint8_t* dst, int n);
// dst = c for n pixels.
void fill_span(const uint8_t c[4], uint8_t* dst, int n);

// round(x / 255) for 0 <= x <= 2·255·255, exact.
inline uint32_t div255(uint32_t x) { return (2 * x + 255) / 510; }

}  // namespace engine::gfx
