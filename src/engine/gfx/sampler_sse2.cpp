// The SSE2 sampler spans: sample_bilinear four pixels a step and sample_bilinear_row (vertical pass, then
// horizontal; magnified rows filtered across once and blended per row; unscaled rows at a sub-pixel shift), each
// handing the bulk to the AVX2 kernels (sampler_avx2.cpp) on machines that have them.
#include "engine/gfx/sampler_kernels.hpp"

#if defined(__SSE2__)

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/gfx/blend_kernels.hpp"

namespace engine::gfx {

namespace {

// The per-pixel helpers must fold into their loops; a call per four pixels costs as much as the blend.
#define CZ_INLINE inline __attribute__((always_inline))

// Where the samples of a span go: a 16-bit buffer, or blended (normal) straight into the target row.
struct sink {
  uint16_t* out;
  uint8_t* dst;
  bool opaque;  // texture opaque and opacity 1: samples are opaque, no blend needed
  CZ_INLINE void two(int i, __m128i v16) const {
    if (!dst) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(i) * 4), v16);
    } else if (opaque) {
      const __m128i l = levels(v16);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + size_t(i) * 4), _mm_packus_epi16(l, l));
    } else {
      over2_store(v16, dst + size_t(i) * 4);
    }
  }
  // Four pixels: two registers of two.
  CZ_INLINE void four(int i, __m128i a, __m128i b) const {
    if (!dst) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(i) * 4), a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(i) * 4 + 8), b);
      return;
    }
    uint8_t* d = dst + size_t(i) * 4;
    if (opaque) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(levels(a), levels(b)));
      return;
    }
    const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i one = _mm_and_si128(alpha_lanes, _mm_set1_epi16(int16_t(PM_ONE)));
    const __m128i aa = _mm_and_si128(a, alpha_lanes), ab = _mm_and_si128(b, alpha_lanes);
    if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(aa, one), _mm_cmpeq_epi16(ab, one))) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(levels(a), levels(b)));
      return;
    }
    const __m128i zero = _mm_setzero_si128();
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(aa, ab), zero)) == 0xffff) return;
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(over2(a, _mm_unpacklo_epi8(dv, zero)),
                                                                      over2(b, _mm_unpackhi_epi8(dv, zero))));
  }
  void one(int i, __m128i v16) const {
    if (!dst) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size_t(i) * 4), v16);
      return;
    }
    alignas(16) uint16_t tmp[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(tmp), v16);
    over_premul_span(tmp, dst + size_t(i) * 4, 1);
  }
};

// Tint, then keep colour <= alpha (rounding could nudge it past by one) for the two pixels of v16.
CZ_INLINE __m128i finish2(__m128i v16, bool tinted, __m128i m, bool opaque) {
  if (tinted) v16 = _mm_mulhi_epu16(v16, m);
  if (opaque) return v16;
  __m128i av = _mm_shufflelo_epi16(v16, _MM_SHUFFLE(3, 3, 3, 3));
  av = _mm_shufflehi_epi16(av, _MM_SHUFFLE(3, 3, 3, 3));
  return _mm_min_epi16(v16, av);
}

// Bilinear of pixel K of a group of four: texel index idx[K], weight pairs in lane K of top/bot.
template <int K>
CZ_INLINE __m128i bilerp4(const uint16_t* base, const int32_t* idx, ptrdiff_t row, __m128i top, __m128i bot) {
  const uint16_t* p = base + ptrdiff_t(idx[K]) * 4;
  const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + row));
  const __m128i t0 = _mm_unpacklo_epi16(a0, _mm_srli_si128(a0, 8));
  const __m128i t1 = _mm_unpacklo_epi16(a1, _mm_srli_si128(a1, 8));
  constexpr int sel = K | K << 2 | K << 4 | K << 6;
  const __m128i acc = _mm_add_epi32(_mm_madd_epi16(t0, _mm_shuffle_epi32(top, sel)),
                                    _mm_madd_epi16(t1, _mm_shuffle_epi32(bot, sel)));
  return _mm_srli_epi32(_mm_add_epi32(acc, _mm_set1_epi32(8192)), 14);
}

}  // namespace

