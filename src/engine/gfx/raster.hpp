// Rasterising: which pixels a primitive covers and what each covered pixel receives.
// Owns: coverage of parallelograms (images, rectangles, lines), triangles and discs/rings by the pixel-centre
// rule, span setup (texture coordinates and colour along a row), and the choice of the fast or generic path.
// Not here: the blend equation (blend.hpp), sampling (sampler.hpp), images and targets (renderer.hpp).
// Every coordinate here is in target pixels; the renderer applies the world view before calling in.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "engine/gfx/blend.hpp"
#include "engine/gfx/pixmap.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/gfx/sampler.hpp"
#include "engine/gfx/shader.hpp"

namespace engine::gfx {

// What covered pixels receive: a texture (or flat colour) times a colour, through an optional shader, then
// the blend state.
struct paint {
  const pixmap* tex = nullptr;        // straight texture; null: flat colour
  // Its premultiplied copy, made on first use: a target that changes every frame and is only ever copied
  // texel for texel, or an image that is only saved or read back, never pays for one.
  struct premul_source {
    const pixmap* px = nullptr;
    premul_tex* cache = nullptr;
    uint64_t* cache_version = nullptr;  // null: cache is always current
    uint64_t version = 0;
    bool fixed = false;  // the pixels never change (an image): the copy, once made, holds for good
    // The copy with its texels, for sampling.
    const premul_tex& get() const {
      if (cache_version && (*cache_version != version || (!cache->texels && cache->w > 0))) {
        try {
          *cache = make_premul(*px, fixed);
        } catch (const std::bad_alloc&) {
          *cache = {};  // no room for the copy: drawn by the exact sampler, as a texture too large for one
        }
        *cache_version = version;
      }
      return *cache;
    }
    // The copy with its texels is made and up to date (no call to get() would make it now).
    bool current() const {
      return cache && (!cache_version || (*cache_version == version && (cache->texels || cache->w == 0)));
    }
    // Only the row bounds (and sizes, opacity): what trimming a texel-for-texel draw needs. Whatever is
    // current serves, texels or not; made without texels otherwise.
    const premul_tex& rows() const {
      if (cache_version && *cache_version != version) {
        try {
          *cache = make_row_bounds(*px);
        } catch (const std::bad_alloc&) {
          *cache = {};
        }
        *cache_version = version;
      }
      return *cache;
    }
  } ptex;
  bool bilinear = true;
  float4 colour{1, 1, 1, 1};          // tint × opacity, straight, 0..1
  blend_state blend;
  const pixel_program* program = nullptr;  // shader, or null
  const shader_inputs* inputs = nullptr;
  // The texture repeats from the target's origin, unfiltered: pixel (x, y) shows texel (x mod w, y mod h)
  // whatever the shape's own texture coordinates (a pattern laid under a shape).
  bool tiled = false;
};

// A triangle corner in target pixels with texture coordinates in texels and its colour.
struct raster_vertex {
  double x, y, u, v;
  float4 colour;
};

class rasteriser {
 public:
  // Target pixels covered by the parallelogram that `m` (texture texels -> target pixels) makes of the texel
  // rectangle [u0, u1) × [v0, v1). A flat paint treats the rectangle as the shape itself.
  void quad(pixmap& dst, const affine& m, double u0, double v0, double u1, double v1, const paint& p);
  void triangle(pixmap& dst, const raster_vertex& a, const raster_vertex& b, const raster_vertex& c,
                const paint& p);
  // The ring of points whose distance to the centre lies in [r_inner, r_outer), in the units `m` maps to
  // target pixels (so a circle under a non-uniform view is an ellipse). r_inner <= 0: a filled disc.
  void ring(pixmap& dst, const affine& m, double cx, double cy, double r_outer, double r_inner, const paint& p);

 private:
  // One covered run [x0, x1] of row y; (u, v) at the centre of x0 and their steps, colour likewise.
  struct span {
    int y, x0, x1;
    double u, v, dudx, dvdx;
    float4 c, dcdx;
    bool flat_colour;  // dcdx is zero
  };
  void shade(pixmap& dst, const span& s, const paint& p);
  void shade_span(pixmap& dst, const span& s, const paint& p);
  void shade_tiled(pixmap& dst, const span& s, const paint& p);
  bool shade_aligned(uint8_t* d, const span& s, const paint& p, int n);
  void shade_generic(pixmap& dst, const span& s, const paint& p);

  std::vector<uint8_t> buf_;
  std::vector<uint16_t> buf16_;
  std::vector<float4> fbuf_;
  row_cache row_cache_;
  premul_tex span_tex_;  // one span's texels premultiplied, for texel-aligned faded spans (see shade)
  bool rows_magnified_ = false;  // the quad being drawn steps v by less than a texel per row
  int sub_first_ = 0, sub_count_ = -1;  // part of the run the row sampler draws (-1: all)
  span_tint tint_;
  float4 tint_of_{1, 1, 1, 1};  // the colour tint_ was made from
};

}  // namespace engine::gfx
