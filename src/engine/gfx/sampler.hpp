// Texture sampling: the premultiplied, edge-padded copy the fast paths read, and the exact sampler.
// Owns: premultiplying, bilinear and nearest filtering, fixed-point stepping along a span.
// Not here: which pixels are covered (raster.hpp) and blending (blend.hpp).
// Texture coordinates here are in texels: texel k covers [k, k+1), its centre is k + 0.5. Sampling clamps at
// the edges. Bilinear weights use 8 fractional bits, as GPUs do, in the fast and the exact sampler alike.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/gfx/pixmap.hpp"
#include "engine/gfx/shader.hpp"

namespace engine::gfx {

// Premultiplied texels, 16 bits a channel (see blend_kernels.hpp for the units), with a one-texel border copied
// from the edges, so a bilinear footprint never needs clamping inside the loop.
struct premul_tex {
  int w = 0, h = 0;
  int stride = 0;  // texels per padded row (w + 2)
  bool opaque = false;  // every texel has alpha 255
  // px holds the premultiplied texels; false: only the row bounds below were made (make_row_bounds), for
  // draws that copy texels as they are and need no filtering.
  bool texels = false;
  std::vector<uint16_t> px;
  // Per row, the first and last texel with alpha > 0 (first > last: the row is empty). Normal-blend draws skip
  // pixels whose samples can only reach transparent texels, which leave the target as it was.
  std::vector<int32_t> vis_lo, vis_hi;
  // The same widened for rows that cross the texture at an angle: reach_lo[r] is the lowest vis_lo and
  // reach_hi[r] the highest vis_hi over rows r − REACH .. r + REACH + 2 (clamped). Every texel a bilinear (or
  // nearest) sample at (u, v) can read lies within rows floor(v − 0.5) .. + 2 and columns floor(u − 0.5) .. + 2,
  // so one look-up at (u, v) decides for every sample within REACH texels of it at once.
  static constexpr int REACH = 8;
  std::vector<int32_t> reach_lo, reach_hi;
  // With the texels, where the texture has holes or flat colour: per block of SKIP_BLOCK × SKIP_BLOCK texels
  // (rows of skip_cols blocks), 1 when it and the eight blocks around it hold no texel with alpha above 0, and
  // 2 + k when their texels are all of one colour, that of the texel k texels on from texel (0, 0) (the same k
  // for every block of that colour); 0 otherwise. A bilinear sample whose texel lies in such a block reads only
  // clear texels, or only that colour: a group of samples blended onto a target that all lie in clear blocks
  // leaves it as it was, and one whose samples all lie in blocks of one colour is that colour, neither worked
  // out texel by texel. Empty when no block qualifies.
  static constexpr int SKIP_BLOCK = 8;
  int skip_cols = 0, skip_rows = 0;
  std::vector<int32_t> skip;
  // Texel (x, y) for x in -1..w, y in -1..h.
  const uint16_t* texel(int x, int y) const { return px.data() + (size_t(y + 1) * stride + size_t(x + 1)) * 4; }
};

// The fast samplers work in 16.16 fixed point and 16-bit texel indices: textures larger than this on either
// side (long frame strips) get no premultiplied copy and are drawn by the exact path.
inline constexpr int FAST_MAX_SIDE = 16384;
// With skip_blocks, also the blocks a blended draw may leave out (premul_tex::skip): worth their pass for a
// picture, whose copy is made once and drawn from many times; a target's copy, made again after every change,
// goes without.
premul_tex make_premul(const pixmap& src, bool skip_blocks = true);
// The same without the texels (px empty, texels false): sizes, opacity and the row bounds only, an eighth of a
// byte a texel instead of eight.
premul_tex make_row_bounds(const pixmap& src);

// A one-row texture of n straight texels (a span of a row of some texture), premultiplied as make_premul does,
// for sampling at its texel centres only: the border columns are made, the border rows hold no texels of it.
// opaque false, no row bounds. `t` keeps its buffer from call to call.
void make_premul_span(const uint8_t* src, int n, premul_tex& t);

// Multiplier of a draw's colour (tint × opacity) in 1/65536 steps per channel, for the fast samplers.
struct span_tint {
  uint16_t m[4] = {65535, 65535, 65535, 65535};
  bool identity = true;
};
span_tint make_tint(float r, float g, float b, float a);

// Fills n premultiplied 16-bit pixels sampled along u = u0 + i·dudx, v = v0 + i·dvdx (texel units, at pixel centres).
// With `dst` set, samples are blended (normal blend) onto the straight target pixels there instead of being
// written to `out`.
void sample_bilinear(const premul_tex& t, double u0, double v0, double dudx, double dvdx, int n,
                     const span_tint& tint, uint16_t* out, uint8_t* dst = nullptr);
void sample_nearest(const premul_tex& t, double u0, double v0, double dudx, double dvdx, int n,
                    const span_tint& tint, uint16_t* out);
// Bilinear along a row of constant v (axis-aligned scaling): filters vertically once per source texel, then
// horizontally per pixel; with rows_magnified (consecutive calls step v by less than a texel) it filters each
// source row across once and blends two per call instead; then only pixels [first, first + count) of the run
// are drawn (count −1: all), so that rows trimmed to what is visible still share the filtered rows. `cache` is
// reused between calls.
// Column offsets and weights of a row, kept while consecutive rows start at the same place (a stretch).
struct row_cache {
  const premul_tex* tex = nullptr;
  double u0 = 0, dudx = 0;
  int n = -1, c0 = 0, c1 = 0;
  std::vector<int32_t> off;  // texel index − c0, per pixel
  std::vector<uint32_t> w;   // (256 − fx) | fx << 16, per pixel
  std::vector<uint16_t> scratch;
  // Rows filtered across (for magnified rows): the source row each holds, or INT32_MIN.
  std::vector<uint16_t> h[2];
  int32_t h_row[2] = {INT32_MIN, INT32_MIN};
};
void sample_bilinear_row(const premul_tex& t, double u0, double v, double dudx, int n, const span_tint& tint,
                         uint16_t* out, row_cache& cache, uint8_t* dst = nullptr, bool rows_magnified = false,
                         int first = 0, int count = -1);

// A texel-aligned, unscaled, faded span (a cross-fade of whole frames, a picture fading in): n straight texels
// at src, premultiplied, tinted (`tint`, its alpha below one) and blended (normal) onto the straight target pixels
// at dst, only pixels [first, first + count) of it (count −1: all). Byte for byte what sample_bilinear_row draws
// from make_premul_span(src, n) at texel centres, without the 16-bit row in between. False where the machine
// has no such kernel (no AVX2, or CZ_GFX_NO_AVX2=1): nothing is drawn, the caller takes that route.
bool blend_faded_span(const uint8_t* src, int n, const span_tint& tint, uint8_t* dst, int first = 0, int count = -1);

// The exact sampler on straight texels: bilinear on premultiplied values in double, back to straight.
float4 sample_exact(const pixmap& t, double u, double v, bool bilinear);
// The same bilinear samples of one image taken at many points (a blur pass): its texels premultiplied once,
// so a sample is four weighted sums; bit for bit what sample_exact(t, u, v, true) gives. The image must outlive
// it and stay as it is.
class exact_sampler {
 public:
  explicit exact_sampler(const pixmap& t);
  float4 bilinear(double u, double v) const;
  // The sample at a subtexel position already worked out (subtexel() of the coordinates clamped to
  // [-1, size + 1], as bilinear() does): texel ix, iy and the 8-bit weights fx, fy of the next ones. Taps at
  // a few positions reused over a whole image resolve each position once.
  float4 at(int ix, int fx, int iy, int fy) const;

 private:
  const double* texel(int x, int y) const;  // premultiplied, x and y within the image

  const pixmap& t_;
  std::vector<double> premul_;  // 4 a texel, as sample_exact computes them
};

// floor(x) without a library call (the build targets plain x86-64, where std::floor is one), for the per-row
// set-up of spans. Exact (but for the sign of a zero): beyond 2^52 every double is an integer already, and NaN
// and infinities come back as they are.
inline double floor_fast(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return x;
  const double t = double(int64_t(x));  // truncated toward zero
  return t > x ? t - 1 : t;
}

// The 8-bit subtexel position of a coordinate in texels: the texel left of (or at) the sample point and the
// weight 0..256 of the next one, as the fast samplers quantise it.
inline void subtexel(double c, int& i, int& f) {
  const long long k = (long long)floor_fast(c * 256.0 - 128.0 + 0.5);
  i = int(k >> 8);
  f = int(k & 255);
}

}  // namespace engine::gfx