void sample_bilinear(const premul_tex& t, double u0, double v0, double dudx, double dvdx, int n,
                     const span_tint& tint, uint16_t* out, uint8_t* dst) {
  // Every pixel's subtexel position is computed from the span's start in double, as the exact sampler does:
  // stepping in fixed point would drift across a 1/256 rounding now and then, and at a hard alpha edge that
  // moves the result by more than a level.
  const pos_steps px{u0, dudx}, py{v0, dvdx};
  const int maxx = t.w - 1, maxy = t.h - 1;
  const size_t row = size_t(t.stride) * 4;
  const bool opaque = t.opaque && tint.m[3] == 65535;
  const bool tinted = !tint.identity;
  const sink out_to{out, dst, opaque};
  const __m128i m = _mm_setr_epi16(int16_t(tint.m[0]), int16_t(tint.m[1]), int16_t(tint.m[2]),
                                   int16_t(tint.m[3]), int16_t(tint.m[0]), int16_t(tint.m[1]),
                                   int16_t(tint.m[2]), int16_t(tint.m[3]));
  // Coverage keeps every sample inside the texture, and positions are monotonic along the span: when both
  // ends land within the padded texture, every pixel between does, and the loop needs no clamping.
  auto in = [](int64_t q, int max) { return q >= -256 && q <= int64_t(max) * 256 + 255; };
  const bool unclamped = n > 0 && in(px.q(0), maxx) && in(px.q(n - 1), maxx) && in(py.q(0), maxy) &&
                         in(py.q(n - 1), maxy);
  int i = 0;
  if (unclamped) {
#if defined(CZ_AVX2_PATH)
    if (cpu_has_avx2()) {
      const uint16_t t8[8] = {tint.m[0], tint.m[1], tint.m[2], tint.m[3], tint.m[0], tint.m[1], tint.m[2], tint.m[3]};
      const int32_t clamp_q[4] = {-256, maxx * 256 + 255, -256, maxy * 256 + 255};
      bilinear8_avx2(t.texel(0, 0), ptrdiff_t(row), t.stride, px.q0 - pos_steps::OFF, px.dq, py.q0 - pos_steps::OFF,
                     py.dq, n, clamp_q, t8, tinted, opaque, out, dst, &t);
      return;
    }
#endif
    // Four pixels at a time: positions, texel indices and weights computed side by side.
    const uint16_t* base = t.texel(0, 0);
    const __m128i stride_pair = _mm_set1_epi32(int(1u | uint32_t(t.stride) << 16));
    const __m128i lo16 = _mm_set1_epi32(0xffff), b255 = _mm_set1_epi32(255);
    const __m128i full = _mm_set1_epi16(int16_t(-32768));  // 256 << 7 as unsigned
    alignas(16) int32_t idx[4];
    for (; i + 4 <= n; i += 4) {
      const __m128i qx = px.lanes4(i), qy = py.lanes4(i);
      const __m128i ix = _mm_srai_epi32(qx, 8), iy = _mm_srai_epi32(qy, 8);
      // idx = ix + iy·stride through one madd of (ix, iy) 16-bit pairs.
      _mm_store_si128(reinterpret_cast<__m128i*>(idx),
                      _mm_madd_epi16(_mm_or_si128(_mm_and_si128(ix, lo16), _mm_slli_epi32(iy, 16)), stride_pair));
      const __m128i fx = _mm_and_si128(qx, b255), fy = _mm_and_si128(qy, b255);
      const __m128i wx1 = _mm_slli_epi16(_mm_packs_epi32(fx, fx), 7), wy1 = _mm_slli_epi16(_mm_packs_epi32(fy, fy), 7);
      const __m128i wx0 = _mm_sub_epi16(full, wx1), wy0 = _mm_sub_epi16(full, wy1);
      // ((256 − fx)(256 − fy)) >> 2 and friends, at most 16384.
      const __m128i top = _mm_unpacklo_epi16(_mm_mulhi_epu16(wx0, wy0), _mm_mulhi_epu16(wx1, wy0));
      const __m128i bot = _mm_unpacklo_epi16(_mm_mulhi_epu16(wx0, wy1), _mm_mulhi_epu16(wx1, wy1));
      const __m128i p01 = _mm_packs_epi32(bilerp4<0>(base, idx, ptrdiff_t(row), top, bot),
                                          bilerp4<1>(base, idx, ptrdiff_t(row), top, bot));
      const __m128i p23 = _mm_packs_epi32(bilerp4<2>(base, idx, ptrdiff_t(row), top, bot),
                                          bilerp4<3>(base, idx, ptrdiff_t(row), top, bot));
      out_to.four(i, finish2(p01, tinted, m, opaque), finish2(p23, tinted, m, opaque));
    }
  }
  for (; i < n; ++i) {
    const int qx = int(px.q(i)), qy = int(py.q(i));
    const int ix = std::clamp(qx >> 8, -1, maxx), iy = std::clamp(qy >> 8, -1, maxy);
    const int fx = qx & 255, fy = qy & 255;
    const uint16_t* r0 = t.texel(ix, iy);
    const int w00 = ((256 - fx) * (256 - fy)) >> 2, w01 = (fx * (256 - fy)) >> 2;
    const int w10 = ((256 - fx) * fy) >> 2, w11 = (fx * fy) >> 2;
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + row));
    const __m128i t0 = _mm_unpacklo_epi16(a0, _mm_srli_si128(a0, 8));
    const __m128i t1 = _mm_unpacklo_epi16(a1, _mm_srli_si128(a1, 8));
    const __m128i k0 = _mm_set1_epi32(int(uint32_t(w00) | uint32_t(w01) << 16));
    const __m128i k1 = _mm_set1_epi32(int(uint32_t(w10) | uint32_t(w11) << 16));
    __m128i acc = _mm_add_epi32(_mm_madd_epi16(t0, k0), _mm_madd_epi16(t1, k1));
    acc = _mm_srli_epi32(_mm_add_epi32(acc, _mm_set1_epi32(8192)), 14);
    out_to.one(i, finish2(_mm_packs_epi32(acc, acc), tinted, m, opaque));
  }
}

