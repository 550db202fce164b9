// Texture sampling for the rasteriser: premultiplied padded copies, fast bilinear/nearest spans (SSE2 where
// available, with a plain loop beside it), and the exact double-precision sampler used by the generic path.
// Sections: premultiplied copies and tints · span sinks and helpers · subtexel positions · AVX2 eight-pixel
// bilinear (chosen at run time) · sample_bilinear · sample_nearest · sample_bilinear_row · sample_exact.
#include "engine/gfx/sampler.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/gfx/blend_kernels.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif
#endif

namespace engine::gfx {

premul_tex make_premul(const pixmap& src) {
  premul_tex t;
  if (src.empty() || src.w > FAST_MAX_SIDE || src.h > FAST_MAX_SIDE) return t;
  t.w = src.w;
  t.h = src.h;
  t.stride = src.w + 2;
  t.px.resize(size_t(t.stride) * size_t(src.h + 2) * 4);
  // Rendered targets are copied like this every time they change, so the row body is a plain loop the compiler
  // vectorises; the one-texel border repeats the edge texels.
  unsigned alpha_and = 255;
  for (int y = -1; y <= src.h; ++y) {
    const uint8_t* s = src.row(std::clamp(y, 0, src.h - 1));
    uint16_t* d = const_cast<uint16_t*>(t.texel(-1, y));
    premultiply16(s, d);
    uint16_t* body = d + 4;
    for (int x = 0; x < src.w; ++x) {
      const uint8_t* p = s + size_t(x) * 4;
      const uint32_t a = p[3];
      alpha_and &= a;
      body[x * 4 + 0] = uint16_t((p[0] * a + 1) >> 1);
      body[x * 4 + 1] = uint16_t((p[1] * a + 1) >> 1);
      body[x * 4 + 2] = uint16_t((p[2] * a + 1) >> 1);
      body[x * 4 + 3] = uint16_t((a * 255 + 1) >> 1);
    }
    premultiply16(s + size_t(src.w - 1) * 4, body + size_t(src.w) * 4);
  }
  t.opaque = alpha_and == 255;
  t.vis_lo.assign(size_t(src.h), src.w);
  t.vis_hi.assign(size_t(src.h), -1);
  for (int y = 0; y < src.h; ++y) {
    const uint8_t* r = src.row(y);
    int lo = 0, hi = src.w - 1;
    while (lo < src.w && r[lo * 4 + 3] == 0) ++lo;
    while (hi >= lo && r[hi * 4 + 3] == 0) --hi;
    t.vis_lo[size_t(y)] = lo;
    t.vis_hi[size_t(y)] = hi;
  }
  t.reach_lo.assign(size_t(src.h), src.w);
  t.reach_hi.assign(size_t(src.h), -1);
  for (int y = 0; y < src.h; ++y) {
    const int a = std::max(0, y - premul_tex::REACH), b = std::min(src.h - 1, y + premul_tex::REACH + 2);
    t.reach_lo[size_t(y)] = *std::min_element(t.vis_lo.begin() + a, t.vis_lo.begin() + b + 1);
    t.reach_hi[size_t(y)] = *std::max_element(t.vis_hi.begin() + a, t.vis_hi.begin() + b + 1);
  }
  return t;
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

namespace {


// Tint (x · m / 65536) and the premultiplied invariant colour <= alpha, one pixel.
inline void finish_scalar(uint32_t v[4], const span_tint& tint, uint16_t* out) {
  if (!tint.identity)
    for (int c = 0; c < 4; ++c) v[c] = (v[c] * uint32_t(tint.m[c]) + 32768) >> 16;
  for (int c = 0; c < 3; ++c) out[c] = uint16_t(std::min(v[c], v[3]));
  out[3] = uint16_t(v[3]);
}


}  // namespace

namespace {

#if defined(__SSE2__)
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
#endif

}  // namespace

// Subtexel positions along a span: q(i) = floor((c(i) − 0.5)·256 + 0.5) for c(i) = c0 + i·step texels, the
// texel left of the sample (q >> 8) and the weight of the next one (q & 255). Computed with an offset that
// keeps the value positive, so truncation is floor; the offset is a multiple of 256 and comes off again.
struct pos_steps {
  static constexpr double OFF = 4194304.0 * 2;  // 2^23
  double q0, dq;
  pos_steps(double c0, double step) : q0((c0 - 0.5) * 256.0 + 0.5 + OFF), dq(step * 256.0) {}
  int64_t q(int i) const {
    const double x = std::clamp(q0 + double(i) * dq, 0.0, 2147483647.0);
    return int64_t(x) - int64_t(OFF);
  }
#if defined(__SSE2__)
  __m128i lanes4(int i) const {
    const __m128d b = _mm_set1_pd(q0), d = _mm_set1_pd(dq);
    const __m128i a = _mm_cvttpd_epi32(_mm_add_pd(b, _mm_mul_pd(_mm_setr_pd(i, i + 1), d)));
    const __m128i c = _mm_cvttpd_epi32(_mm_add_pd(b, _mm_mul_pd(_mm_setr_pd(i + 2, i + 3), d)));
    return _mm_sub_epi32(_mm_unpacklo_epi64(a, c), _mm_set1_epi32(int(OFF)));
  }
#endif
};

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define CZ_AVX2_PATH 1
// Tint, keep colour <= alpha, then store or blend (normal) eight premultiplied pixels held lane-split:
// s0 = pixels [0 1 | 4 5], s1 = [2 3 | 6 7] of the group at i. That is the order in which packus and the
// byte unpacks of eight target pixels work per 128-bit lane, so the blend needs no lane crossing at all.
// no_min: colours are left as they are, not clamped to their alpha (opaque samples, or samples blended at once).
__attribute__((target("avx2"), always_inline)) inline void emit8_split_avx2(__m256i s0, __m256i s1, bool tinted,
                                                                           __m256i m, bool no_min, uint16_t* out,
                                                                           uint8_t* dst, int i, bool opaque) {
  const __m256i alpha_lanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
  const __m256i one = _mm256_and_si256(alpha_lanes, _mm256_set1_epi16(int16_t(PM_ONE)));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i k32512 = _mm256_set1_epi16(32512), k32897 = _mm256_set1_epi16(int16_t(32897));
  const __m256i k33025 = _mm256_set1_epi16(int16_t(33025)), k64 = _mm256_set1_epi16(64), k514 = _mm256_set1_epi16(514);
  if (tinted) {
    s0 = _mm256_mulhi_epu16(s0, m);
    s1 = _mm256_mulhi_epu16(s1, m);
  }
  if (!no_min) {
    s0 = _mm256_min_epi16(s0, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s0, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3)));
    s1 = _mm256_min_epi16(s1, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s1, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3)));
  }
  if (!dst) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + size_t(i) * 4), _mm256_permute2x128_si256(s0, s1, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + size_t(i) * 4 + 16), _mm256_permute2x128_si256(s0, s1, 0x31));
    return;
  }
  uint8_t* d = dst + size_t(i) * 4;
  const __m256i a0 = _mm256_and_si256(s0, alpha_lanes), a1 = _mm256_and_si256(s1, alpha_lanes);
  const bool all_opaque =
      opaque || _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi16(a0, one), _mm256_cmpeq_epi16(a1, one))) == -1;
  __m256i r0, r1;
  if (all_opaque) {
    r0 = _mm256_mulhi_epu16(_mm256_add_epi16(s0, k64), k514);
    r1 = _mm256_mulhi_epu16(_mm256_add_epi16(s1, k64), k514);
  } else if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_or_si256(a0, a1), zero)) == -1) {
    return;
  } else {
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    auto over = [&](__m256i sv, __m256i dd) __attribute__((target("avx2"), always_inline)) {
      __m256i a = _mm256_shufflelo_epi16(sv, _MM_SHUFFLE(3, 3, 3, 3));
      a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
      const __m256i ia = _mm256_subs_epu16(k32512, a);
      __m256i tt = _mm256_mulhi_epu16(_mm256_slli_epi16(dd, 8), _mm256_slli_epi16(ia, 1));
      tt = _mm256_mulhi_epu16(tt, k32897);
      __m256i aa = _mm256_mulhi_epu16(_mm256_slli_epi16(a, 1), _mm256_slli_epi16(a, 1));
      aa = _mm256_mulhi_epu16(aa, k33025);
      const __m256i src = _mm256_or_si256(_mm256_andnot_si256(alpha_lanes, sv), _mm256_and_si256(alpha_lanes, aa));
      return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_add_epi16(src, tt), k64), k514);
    };
    r0 = over(s0, _mm256_unpacklo_epi8(dv, zero));
    r1 = over(s1, _mm256_unpackhi_epi8(dv, zero));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_packus_epi16(r0, r1));
}

