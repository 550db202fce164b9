// Texture sampling for the rasteriser: premultiplied padded copies, tints, nearest spans and the exact
// double-precision sampler used by the generic path. The bilinear spans have a file for each variant:
// sampler_portable.cpp (plain loops), sampler_sse2.cpp and sampler_avx2.cpp (chosen at run time).
#include "engine/gfx/sampler.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/gfx/blend_kernels.hpp"
#include "engine/gfx/sampler_kernels.hpp"

namespace engine::gfx {

premul_tex make_row_bounds(const pixmap& src) {
  premul_tex t;
  if (src.empty() || src.w > FAST_MAX_SIDE || src.h > FAST_MAX_SIDE) return t;
  t.w = src.w;
  t.h = src.h;
  t.stride = src.w + 2;
  unsigned alpha_and = 255;
  t.vis_lo.assign(size_t(src.h), src.w);
  t.vis_hi.assign(size_t(src.h), -1);
  for (int y = 0; y < src.h; ++y) {
    const uint8_t* r = src.row(y);
    int lo = 0, hi = src.w - 1;
    while (lo < src.w && r[lo * 4 + 3] == 0) ++lo;
    while (hi >= lo && r[hi * 4 + 3] == 0) --hi;
    t.vis_lo[size_t(y)] = lo;
    t.vis_hi[size_t(y)] = hi;
    if (alpha_and == 255) {
      // Whole pixels ANDed together, a loop the compiler vectorises (opaque pictures and frames are read to the
      // end here); the alphas' AND is then the fourth byte of the result.
      uint32_t all = ~0u;
      for (int x = 0; x < src.w; ++x) {
        uint32_t px;
        std::memcpy(&px, r + size_t(x) * 4, 4);
        all &= px;
      }
      uint8_t bytes[4];
      std::memcpy(bytes, &all, 4);
      alpha_and = bytes[3];
    }
  }
  t.opaque = alpha_and == 255;
  t.reach_lo.assign(size_t(src.h), src.w);
  t.reach_hi.assign(size_t(src.h), -1);
  for (int y = 0; y < src.h; ++y) {
    const int a = std::max(0, y - premul_tex::REACH), b = std::min(src.h - 1, y + premul_tex::REACH + 2);
    t.reach_lo[size_t(y)] = *std::min_element(t.vis_lo.begin() + a, t.vis_lo.begin() + b + 1);
    t.reach_hi[size_t(y)] = *std::max_element(t.vis_hi.begin() + a, t.vis_hi.begin() + b + 1);
  }
  return t;
}

namespace {

// One padded row of a premultiplied copy: the w texels of s with the edge texels repeated either side.
// Rendered targets and pictures are copied like this when first drawn filtered, so the body goes eight texels a
// step on machines with AVX2; the plain loop (which the compiler vectorises for SSE2) does the rest.
void premul_row(const uint8_t* s, int w, uint16_t* d) {
  premultiply16(s, d);
  uint16_t* body = d + 4;
  int x = 0;
#if defined(CZ_AVX2_PATH)
  if (cpu_has_avx2()) x = premul_row_avx2(s, w, body);
#endif
  for (; x < w; ++x) {
    const uint8_t* p = s + size_t(x) * 4;
    const uint32_t a = p[3];
    body[x * 4 + 0] = uint16_t((p[0] * a + 1) >> 1);
    body[x * 4 + 1] = uint16_t((p[1] * a + 1) >> 1);
    body[x * 4 + 2] = uint16_t((p[2] * a + 1) >> 1);
    body[x * 4 + 3] = uint16_t((a * 255 + 1) >> 1);
  }
  premultiply16(s + size_t(w - 1) * 4, body + size_t(w) * 4);
}

}  // namespace

namespace {

// The blocks a blended bilinear draw need not sample (premul_tex::skip): clear blocks whose neighbours are clear
// too, so that every texel a sample in the block reads (its own and the next column and row) is clear. Blocks
// beyond the texture count as clear: the border texels repeat the edge ones, which lie in blocks of the texture.
void make_skip_blocks(const pixmap& src, premul_tex& t) {
  constexpr int B = premul_tex::SKIP_BLOCK;
  const int cols = (src.w + B - 1) / B, rows = (src.h + B - 1) / B;
  std::vector<uint8_t> clear(size_t(cols) * size_t(rows), 1);
  for (int y = 0; y < src.h; ++y) {
    const uint8_t* r = src.row(y);
    uint8_t* blocks = clear.data() + size_t(y / B) * size_t(cols);
    // Only a row's visible stretch holds alpha.
    for (int x = t.vis_lo[size_t(y)]; x <= t.vis_hi[size_t(y)]; ++x)
      if (r[size_t(x) * 4 + 3]) blocks[x / B] = 0;
  }
  auto clear_at = [&](int bx, int by) {
    return bx < 0 || by < 0 || bx >= cols || by >= rows || clear[size_t(by) * size_t(cols) + size_t(bx)];
  };
  std::vector<int32_t> skip(clear.size(), 0);
  bool any = false;
  for (int by = 0; by < rows; ++by)
    for (int bx = 0; bx < cols; ++bx) {
      bool all = true;
      for (int dy = -1; dy <= 1 && all; ++dy)
        for (int dx = -1; dx <= 1 && all; ++dx) all = clear_at(bx + dx, by + dy);
      skip[size_t(by) * size_t(cols) + size_t(bx)] = all ? 1 : 0;
      any = any || all;
    }
  if (!any) return;
  t.skip_cols = cols;
  t.skip_rows = rows;
  t.skip = std::move(skip);
}

}  // namespace

premul_tex make_premul(const pixmap& src, bool skip_blocks) {
  premul_tex t = make_row_bounds(src);
  if (t.w == 0) return t;
  t.texels = true;
  t.px.resize(size_t(t.stride) * size_t(src.h + 2) * 4);
  // The one-texel border repeats the edge rows too.
  for (int y = -1; y <= src.h; ++y)
    premul_row(src.row(std::clamp(y, 0, src.h - 1)), src.w, const_cast<uint16_t*>(t.texel(-1, y)));
  if (skip_blocks && !t.opaque) make_skip_blocks(src, t);
  return t;
}

void make_premul_span(const uint8_t* src, int n, premul_tex& t) {
  t.w = n;
  t.h = 1;
  t.stride = n + 2;
  t.opaque = false;
  t.texels = true;
  t.vis_lo.clear();
  t.vis_hi.clear();
  t.reach_lo.clear();
  t.reach_hi.clear();
  if (t.px.size() < size_t(t.stride) * 3 * 4) t.px.resize(size_t(t.stride) * 3 * 4);
  premul_row(src, n, const_cast<uint16_t*>(t.texel(-1, 0)));
  // The border rows are not filled in: the span is sampled at texel centres of its one row, where the rows
  // above and below weigh nothing (they hold whatever an earlier span left, or zeros).
}

span_tint make_tint(float r, float g, float b, float a) {
  span_tint t;
  auto q = [](float v) {
    v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    return uint16_t(std::lround(v * 65535.0f));
  };
  // Premultiplied: the colour channels carry the opacity too.
  t.m[0] = q(r * a);
  t.m[1] = q(g * a);
  t.m[2] = q(b * a);
  t.m[3] = q(a);
  t.identity = t.m[0] == 65535 && t.m[1] == 65535 && t.m[2] == 65535 && t.m[3] == 65535;
  return t;
}

void sample_nearest(const premul_tex& t, double u0, double v0, double dudx, double dvdx, int n,
                    const span_tint& tint, uint16_t* out) {
  // Nearest picks the texel the sample point lies in: floor(u), not rounding about texel centres. A step
  // error flips whole texels here, so positions are kept in 32.32 fixed point (drift below 2^-20 texel).
  int64_t U = std::llround(u0 * 4294967296.0), V = std::llround(v0 * 4294967296.0);
  const int64_t dU = std::llround(dudx * 4294967296.0), dV = std::llround(dvdx * 4294967296.0);
  const int maxx = t.w - 1, maxy = t.h - 1;
  for (int i = 0; i < n; ++i, U += dU, V += dV) {
    const int ix = int(std::clamp<int64_t>(U >> 32, 0, maxx)), iy = int(std::clamp<int64_t>(V >> 32, 0, maxy));
    const uint16_t* p = t.texel(ix, iy);
    uint32_t v[4] = {p[0], p[1], p[2], p[3]};
    finish_scalar(v, tint, out + size_t(i) * 4);
  }
}

namespace {

// A texel as stored, colour of transparent texels included.
float4 stored_texel(const pixmap& t, int x, int y) {
  const uint8_t* q = t.row(std::clamp(y, 0, t.h - 1)) + size_t(std::clamp(x, 0, t.w - 1)) * 4;
  return float4{q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, q[3] / 255.0f};
}

// A texel premultiplied in double.
void premul_texel(const uint8_t* q, double p[4]) {
  const double a = q[3] / 255.0;
  p[0] = q[0] / 255.0 * a;
  p[1] = q[1] / 255.0 * a;
  p[2] = q[2] / 255.0 * a;
  p[3] = a;
}

// The exact bilinear sample at a subtexel position (subtexel() of the coordinates clamped to [-1, size + 1]),
// the premultiplied texel (x, y) (clamped to the image) given by `texel`. The four weighted texels are summed in
// order; a term whose weight is zero would add +0 to a sum of non-negative terms, changing no bit, so a
// position on a texel column or row reads two texels, not four.
template <class Texel>
float4 bilinear_at(const pixmap& t, int ix, int fx, int iy, int fy, Texel&& texel) {
  // A sample that lands on one texel returns it as stored.
  if (fx == 0 && fy == 0) return stored_texel(t, ix, iy);
  const double wx = fx / 256.0, wy = fy / 256.0;
  const int x0 = std::clamp(ix, 0, t.w - 1), x1 = std::clamp(ix + 1, 0, t.w - 1);
  const int y0 = std::clamp(iy, 0, t.h - 1), y1 = std::clamp(iy + 1, 0, t.h - 1);
  // (weight, column, row) of each term; `texel` may hand back the same buffer each call, so one at a time.
  struct term {
    double w;
    int x, y;
  };
  term terms[4];
  int n = 0;
  if (fx == 0) {
    terms[n++] = {1 - wy, x0, y0};
    terms[n++] = {wy, x0, y1};
  } else if (fy == 0) {
    terms[n++] = {1 - wx, x0, y0};
    terms[n++] = {wx, x1, y0};
  } else {
    terms[n++] = {(1 - wx) * (1 - wy), x0, y0};
    terms[n++] = {wx * (1 - wy), x1, y0};
    terms[n++] = {(1 - wx) * wy, x0, y1};
    terms[n++] = {wx * wy, x1, y1};
  }
  double acc[4] = {0, 0, 0, 0};
  for (int k = 0; k < n; ++k) {
    const double* p = texel(terms[k].x, terms[k].y);
    for (int c = 0; c < 4; ++c) acc[c] += terms[k].w * p[c];
  }
  if (acc[3] <= 0) return {0, 0, 0, 0};
  return {float(acc[0] / acc[3]), float(acc[1] / acc[3]), float(acc[2] / acc[3]), float(acc[3])};
}

// The same at a point (u, v) in texels.
template <class Texel>
float4 bilinear_exact(const pixmap& t, double u, double v, Texel&& texel) {
  int ix, iy, fx, fy;
  subtexel(std::clamp(u, -1.0, double(t.w) + 1), ix, fx);
  subtexel(std::clamp(v, -1.0, double(t.h) + 1), iy, fy);
  return bilinear_at(t, ix, fx, iy, fy, texel);
}

}  // namespace

float4 sample_exact(const pixmap& t, double u, double v, bool bilinear) {
  if (t.empty() || !std::isfinite(u) || !std::isfinite(v)) return {};
  if (!bilinear) {
    const double cu = std::clamp(u, -1.0, double(t.w) + 1), cv = std::clamp(v, -1.0, double(t.h) + 1);
    return stored_texel(t, int(std::floor(cu)), int(std::floor(cv)));
  }
  double p[4];
  return bilinear_exact(t, u, v, [&](int x, int y) {
    premul_texel(t.row(y) + size_t(x) * 4, p);
    return p;
  });
}

exact_sampler::exact_sampler(const pixmap& t) : t_(t), premul_(t.px.size()) {
  for (size_t i = 0; i + 4 <= t.px.size(); i += 4) premul_texel(t.px.data() + i, premul_.data() + i);
}

const double* exact_sampler::texel(int x, int y) const {
  return premul_.data() + (size_t(y) * size_t(t_.w) + size_t(x)) * 4;
}

float4 exact_sampler::bilinear(double u, double v) const {
  if (t_.empty() || !std::isfinite(u) || !std::isfinite(v)) return {};
  return bilinear_exact(t_, u, v, [this](int x, int y) { return texel(x, y); });
}

float4 exact_sampler::at(int ix, int fx, int iy, int fy) const {
  if (t_.empty()) return {};
  return bilinear_at(t_, ix, fx, iy, fy, [this](int x, int y) { return texel(x, y); });
}

}  // namespace engine::gfx
