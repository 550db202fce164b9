// The AVX2 sampler kernels: eight-pixel bilinear spans, the horizontal filter and the magnified-row blend of
// sample_bilinear_row, unscaled shifted rows, tint-and-blend of filtered spans, premultiplied rows and faded
// unscaled spans. Chosen at run time by the SSE2 spans (sampler_sse2.cpp) and make_premul through cpu_has_avx2();
// CZ_GFX_NO_AVX2=1 turns them off.
#include "engine/gfx/sampler_kernels.hpp"

#if defined(CZ_AVX2_PATH)

#include <immintrin.h>

#include <cstdlib>
#include <cstring>

#include "engine/gfx/blend_kernels.hpp"

namespace engine::gfx {

// Tint, keep colour <= alpha, then store or blend (normal) eight premultiplied pixels held lane-split:
// s0 = pixels [0 1 | 4 5], s1 = [2 3 | 6 7] of the group at i. That is the order in which packus and the
// byte unpacks of eight target pixels work per 128-bit lane, so the blend needs no lane crossing at all.
// no_min: colours are left as they are, not clamped to their alpha (opaque samples, or samples blended at once).
__attribute__((target("avx2"), always_inline)) static inline void emit8_split_avx2(__m256i s0, __m256i s1, bool tinted,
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
__attribute__((target("avx2"), always_inline)) static inline void emit8_avx2(__m256i v0, __m256i v1, bool tinted,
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
// With `dst` the samples are blended (normal) onto the straight target pixels there, else written to `out`;
// blended, a group whose samples all fall in skip_of's clear blocks is left out before anything is loaded (a rig
// page's parts have clear insides and margins: a third of the groups of a big animal drawn whole), and one whose
// samples all fall in its blocks of one colour is that colour (the flat insides of magnified art).
// qu0, qv0: subtexel positions of pixel 0 (pos_steps units without the offset), dqu, dqv their steps;
// clamp_q: the lowest and highest subtexel position of u, then of v. Does all n pixels.
__attribute__((target("avx2"))) void bilinear8_avx2(const uint16_t* base, ptrdiff_t row, int stride,
                                                           double qu0, double dqu, double qv0, double dqv, int n,
                                                           const int32_t clamp_q[4], const uint16_t* tint8,
                                                           bool tinted, bool opaque, uint16_t* out, uint8_t* dst,
                                                           const premul_tex* skip_of) {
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
  // Blended onto the target, a group whose eight samples all lie in clear blocks is left out, one whose samples
  // all lie in blocks of one colour takes it (see premul_tex).
  const bool skipping = dst && skip_of && !skip_of->skip.empty();
  const int32_t* skip = skipping ? skip_of->skip.data() : nullptr;
  const __m256i skip_last_x = _mm256_set1_epi32(skipping ? skip_of->skip_cols - 1 : 0);
  const __m256i skip_last_y = _mm256_set1_epi32(skipping ? skip_of->skip_rows - 1 : 0);
  const __m256i skip_pair = _mm256_set1_epi32(int(1u | uint32_t(skipping ? skip_of->skip_cols : 0) << 16));
  auto q8 = [&](__m256i a, __m256i b) __attribute__((target("avx2"), always_inline)) {
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
  };
  // Eight pixels from their subtexel positions (q >> 8 the texel, q & 255 the weight), written through
  // emit8_split_avx2 to o / d at pixel `at`.
  auto group = [&](__m256i qx, __m256i qy, uint16_t* o, uint8_t* d, int at) __attribute__((target("avx2"), always_inline)) {
    // idx = ix + iy·stride through one madd of (ix, iy) 16-bit pairs; ix >= −1 and iy >= −1 fit.
    const __m256i ix = _mm256_srai_epi32(qx, 8), iy = _mm256_srai_epi32(qy, 8);
    if (skip && d) {
      // The block of each sample's first texel (the border column or row counted with the edge's block).
      static_assert(premul_tex::SKIP_BLOCK == 8, "blocks of eight texels: a shift by three");
      const __m256i zero = _mm256_setzero_si256();
      const __m256i bx = _mm256_min_epi32(_mm256_srai_epi32(_mm256_max_epi32(ix, zero), 3), skip_last_x);
      const __m256i by = _mm256_min_epi32(_mm256_srai_epi32(_mm256_max_epi32(iy, zero), 3), skip_last_y);
      const __m256i block = _mm256_madd_epi16(_mm256_or_si256(bx, _mm256_slli_epi32(by, 16)), skip_pair);
      const __m256i all = _mm256_i32gather_epi32(skip, block, 4);
      const int32_t first = _mm256_cvtsi256_si32(all);
      if (first != 0 && _mm256_movemask_epi8(_mm256_cmpeq_epi32(all, _mm256_set1_epi32(first))) == -1) {
        // Only clear texels: the target stays as it is.
        if (first == 1) return;
        // Only texels of one colour: every sample is that texel, as the weighted sums give it.
        int64_t texel;
        std::memcpy(&texel, base + ptrdiff_t(first - 2) * 4, 8);
        const __m256i c = _mm256_set1_epi64x(texel);
        emit8_split_avx2(c, c, tinted, m, opaque || d, o, d, at, opaque);
        return;
      }
    }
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
__attribute__((target("avx2"))) int hfilter4_avx2(const uint16_t* src, const int32_t* off,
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
__attribute__((target("avx2"))) int shifted4_avx2(const uint16_t* r0, ptrdiff_t row, uint32_t top,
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
__attribute__((target("avx2"))) int emit_span_avx2(const uint16_t* px, int n, const uint16_t* tint8,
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
__attribute__((target("avx2"))) int magnified8_avx2(const uint16_t* h0, const uint16_t* h1, int fy, int i,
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

// Straight RGBA8 pixels premultiplied into the 16-bit units of blend_kernels.hpp, (c·a + 1) >> 1 and alpha
// (a·255 + 1) >> 1, as premultiply16 does: each product is at most 65025, so the low 16 bits of the 16-bit
// multiply hold it whole and one more unit still fits. v holds four pixels' bytes unpacked to 16 bits.
__attribute__((target("avx2"), always_inline)) static inline __m256i premul4_avx2(__m256i v) {
  __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  a = _mm256_blend_epi16(a, _mm256_set1_epi16(255), 0x88);  // alpha times 255
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(v, a), _mm256_set1_epi16(1)), 1);
}

// The body of a premultiplied row (make_premul's rows, one-row span textures), eight texels a step: texels
// [0, n − n % 8) of s into d. Returns how many.
__attribute__((target("avx2"))) int premul_row_avx2(const uint8_t* s, int n, uint16_t* d) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + size_t(i) * 4));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + size_t(i) * 4 + 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + size_t(i) * 4), premul4_avx2(_mm256_cvtepu8_epi16(lo)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + size_t(i) * 4 + 16), premul4_avx2(_mm256_cvtepu8_epi16(hi)));
  }
  return i;
}

// One row of a picture's blocks of eight texels, eight texels a step (make_premul's block kinds): for each of the
// n / 8 whole blocks of the row at s, same[b] is cleared unless its eight texels all equal ref[b], clear[b]
// unless all have alpha 0. Returns how many blocks it did.
__attribute__((target("avx2"))) int block_row_avx2(const uint8_t* s, int n, const uint32_t* ref, uint8_t* same,
                                                   uint8_t* clear) {
  const __m256i alpha = _mm256_set1_epi32(int(0xff000000u));
  const __m256i zero = _mm256_setzero_si256();
  const int blocks = n / 8;
  for (int b = 0; b < blocks; ++b) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + size_t(b) * 32));
    same[b] &= uint8_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(v, _mm256_set1_epi32(int(ref[b])))) == -1);
    clear[b] &= uint8_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(v, alpha), zero)) == -1);
  }
  return blocks;
}

// A texel-aligned, unscaled span of straight texels tinted and blended (normal) onto the straight target
// pixels at dst, eight a step: the premultiplied texels never leave the registers. Per group the arithmetic of
// emit_span_avx2 on the premultiplied row (blended at once, so colours are not clamped to their alpha); the
// byte unpacks of eight source pixels give the lane-split order emit8_split_avx2 wants. Returns the pixels done,
// n − n % 8.
__attribute__((target("avx2"))) int faded_span_avx2(const uint8_t* src, int n, const uint16_t* tint8, bool tinted,
                                                    uint8_t* dst) {
  const __m256i m = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tint8)));
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + size_t(i) * 4));
    emit8_split_avx2(premul4_avx2(_mm256_unpacklo_epi8(v, zero)), premul4_avx2(_mm256_unpackhi_epi8(v, zero)),
                     tinted, m, true, nullptr, dst, i, false);
  }
  return i;
}

bool cpu_has_avx2() {
  // A property of the machine, asked once. CZ_GFX_NO_AVX2=1 forces the SSE2 loops (to compare the two).
  static const bool has = __builtin_cpu_supports("avx2") && !std::getenv("CZ_GFX_NO_AVX2");
  return has;
}

}  // namespace engine::gfx

#endif