// The same for pixels in order: v0 = pixels 0–3, v1 = 4–7. Samples blended at once are not clamped to their
// alpha (a unit above it is far below a level).
__attribute__((target("avx2"), always_inline)) inline void emit8_avx2(__m256i v0, __m256i v1, bool tinted,
                                                                     __m256i m, bool opaque, uint16_t* out,
                                                                     uint8_t* dst, int i) {
  emit8_split_avx2(_mm256_permute2x128_si256(v0, v1, 0x20), _mm256_permute2x128_si256(v0, v1, 0x31), tinted, m,
                   opaque || dst, out, dst, i, opaque);
}

// Bilinear along a span in any direction, eight pixels a step, for machines with AVX2 (checked at run time; the
// build itself targets any x86-64). Every helper is spelled out in the body: a function without the target
// attribute cannot hold these instructions. Rotated sprites and rig quads spend nearly all their time here.
// The tricks, each worth a good part of the time:
// - Filtered as two 16-bit lerps, down then across, each a + round((b − a)·f/256) by one pmulhrsw with f·128,
//   instead of four 32-bit products per channel: the weights stay the 8-bit ones of the exact sampler, and the
//   two roundings cost at most one 16-bit unit (1/127.5 of an 8-bit level).
// - Each 2 × 2 footprint is two 128-bit loads (texel pair of the upper row, pair of the lower) from the
//   premultiplied padded copy; a register holds pixel k in its low lane and k + 4 in its high one, so every
//   weight broadcast is an in-lane shuffle and the results come out lane-split, ready for the blend.
// - Positions step in 32.32 fixed point (64-bit adds, the integer parts picked out by one shuffle): over a span
//   of thousands of pixels the drift stays below 2^-20 of a subtexel step, where a 16.16 step would drift
//   across several and move hard alpha edges.
// The last n % 8 pixels (or a span shorter than eight) go through the same code on a scratch copy of the
// target pixels, with positions clamped into the padded texture (lanes past the end may point anywhere).
// With `dst` the samples are blended (normal) onto the straight target pixels there, else written to `out`.
// qu0, qv0: subtexel positions of pixel 0 (pos_steps units without the offset), dqu, dqv their steps;
// clamp_q: the lowest and highest subtexel position of u, then of v. Does all n pixels.
__attribute__((target("avx2"))) static void bilinear8_avx2(const uint16_t* base, ptrdiff_t row, int stride,
                                                           double qu0, double dqu, double qv0, double dqv, int n,
                                                           const int32_t clamp_q[4], const uint16_t* tint8,
                                                           bool tinted, bool opaque, uint16_t* out, uint8_t* dst) {
  // Truncated, not rounded (llround is a library call per row here): the error is below 2^-32 of a subtexel.
  // |q| < 2^24 and |dq| < 2^21 (steps_ok), so the products stay far inside 64 bits.
  constexpr double ONE = 4294967296.0;  // 2^32
  const int64_t U = int64_t(qu0 * ONE), V = int64_t(qv0 * ONE);
  const int64_t dU = int64_t(dqu * ONE), dV = int64_t(dqv * ONE);
  // Pixels [0 1 | 4 5] in one register and [2 3 | 6 7] in the other: the high halves of both, shuffled
  // together per lane, are then pixels 0–3 in the low lane and 4–7 in the high one.
  __m256i ua = _mm256_setr_epi64x(U, U + dU, U + 4 * dU, U + 5 * dU);
  __m256i ub = _mm256_setr_epi64x(U + 2 * dU, U + 3 * dU, U + 6 * dU, U + 7 * dU);
  __m256i va = _mm256_setr_epi64x(V, V + dV, V + 4 * dV, V + 5 * dV);
  __m256i vb = _mm256_setr_epi64x(V + 2 * dV, V + 3 * dV, V + 6 * dV, V + 7 * dV);
  const __m256i su8 = _mm256_set1_epi64x(8 * dU), sv8 = _mm256_set1_epi64x(8 * dV);
  const __m256i lo16 = _mm256_set1_epi32(0xffff);
  const __m256i stride_pair = _mm256_set1_epi32(int(1u | uint32_t(stride) << 16));
  // The low byte of each 32-bit lane into both of its 16-bit halves.
  const __m256i low_byte_twice = _mm256_setr_epi8(0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1, 0, -1, 0,
                                                  -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1);
  const __m256i m = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tint8)));
  alignas(32) int32_t idx[8];
  auto q8 = [&](__m256i a, __m256i b) __attribute__((target("avx2"), always_inline)) {
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
  };
  // Eight pixels from their subtexel positions (q >> 8 the texel, q & 255 the weight), written through
  // emit8_split_avx2 to o / d at pixel `at`.
  auto group = [&](__m256i qx, __m256i qy, uint16_t* o, uint8_t* d, int at) __attribute__((target("avx2"), always_inline)) {
    // idx = ix + iy·stride through one madd of (ix, iy) 16-bit pairs; ix >= −1 and iy >= −1 fit.
    const __m256i ix = _mm256_srai_epi32(qx, 8), iy = _mm256_srai_epi32(qy, 8);
    _mm256_store_si256(reinterpret_cast<__m256i*>(idx),
                       _mm256_madd_epi16(_mm256_or_si256(_mm256_and_si256(ix, lo16), _mm256_slli_epi32(iy, 16)),
                                         stride_pair));
    // Weights as f·128 in both 16-bit halves of each pixel's 32-bit lane.
    const __m256i fx = _mm256_slli_epi16(_mm256_shuffle_epi8(qx, low_byte_twice), 7);
    const __m256i fy = _mm256_slli_epi16(_mm256_shuffle_epi8(qy, low_byte_twice), 7);
    // Pixels k (low lane) and k + 4 (high lane): down the column pair, giving [left | right] per lane.
    auto down = [&](int k, __m256i w) __attribute__((target("avx2"), always_inline)) {
      const uint16_t* pa = base + ptrdiff_t(idx[k]) * 4;
      const uint16_t* pb = base + ptrdiff_t(idx[k + 4]) * 4;
      const __m256i top = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(pb), reinterpret_cast<const __m128i*>(pa));
      const __m256i bot = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(pb + row),
                                              reinterpret_cast<const __m128i*>(pa + row));
      return _mm256_add_epi16(top, _mm256_mulhrs_epi16(_mm256_sub_epi16(bot, top), w));
    };
    const __m256i c0 = down(0, _mm256_shuffle_epi32(fy, _MM_SHUFFLE(0, 0, 0, 0)));
    const __m256i c1 = down(1, _mm256_shuffle_epi32(fy, _MM_SHUFFLE(1, 1, 1, 1)));
    const __m256i c2 = down(2, _mm256_shuffle_epi32(fy, _MM_SHUFFLE(2, 2, 2, 2)));
    const __m256i c3 = down(3, _mm256_shuffle_epi32(fy, _MM_SHUFFLE(3, 3, 3, 3)));
    // Across: left halves of pixels [0 1 | 4 5] against their right halves, then [2 3 | 6 7].
    auto across = [&](__m256i a, __m256i b, __m256i w) __attribute__((target("avx2"), always_inline)) {
      const __m256i l = _mm256_unpacklo_epi64(a, b), r = _mm256_unpackhi_epi64(a, b);
      return _mm256_add_epi16(l, _mm256_mulhrs_epi16(_mm256_sub_epi16(r, l), w));
    };
    // Blended at once, the two roundings may leave a colour a unit above its alpha, far below a level:
    // only samples that are kept (`out`) get the invariant enforced.
    emit8_split_avx2(across(c0, c1, _mm256_shuffle_epi32(fx, _MM_SHUFFLE(1, 1, 0, 0))),
                     across(c2, c3, _mm256_shuffle_epi32(fx, _MM_SHUFFLE(3, 3, 2, 2))), tinted, m, opaque || d, o, d,
                     at, opaque);
  };
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    group(q8(ua, ub), q8(va, vb), out, dst, i);
    ua = _mm256_add_epi64(ua, su8);
    ub = _mm256_add_epi64(ub, su8);
    va = _mm256_add_epi64(va, sv8);
    vb = _mm256_add_epi64(vb, sv8);
  }
  const int rest = n - i;
  if (rest > 0) {
    const __m256i qx = _mm256_min_epi32(_mm256_max_epi32(q8(ua, ub), _mm256_set1_epi32(clamp_q[0])),
                                        _mm256_set1_epi32(clamp_q[1]));
    const __m256i qy = _mm256_min_epi32(_mm256_max_epi32(q8(va, vb), _mm256_set1_epi32(clamp_q[2])),
                                        _mm256_set1_epi32(clamp_q[3]));
    // Masked loads and stores move only the pixels of the span (masked-off lanes never touch memory).
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    alignas(32) uint16_t o16[32];
    alignas(32) uint8_t d8[32];
    if (dst) {
      int* d = reinterpret_cast<int*>(dst + size_t(i) * 4);
      const __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), lane);
      _mm256_store_si256(reinterpret_cast<__m256i*>(d8), _mm256_maskload_epi32(d, keep));
      group(qx, qy, o16, d8, 0);
      _mm256_maskstore_epi32(d, keep, _mm256_load_si256(reinterpret_cast<const __m256i*>(d8)));
    } else {
      group(qx, qy, o16, nullptr, 0);
      int* o = reinterpret_cast<int*>(out + size_t(i) * 4);
      const __m256i lo = _mm256_cmpgt_epi32(_mm256_set1_epi32(2 * rest), lane);
      const __m256i hi = _mm256_cmpgt_epi32(_mm256_set1_epi32(2 * rest - 8), lane);
      _mm256_maskstore_epi32(o, lo, _mm256_load_si256(reinterpret_cast<const __m256i*>(o16)));
      _mm256_maskstore_epi32(o + 8, hi, _mm256_load_si256(reinterpret_cast<const __m256i*>(o16 + 16)));
    }
  }
}