void sample_bilinear_row(const premul_tex& t, double u0, double v, double dudx, int n, const span_tint& tint,
                         uint16_t* out, row_cache& rc, uint8_t* dst, bool rows_magnified, int first,
                         int count) {
  if (count < 0 || first < 0 || first + count > n) {
    first = 0;
    count = n;
  }
  if (n <= 0) return;
  if (rc.tex != &t || rc.u0 != u0 || rc.dudx != dudx || rc.n != n) {
    // Source columns the span touches, with a texel of slack either side (clamped to the border).
    const double ua = u0, ub = u0 + dudx * (n - 1);
    int c0, c1, f;
    subtexel(std::min(ua, ub), c0, f);
    subtexel(std::max(ua, ub), c1, f);
    rc.c0 = c0 = std::clamp(c0 - 1, -1, t.w);
    rc.c1 = c1 = std::clamp(c1 + 2, -1, t.w);
    rc.off.resize(size_t(n));
    rc.w.resize(size_t(n));
    const pos_steps px{u0, dudx};
    for (int i = 0; i < n; ++i) {
      const int qx = int(px.q(i));
      const int fx = qx & 255;
      rc.off[size_t(i)] = (std::clamp(qx >> 8, c0, c1 - 1) - c0) * 4;
      rc.w[size_t(i)] = uint32_t(256 - fx) | uint32_t(fx) << 16;
    }
    rc.tex = &t;
    rc.u0 = u0;
    rc.dudx = dudx;
    rc.n = n;
    rc.h_row[0] = rc.h_row[1] = INT32_MIN;
  }
  int iy, fy;
  subtexel(v, iy, fy);
  iy = std::clamp(iy, -1, t.h - 1);
  const int c0 = rc.c0, cols = rc.c1 - rc.c0 + 1;
  const __m128i m = _mm_setr_epi16(int16_t(tint.m[0]), int16_t(tint.m[1]), int16_t(tint.m[2]),
                                   int16_t(tint.m[3]), int16_t(tint.m[0]), int16_t(tint.m[1]),
                                   int16_t(tint.m[2]), int16_t(tint.m[3]));
  const __m128i half = _mm_set1_epi32(128);
  const int32_t* off = rc.off.data();
  const uint32_t* wt = rc.w.data();
  const bool opaque = t.opaque && tint.m[3] == 65535;
  const bool tinted = !tint.identity;
  const sink out_to{out, dst, opaque};
  // Horizontal filtering of one row of 16-bit texels starting at column c0, pixel i.
  auto hpix = [&](const uint16_t* src, int i) __attribute__((always_inline)) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + off[i]));
    const __m128i pairs = _mm_unpacklo_epi16(p, _mm_srli_si128(p, 8));
    return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32(int(wt[i]))), half), 8);
  };
  if (rows_magnified) {
    // Several target rows fall between the same two source rows: filter each source row across once, keep
    // the last two, and blend them per target row (the cheaper way round when rows repeat).
    auto make_h = [&](int slot, int src_row) {
      rc.h[slot].resize(size_t(n) * 4 + 8);
      uint16_t* h = rc.h[slot].data();
      const uint16_t* r = t.texel(c0, src_row);
      int i = 0;
#if defined(CZ_AVX2_PATH)
      if (cpu_has_avx2()) i = hfilter4_avx2(r, off, wt, n, h);
#endif
      for (; i + 2 <= n; i += 2)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(h + size_t(i) * 4), _mm_packs_epi32(hpix(r, i), hpix(r, i + 1)));
      for (; i < n; ++i) {
        const __m128i one_px = _mm_packs_epi32(hpix(r, i), hpix(r, i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(h + size_t(i) * 4), one_px);
      }
      rc.h_row[slot] = src_row;
    };
    if (rc.h_row[0] != iy || rc.h_row[1] != iy + 1) {
      if (rc.h_row[1] == iy) {
        std::swap(rc.h[0], rc.h[1]);
        std::swap(rc.h_row[0], rc.h_row[1]);
      }
      if (rc.h_row[0] != iy) make_h(0, iy);
      if (rc.h_row[1] != iy + 1) make_h(1, iy + 1);
    }
    const uint16_t* h0 = rc.h[0].data();
    const uint16_t* h1 = rc.h[1].data();
    // a + (b − a)·fy/256 as a + 2·((b − a)·(fy·128) >> 16): exact to a 1/127.5 level.
    const __m128i f7 = _mm_set1_epi16(int16_t(fy << 7));
    auto vpix2 = [&](int i) __attribute__((always_inline)) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h0 + size_t(i) * 4));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h1 + size_t(i) * 4));
      const __m128i d = _mm_mulhi_epi16(_mm_sub_epi16(b, a), f7);
      // The product rounds down, so a fade to zero could dip a unit or two below it.
      return _mm_max_epi16(_mm_add_epi16(a, _mm_add_epi16(d, d)), _mm_setzero_si128());
    };
    int i = first;
    const int end = first + count;
