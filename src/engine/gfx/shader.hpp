// Shaders: named pixel programs written in C++ that replace the default "texel × vertex colour" of a draw.
// Owns: the program signature, the per-pixel inputs, and the access a program has to its uniforms and samplers.
// Not here: the game's shaders themselves (the game's modules register theirs with renderer::shader_register).
// A program runs once per covered pixel, before blending; it returns a straight-alpha colour in 0..1.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine::gfx {

struct float4 {
  float r = 0, g = 0, b = 0, a = 0;
};

// What a program sees of one covered pixel.
struct fragment {
  float x = 0, y = 0;  // pixel centre in the current target's pixels
  float u = 0, v = 0;  // texture coordinate of the draw's own texture, 0..1 (shapes: 0)
  float4 colour;       // vertex colour: tint and opacity of the draw, 0..1, straight
  float4 texel;        // the draw's own texture sampled at (u, v), straight (shapes: opaque white)
};

// Uniforms and samplers of the running program, by name (what was set with shader_set_uniform / _sampler).
class shader_inputs {
 public:
  virtual ~shader_inputs() = default;
  // Component i (0..3) of the uniform `name`; 0 when it was never set.
  virtual float uniform(std::string_view name, int i = 0) const = 0;
  // The sampler `name` at texture coordinates (u, v), 0..1 over the bound image, filtered like the draw
  // (bilinear on premultiplied texels, clamped at the edges). Unbound: transparent black.
  virtual float4 sample(std::string_view name, float u, float v) const = 0;
  // The draw's own texture at (u, v) (for blurs and outlines that look at neighbours).
  virtual float4 sample_base(float u, float v) const = 0;
  // Size in texels of the draw's own texture (1 × 1 for shapes), for one-texel steps.
  virtual int base_w() const = 0;
  virtual int base_h() const = 0;
};

using pixel_program = std::function<float4(const fragment&, const shader_inputs&)>;

}  // namespace engine::gfx