// The horizontal filter of sample_bilinear_row (texel pair at src + off[i], weights (256 − fx) | fx << 16 in
// wt[i]), four pixels a step: magnified rows spend half their time here, once per source row. As in
// bilinear8_avx2, one 16-bit lerp t0 + round((t1 − t0)·fx/256) by pmulhrsw with fx·128 (the same result as
// the weighted sum rounded >> 8, within half a unit), pixels i and i + 2 in one register, i + 1 and i + 3 in
// the other, so that one unpack puts them back in order. Writes pixels [0, n − n % 4) to h; returns how many.
__attribute__((target("avx2"))) static int hfilter4_avx2(const uint16_t* src, const int32_t* off,
                                                         const uint32_t* wt, int n, uint16_t* h) {
  // fx·128 of pixel 0 (low lane) and 2 (high lane) in every 16-bit slot of the low half; then 1 and 3.
  const __m256i pick02 = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9,
                                          8, 9, 8, 9, 8, 9);
  const __m256i pick13 = _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 12, 13, 12, 13, 12, 13, 12,
                                          13, 12, 13, 12, 13, 12, 13, 12, 13);
  auto lerp2 = [&](int a, int b, __m256i w) __attribute__((target("avx2"), always_inline)) {
    const __m256i p = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(src + off[b]),
                                          reinterpret_cast<const __m128i*>(src + off[a]));
    return _mm256_add_epi16(p, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_srli_si256(p, 8), p), w));
  };
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256i w4 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(wt + i)));
    const __m256i f = _mm256_slli_epi32(_mm256_srli_epi32(w4, 16), 7);
    const __m256i a = lerp2(i, i + 2, _mm256_shuffle_epi8(f, pick02));
    const __m256i b = lerp2(i + 1, i + 3, _mm256_shuffle_epi8(f, pick13));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(h + size_t(i) * 4), _mm256_unpacklo_epi64(a, b));
  }
  return i;
}