#if defined(CZ_AVX2_PATH)
    if (count >= 8 && cpu_has_avx2()) {
      const uint16_t t8[8] = {tint.m[0], tint.m[1], tint.m[2], tint.m[3], tint.m[0], tint.m[1], tint.m[2], tint.m[3]};
      i = magnified8_avx2(h0, h1, fy, i, end, t8, tinted, opaque, out, dst);
    }
#endif
    for (; i + 4 <= end; i += 4)
      out_to.four(i, finish2(vpix2(i), tinted, m, opaque), finish2(vpix2(i + 2), tinted, m, opaque));
    for (; i + 2 <= end; i += 2) out_to.two(i, finish2(vpix2(i), tinted, m, opaque));
    for (; i < end; ++i) out_to.one(i, finish2(vpix2(i), tinted, m, opaque));
    return;
  }
#if defined(CZ_AVX2_PATH)
  if (dudx == 1 && out && count >= 8 && cpu_has_avx2()) {
    // Unscaled, moved by a fraction of a pixel (a sprite at a sub-pixel position): every pixel has the same
    // weights and reads the texel pair after its neighbour's, so one pass straight from the texels does both
    // directions, with no column table or filtered row in between.
    const pos_steps ps{u0, 1.0};
    const int q = int(ps.q(first));
    const int ix = q >> 8, fx = q & 255;
    if (ix >= -1 && ix + count <= t.w) {  // the last pixel's right texel, ix + count, is at most the border
      const uint32_t top = uint32_t(((256 - fx) * (256 - fy)) >> 2) | uint32_t((fx * (256 - fy)) >> 2) << 16;
      const uint32_t bottom = uint32_t(((256 - fx) * fy) >> 2) | uint32_t((fx * fy) >> 2) << 16;
      uint16_t* o = out + size_t(first) * 4;
      const uint16_t* r0 = t.texel(ix, iy);
      const size_t row = size_t(t.stride) * 4;
      int k = shifted4_avx2(r0, ptrdiff_t(row), top, bottom, count, o);
      for (; k < count; ++k)
        for (int c = 0; c < 4; ++c) {
          const uint16_t* p = r0 + size_t(k) * 4 + c;
          o[size_t(k) * 4 + c] = uint16_t((p[0] * (top & 0xffff) + p[4] * (top >> 16) + p[row] * (bottom & 0xffff) +
                                           p[row + 4] * (bottom >> 16) + 8192) >> 14);
        }
      const uint16_t t8[8] = {tint.m[0], tint.m[1], tint.m[2], tint.m[3], tint.m[0], tint.m[1], tint.m[2], tint.m[3]};
      int i = first + emit_span_avx2(o, count, t8, tinted, opaque, o, dst ? dst + size_t(first) * 4 : nullptr);
      // The last few: two at a time where they can (a blend call per pixel costs more than the filtering).
      auto at = [&](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + size_t(k) * 4)); };
      for (; i + 4 <= first + count; i += 4)
        out_to.four(i, finish2(at(i), tinted, m, opaque), finish2(at(i + 2), tinted, m, opaque));
      for (; i + 2 <= first + count; i += 2) out_to.two(i, finish2(at(i), tinted, m, opaque));
      for (; i < first + count; ++i)
        out_to.one(i, finish2(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + size_t(i) * 4)), tinted, m, opaque));
      return;
    }
  }
