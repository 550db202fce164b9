// The portable sampler spans, plain loops for builds without SSE2: sample_bilinear pixel by pixel, and
// sample_bilinear_row as a span of constant v.
#include "engine/gfx/sampler_kernels.hpp"

#if !defined(__SSE2__)

#include <algorithm>
#include <cstring>

#include "engine/gfx/blend_kernels.hpp"

namespace engine::gfx {

void sample_bilinear(const premul_tex& t, double u0, double v0, double dudx, double dvdx, int n,
                     const span_tint& tint, uint16_t* out, uint8_t* dst) {
  // Every pixel's subtexel position is computed from the span's start in double, as the exact sampler does:
  // stepping in fixed point would drift across a 1/256 rounding now and then, and at a hard alpha edge that
  // moves the result by more than a level.
  const pos_steps px{u0, dudx}, py{v0, dvdx};
  const int maxx = t.w - 1, maxy = t.h - 1;
  const size_t row = size_t(t.stride) * 4;
  for (int i = 0; i < n; ++i) {
    const int qx = int(px.q(i)), qy = int(py.q(i));
    const int ix = std::clamp(qx >> 8, -1, maxx), iy = std::clamp(qy >> 8, -1, maxy);
    const int fx = qx & 255, fy = qy & 255;
    const uint16_t* p00 = t.texel(ix, iy);
    const uint16_t* p10 = p00 + row;
    const uint32_t w00 = uint32_t((256 - fx) * (256 - fy)) >> 2, w01 = uint32_t(fx * (256 - fy)) >> 2;
    const uint32_t w10 = uint32_t((256 - fx) * fy) >> 2, w11 = uint32_t(fx * fy) >> 2;
    uint32_t v[4];
    for (int c = 0; c < 4; ++c) v[c] = (p00[c] * w00 + p00[c + 4] * w01 + p10[c] * w10 + p10[c + 4] * w11 + 8192) >> 14;
    uint16_t pix[4];
    finish_scalar(v, tint, pix);
    if (dst) {
      over_premul_span(pix, dst + size_t(i) * 4, 1);
    } else {
      std::memcpy(out + size_t(i) * 4, pix, sizeof pix);
    }
  }
}

void sample_bilinear_row(const premul_tex& t, double u0, double v, double dudx, int n, const span_tint& tint,
                         uint16_t* out, row_cache& rc, uint8_t* dst, bool rows_magnified, int first,
                         int count) {
  if (count < 0 || first < 0 || first + count > n) {
    first = 0;
    count = n;
  }
  sample_bilinear(t, u0 + dudx * first, v, dudx, 0.0, count, tint, out ? out + size_t(first) * 4 : nullptr,
                  dst ? dst + size_t(first) * 4 : nullptr);
  (void)rc;
  (void)rows_magnified;
}

bool blend_faded_span(const uint8_t*, int, const span_tint&, uint8_t*, int, int) { return false; }

}  // namespace engine::gfx

#endif