// Bilinear of an unscaled row moved by a fraction of a texel: pixel i reads texels k + i, k + i + 1 of rows
// r0 and r0 + row with one set of 2 × 2 weights (w00 | w01 << 16 on top, w10 | w11 << 16 below), the
// arithmetic of sample_bilinear, four pixels a step. Writes pixels [0, n − n % 4) to out; returns how many.
__attribute__((target("avx2"))) static int shifted4_avx2(const uint16_t* r0, ptrdiff_t row, uint32_t top,
                                                         uint32_t bottom, int n, uint16_t* out) {
  const __m256i wt = _mm256_set1_epi32(int(top)), wb = _mm256_set1_epi32(int(bottom));
  const __m256i half = _mm256_set1_epi32(8192);
  const uint16_t* r1 = r0 + row;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint16_t* p0 = r0 + size_t(i) * 4;
    const uint16_t* p1 = r1 + size_t(i) * 4;
    // Texels i..i + 3 beside i + 1..i + 4: unpacking pairs each pixel's two texels channel by channel,
    // pixels [i | i + 2] from the low halves and [i + 1 | i + 3] from the high ones.
    const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p0));
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p0 + 4));
    const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p1));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p1 + 4));
    const __m256i even = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(a0, b0), wt),
                                          _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, b1), wb));
    const __m256i odd = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(a0, b0), wt),
                                         _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, b1), wb));
    // packs interleaves the lanes back: [i, i + 1 | i + 2, i + 3], pixel order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + size_t(i) * 4),
                        _mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(even, half), 14),
                                           _mm256_srli_epi32(_mm256_add_epi32(odd, half), 14)));
  }
  return i;
}