#endif
  // Only pixels [first, end) are drawn, but their offsets and weights come from the whole run, so a row trimmed
  // differently from its neighbours still finds the column table cached (rebuilding it costs more than a row).
  const int end = first + count;
  rc.scratch.resize(size_t(cols) * 4 + 8);
  uint16_t* sc = rc.scratch.data();
  // Vertical pass over the columns pixels [first, end) read (k and k + 1 for each), two texels at a time: rows
  // interleaved per channel, one madd per texel.
  {
    const int ka = std::min(off[first], off[end - 1]) / 4;
    const int kb = std::min(std::max(off[first], off[end - 1]) / 4 + 1, cols - 1);
    const uint16_t* r0 = t.texel(c0, iy);
    const uint16_t* r1 = r0 + size_t(t.stride) * 4;
    const __m128i w = _mm_set1_epi32(int(uint32_t(256 - fy) | uint32_t(fy) << 16));
    int k = ka;
    for (; k + 1 <= kb; k += 2) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + k * 4));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + k * 4));
      const __m128i lo = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), w), half), 8);
      const __m128i hi = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), w), half), 8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sc + size_t(k) * 4), _mm_packs_epi32(lo, hi));
    }
    for (; k <= kb; ++k)
      for (int c = 0; c < 4; ++c)
        sc[size_t(k) * 4 + c] = uint16_t((r0[k * 4 + c] * uint32_t(256 - fy) + r1[k * 4 + c] * uint32_t(fy) + 128) >> 8);
  }
  // Horizontal pass. With AVX2: filtered across four at a time into `out`, then tinted and blended eight at a
  // time from there (two light passes beat one SSE2 pass that does both); the SSE2 loop takes the rest.
  int i = first;
