// Texture sampling for the rasteriser: premultiplied padded copies, tints, nearest spans and the exact
// double-precision sampler used by the generic path. The bilinear spans have a file for each variant:
// sampler_portable.cpp (plain loops), sampler_sse2.cpp and sampler_avx2.cpp (chosen at run time).
#include "engine/gfx/sampler.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>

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

// The blocks a blended bilinear draw need not sample (premul_tex::skip): blocks whose texels, and those of the
// blocks around, are all clear (every texel a sample in the block reads, its own and the next column and row,
// is clear) or all one colour (every sample there is that colour). Blocks beyond the texture count as the same
// as the edge: the border texels repeat the edge ones, which lie in blocks of the texture. Gathered row by row
// as the copy is made, while the row is at hand; only the AVX2 kernel reads the blocks.
class block_kinds {
 public:
  static constexpr int B = premul_tex::SKIP_BLOCK;
  explicit block_kinds(const pixmap& src)
      : w_(src.w),
        cols_((src.w + B - 1) / B),
        rows_((src.h + B - 1) / B),
        same_(size_t(cols_) * size_t(rows_), 1),
        clear_(same_.size(), 1),
        ref_(same_.size()) {}

  void add_row(const uint8_t* r, int y) {
    const size_t line = size_t(y / B) * size_t(cols_);
    uint32_t* ref = ref_.data() + line;
    // Each block is compared with its first texel.
    if (y % B == 0)
      for (int bx = 0; bx < cols_; ++bx) std::memcpy(&ref[bx], r + size_t(bx) * B * 4, 4);
    uint8_t* same = same_.data() + line;
    uint8_t* clear = clear_.data() + line;
    int bx = 0;
#if defined(CZ_AVX2_PATH)
    bx = block_row_avx2(r, w_, ref, same, clear);
#endif
    for (; bx < cols_; ++bx)
      for (int x = bx * B; x < std::min(w_, (bx + 1) * B); ++x) {
        uint32_t c;
        std::memcpy(&c, r + size_t(x) * 4, 4);
        same[bx] &= uint8_t(c == ref[bx]);
        clear[bx] &= uint8_t((c >> 24) == 0);
      }
  }

  void finish(premul_tex& t) const {
    constexpr uint64_t MIXED = uint64_t(1) << 32, CLEAR = uint64_t(1) << 33;
    const size_t cols = size_t(cols_);
    std::vector<uint64_t> kind(same_.size());
    for (size_t b = 0; b < kind.size(); ++b) kind[b] = clear_[b] ? CLEAR : same_[b] ? uint64_t(ref_[b]) : MIXED;
    // The eight blocks around must be of the block's kind: first its row's neighbours, then the rows above and
    // below (whose own neighbours were looked at in their row). Beyond the edges, the edge block stands in.
    std::vector<uint8_t> row_ok(kind.size());
    for (int by = 0; by < rows_; ++by)
      for (int bx = 0; bx < cols_; ++bx) {
        const size_t b = size_t(by) * cols + size_t(bx);
        row_ok[b] = uint8_t(kind[b] != MIXED && (bx == 0 || kind[b - 1] == kind[b]) &&
                            (bx == cols_ - 1 || kind[b + 1] == kind[b]));
      }
    std::vector<int32_t> skip(kind.size(), 0);
    // A colour's value is the index (from texel 0, 0) of a texel of that colour: blocks of the same colour match.
    std::unordered_map<uint64_t, int32_t> colour_value;
    uint64_t last_colour = MIXED;
    int32_t last_value = 0;
    bool any = false;
    for (int by = 0; by < rows_; ++by)
      for (int bx = 0; bx < cols_; ++bx) {
        const size_t b = size_t(by) * cols + size_t(bx);
        if (!row_ok[b]) continue;
        if (by > 0 && !(row_ok[b - cols] && kind[b - cols] == kind[b])) continue;
        if (by < rows_ - 1 && !(row_ok[b + cols] && kind[b + cols] == kind[b])) continue;
        int32_t v = 1;
        if (kind[b] != CLEAR) {
          if (kind[b] != last_colour) {
            last_colour = kind[b];
            last_value = colour_value.try_emplace(kind[b], 2 + bx * B + by * B * t.stride).first->second;
          }
          v = last_value;
        }
        skip[b] = v;
        any = true;
      }
    if (!any) return;
    t.skip_cols = cols_;
    t.skip_rows = rows_;
    t.skip = std::move(skip);
  }

 private:
  int w_, cols_, rows_;
  std::vector<uint8_t> same_, clear_;  // per block: its texels all equal its first one; all have alpha 0
  std::vector<uint32_t> ref_;          // per block: its first texel
};

}  // namespace

premul_tex make_premul(const pixmap& src, [[maybe_unused]] bool skip_blocks) {
  premul_tex t = make_row_bounds(src);
  if (t.w == 0) return t;
  t.texels = true;
  t.px.resize(size_t(t.stride) * size_t(src.h + 2) * 4);
  std::optional<block_kinds> kinds;
#if defined(CZ_AVX2_PATH)
  if (skip_blocks && cpu_has_avx2()) kinds.emplace(src);
#endif
  // The one-texel border repeats the edge rows too.
  for (int y = -1; y <= src.h; ++y) {
    const uint8_t* row = src.row(std::clamp(y, 0, src.h - 1));
    premul_row(row, src.w, const_cast<uint16_t*>(t.texel(-1, y)));
    if (kinds && y >= 0 && y < src.h) kinds->add_row(row, y);
  }
  if (kinds) kinds->finish(t);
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