// Tint and store, or blend, n premultiplied pixels already filtered into `px` (which may be `out` itself),
// eight a step. Returns the pixels done.
__attribute__((target("avx2"))) static int emit_span_avx2(const uint16_t* px, int n, const uint16_t* tint8,
                                                          bool tinted, bool opaque, uint16_t* out, uint8_t* dst) {
  const __m256i m = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tint8)));
  int i = 0;
  for (; i + 8 <= n; i += 8)
    emit8_avx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + size_t(i) * 4)),
               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + size_t(i) * 4 + 16)), tinted, m, opaque, out,
               dst, i);
  return i;
}

// The magnified-row blend of sample_bilinear_row between two source rows already filtered across, eight
// pixels a step: at 2× and larger this loop is the whole per-pixel cost, and 256-bit lanes halve it. Here the
// lerp is a + round((b − a)·fy/256) by pmulhrsw, which (unlike the SSE2 loop's truncating multiply) never dips
// below zero. Pixels [i, end) of the run; returns where it stopped.
__attribute__((target("avx2"))) static int magnified8_avx2(const uint16_t* h0, const uint16_t* h1, int fy, int i,
                                                           int end, const uint16_t* tint8, bool tinted,
                                                           bool opaque, uint16_t* out, uint8_t* dst) {
  const __m256i f7 = _mm256_set1_epi16(int16_t(fy << 7));
  const __m256i m = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tint8)));
  auto vpix4 = [&](int k) __attribute__((target("avx2"), always_inline)) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h0 + size_t(k) * 4));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h1 + size_t(k) * 4));
    return _mm256_add_epi16(a, _mm256_mulhrs_epi16(_mm256_sub_epi16(b, a), f7));
  };
  for (; i + 8 <= end; i += 8) emit8_avx2(vpix4(i), vpix4(i + 4), tinted, m, opaque, out, dst, i);
  return i;
}