#if defined(CZ_AVX2_PATH)
  if (out && count >= 8 && cpu_has_avx2()) {
    uint16_t* o = out + size_t(first) * 4;
    const int done = hfilter4_avx2(sc, off + first, wt + first, count & ~7, o);
    const uint16_t t8[8] = {tint.m[0], tint.m[1], tint.m[2], tint.m[3], tint.m[0], tint.m[1], tint.m[2], tint.m[3]};
    i += emit_span_avx2(o, done, t8, tinted, opaque, o, dst ? dst + size_t(first) * 4 : nullptr);
  }
#endif
  for (; i + 4 <= end; i += 4)
    out_to.four(i, finish2(_mm_packs_epi32(hpix(sc, i), hpix(sc, i + 1)), tinted, m, opaque),
                finish2(_mm_packs_epi32(hpix(sc, i + 2), hpix(sc, i + 3)), tinted, m, opaque));
  for (; i + 2 <= end; i += 2) out_to.two(i, finish2(_mm_packs_epi32(hpix(sc, i), hpix(sc, i + 1)), tinted, m, opaque));
  for (; i < end; ++i) out_to.one(i, finish2(_mm_packs_epi32(hpix(sc, i), hpix(sc, i)), tinted, m, opaque));
}

bool blend_faded_span(const uint8_t* src, int n, const span_tint& tint, uint8_t* dst, int first, int count) {
#if defined(CZ_AVX2_PATH)
  if (!cpu_has_avx2()) return false;
  if (count < 0 || first < 0 || first + count > n) {
    first = 0;
    count = n;
  }
  if (n <= 0) return true;
  // Grouped as sample_bilinear_row groups this span: eights from `first`, the last count % 8 through the SSE2
  // finish and sink, four, two, then one at a time, on the same premultiplied values.
  const uint16_t t8[8] = {tint.m[0], tint.m[1], tint.m[2], tint.m[3], tint.m[0], tint.m[1], tint.m[2], tint.m[3]};
  const bool tinted = !tint.identity;
  int i = first;
  if (count >= 8) i += faded_span_avx2(src + size_t(first) * 4, count, t8, tinted, dst + size_t(first) * 4);
  const int end = first + count;
  // The last few premultiplied: pixel k of the span at pm + (k − rest)·4.
  const int rest = i;
  alignas(16) uint16_t pm[8 * 4];
  for (int k = rest; k < end; ++k) premultiply16(src + size_t(k) * 4, pm + size_t(k - rest) * 4);
  const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t8));
  const sink out_to{nullptr, dst, false};
  auto at = [&](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pm + size_t(k - rest) * 4)); };
  for (; i + 4 <= end; i += 4)
    out_to.four(i, finish2(at(i), tinted, m, false), finish2(at(i + 2), tinted, m, false));
  for (; i + 2 <= end; i += 2) out_to.two(i, finish2(at(i), tinted, m, false));
  for (; i < end; ++i)
    out_to.one(i, finish2(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pm + size_t(i - rest) * 4)), tinted, m,
                          false));
  return true;
#else
  (void)src, (void)n, (void)tint, (void)dst, (void)first, (void)count;
  return false;
#endif
}

}  // namespace engine::gfx

#endif
