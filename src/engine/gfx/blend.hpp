// The blend stage: how a drawn (source) pixel combines with the target (destination) pixel.
// Owns: blend factors, the blend state, the colour write mask, and the 8-bit blend of spans of pixels.
// Not here: where the source pixels come from (raster.cpp, sampler.hpp).
// Colours are straight (not premultiplied) RGBA8, as the game's blend factors assume. Every factor pair gives
// the GPU equation  out = clamp(src × Fsrc + dst × Fdst)  per channel, computed on 8-bit values and rounded to
// the nearest value, with separate factors for colour (r, g, b) and for alpha.
#pragma once

#include <cstdint>

#include "engine/gfx/pixmap.hpp"

namespace engine::gfx {

enum class blend_factor : uint8_t {
  zero,
  one,
  src_colour,
  inv_src_colour,
  src_alpha,
  inv_src_alpha,
  dest_alpha,
  inv_dest_alpha,
  dest_colour,
  inv_dest_colour,
  src_alpha_saturate,  // colour: min(src alpha, 1 - dest alpha); alpha: one
};
inline constexpr int BLEND_FACTOR_COUNT = 11;

struct blend_mode {
  blend_factor src_colour = blend_factor::src_alpha;
  blend_factor dst_colour = blend_factor::inv_src_alpha;
  blend_factor src_alpha = blend_factor::src_alpha;
  blend_factor dst_alpha = blend_factor::inv_src_alpha;
  friend bool operator==(const blend_mode&, const blend_mode&) = default;

  // The same pair for colour and alpha.
  static constexpr blend_mode pair(blend_factor src, blend_factor dst) { return {src, dst, src, dst}; }
  // Ordinary drawing of straight-alpha images (also the rig's "normal" slots).
  static constexpr blend_mode normal() { return pair(blend_factor::src_alpha, blend_factor::inv_src_alpha); }
  // The rig's slot blend modes.
  static constexpr blend_mode additive() { return pair(blend_factor::src_alpha, blend_factor::one); }
  static constexpr blend_mode multiply() { return pair(blend_factor::dest_colour, blend_factor::inv_src_alpha); }
  static constexpr blend_mode screen() { return pair(blend_factor::one, blend_factor::inv_src_colour); }
};

// Channels that a draw may change; a channel switched off keeps the target's value.
struct colour_mask {
  bool r = true, g = true, b = true, a = true;
  friend bool operator==(const colour_mask&, const colour_mask&) = default;
};

struct blend_state {
  bool enabled = true;  // off: the source pixel replaces the target pixel (the mask still applies)
  blend_mode mode = blend_mode::normal();
  colour_mask mask;
};

// Blends n source pixels (straight RGBA8, 4 bytes each) onto n target pixels in place.
void blend_span(const blend_state& s, const uint8_t* src, uint8_t* dst, int n);
// The same from float sources (straight, 0..1, clamped here), rounded once at the end: the generic path's
// form, so a filtered or shaded source is not rounded to 8 bits before it is multiplied by a factor.
struct float4;
void blend_span_float(const blend_state& s, const float4* src, uint8_t* dst, int n);
// The same for n pixels of one colour (a flat shape under a blend with no loop of its own, the eraser's), the
// same bytes with the source's part worked out once. False where a factor reads the target (nothing is drawn).
bool blend_flat_span_float(const blend_state& s, float4 colour, uint8_t* dst, int n);
// One pixel, the plain way (the reference the span paths are checked against uses the same equation in float).
rgba8 blend_pixel(const blend_state& s, rgba8 src, rgba8 dst);

}  // namespace engine::gfx