bool cpu_has_avx2() {
  // A property of the machine, asked once. CZ_GFX_NO_AVX2=1 forces the SSE2 loops (to compare the two).
  static const bool has = __builtin_cpu_supports("avx2") && !std::getenv("CZ_GFX_NO_AVX2");
  return has;
}
#endif

void sample_bilinear(const premul_tex& t, double u0, double v0, double dudx, double dvdx, int n,
                     const span_tint& tint, uint16_t* out, uint8_t* dst) {
  // Every pixel's subtexel position is computed from the span's start in double, as the exact sampler does:
  // stepping in fixed point would drift across a 1/256 rounding now and then, and at a hard alpha edge that
  // moves the result by more than a level.
  const pos_steps px{u0, dudx}, py{v0, dvdx};
  const int maxx = t.w - 1, maxy = t.h - 1;
  const size_t row = size_t(t.stride) * 4;
#if defined(__SSE2__)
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
                     py.dq, n, clamp_q, t8, tinted, opaque, out, dst);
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
#else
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
#endif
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

void sample_bilinear_row(const premul_tex& t, double u0, double v, double dudx, int n, const span_tint& tint,
                         uint16_t* out, row_cache& rc, uint8_t* dst, bool rows_magnified, int first,
                         int count) {
  if (count < 0 || first < 0 || first + count > n) {
    first = 0;
    count = n;
  }
#if !defined(__SSE2__)
  sample_bilinear(t, u0 + dudx * first, v, dudx, 0.0, count, tint, out ? out + size_t(first) * 4 : nullptr,
                  dst ? dst + size_t(first) * 4 : nullptr);
  (void)rc;
  (void)rows_magnified;
#else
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
#endif
}

