// Fast blend loops for the common cases, used by the rasteriser (not part of the public API).
// Fast-path sources are premultiplied with 16 bits a channel: colour c·a/2 and alpha a·255/2 (so one 8-bit level
// is 127.5 units, full alpha is PM_ONE), which keeps filtering from rounding to 8 bits before the blend.
// Destinations are straight RGBA8. The normal blend (src alpha / inverse src alpha for colour and alpha) is
//   colour = P + d·(1 − A),   alpha = A·A + da·(1 − A),  rounded to nearest 8-bit level,
// which is the straight-alpha GPU equation with the source colour term s·A taken from the premultiplied texel.
#pragma once

#include <cstdint>

namespace engine::gfx {

inline constexpr uint16_t PM_ONE = 32513;  // round(255 · 127.5)

// Premultiplied 16-bit value of a straight 8-bit pixel.
inline void premultiply16(const uint8_t* s, uint16_t* d) {
  const uint32_t a = s[3];
  d[0] = uint16_t((s[0] * a + 1) >> 1);
  d[1] = uint16_t((s[1] * a + 1) >> 1);
  d[2] = uint16_t((s[2] * a + 1) >> 1);
  d[3] = uint16_t((a * 255 + 1) >> 1);
}

// dst = normal-blend(src) for n pixels. Fully transparent sources are skipped and opaque ones written
// straight through, two at a time.
void over_premul_span(const uint16_t* src, uint8_t* dst, int n);
// The same from straight 8-bit pixels (texel-aligned draws read the image itself).
void over_straight_span(const uint8_t* src, uint8_t* dst, int n);
// The same with one premultiplied colour for every pixel.
void over_const_span(const uint16_t src[4], uint8_t* dst, int n);
// dst = the straight value of opaque premultiplied src (alpha must be PM_ONE).
void copy_opaque_span(const uint16_t* src, uint8_t* dst, int n);
// dst = src for n pixels (4 bytes each).
void copy_span(const uint8_t* src, uint8_t* dst, int n);
// dst = c for n pixels.
void fill_span(const uint8_t c[4], uint8_t* dst, int n);

// round(x / 255) for 0 <= x <= 2·255·255, exact.
inline uint32_t div255(uint32_t x) { return (2 * x + 255) / 510; }

}  // namespace engine::gfx