float4 sample_exact(const pixmap& t, double u, double v, bool bilinear) {
  if (t.empty() || !std::isfinite(u) || !std::isfinite(v)) return {};
  auto texel = [&](int x, int y, double p[4]) {
    const uint8_t* q = t.row(std::clamp(y, 0, t.h - 1)) + size_t(std::clamp(x, 0, t.w - 1)) * 4;
    const double a = q[3] / 255.0;
    p[0] = q[0] / 255.0 * a;
    p[1] = q[1] / 255.0 * a;
    p[2] = q[2] / 255.0 * a;
    p[3] = a;
  };
  // A sample that lands on one texel returns it as stored, colour of transparent texels included.
  auto stored = [&](int x, int y) {
    const uint8_t* q = t.row(std::clamp(y, 0, t.h - 1)) + size_t(std::clamp(x, 0, t.w - 1)) * 4;
    return float4{q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, q[3] / 255.0f};
  };
  double acc[4] = {0, 0, 0, 0};
  if (!bilinear) {
    const double cu = std::clamp(u, -1.0, double(t.w) + 1), cv = std::clamp(v, -1.0, double(t.h) + 1);
    return stored(int(std::floor(cu)), int(std::floor(cv)));
  } else {
    int ix, iy, fx, fy;
    subtexel(std::clamp(u, -1.0, double(t.w) + 1), ix, fx);
    subtexel(std::clamp(v, -1.0, double(t.h) + 1), iy, fy);
    if (fx == 0 && fy == 0) return stored(ix, iy);
    const double wx = fx / 256.0, wy = fy / 256.0;
    const double w[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
    const int ox[4] = {0, 1, 0, 1}, oy[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
      double p[4];
      texel(ix + ox[k], iy + oy[k], p);
      for (int c = 0; c < 4; ++c) acc[c] += w[k] * p[c];
    }
  }
  if (acc[3] <= 0) return {0, 0, 0, 0};
  return {float(acc[0] / acc[3]), float(acc[1] / acc[3]), float(acc[2] / acc[3]), float(acc[3])};
}

}  // namespace engine::gfx
