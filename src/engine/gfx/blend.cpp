// The blend stage: the GPU blend equation on straight RGBA8, generic and fast paths.
// The generic path evaluates the factor pair per channel in integers (exact rounding); the fast loops cover the
// normal blend from premultiplied sources, copies and fills, with SSE2 where the compiler offers it.
#include "engine/gfx/blend.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/gfx/blend_kernels.hpp"
#include "engine/gfx/shader.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define CZ_AVX2_BLEND 1
#endif

namespace engine::gfx {
namespace {

// Factor (0..255 for 0..1) of one channel; `alpha_channel` picks the alpha column of saturate.
inline uint32_t factor(blend_factor f, const uint8_t* s, const uint8_t* d, int c, bool alpha_channel) {
  switch (f) {
    case blend_factor::zero: return 0;
    case blend_factor::one: return 255;
    case blend_factor::src_colour: return s[c];
    case blend_factor::inv_src_colour: return 255u - s[c];
    case blend_factor::src_alpha: return s[3];
    case blend_factor::inv_src_alpha: return 255u - s[3];
    case blend_factor::dest_alpha: return d[3];
    case blend_factor::inv_dest_alpha: return 255u - d[3];
    case blend_factor::dest_colour: return d[c];
    case blend_factor::inv_dest_colour: return 255u - d[c];
    case blend_factor::src_alpha_saturate:
      return alpha_channel ? 255u : std::min<uint32_t>(s[3], 255u - d[3]);
  }
  return 0;
}

inline void blend_one(const blend_state& st, const uint8_t* s, uint8_t* d) {
  uint8_t out[4];
  if (!st.enabled) {
    std::memcpy(out, s, 4);
  } else {
    const blend_mode& m = st.mode;
    for (int c = 0; c < 3; ++c) {
      const uint32_t x = s[c] * factor(m.src_colour, s, d, c, false) + d[c] * factor(m.dst_colour, s, d, c, false);
      out[c] = uint8_t(std::min<uint32_t>(255, div255(x)));
    }
    const uint32_t x = s[3] * factor(m.src_alpha, s, d, 3, true) + d[3] * factor(m.dst_alpha, s, d, 3, true);
    out[3] = uint8_t(std::min<uint32_t>(255, div255(x)));
  }
  if (st.mask.r) d[0] = out[0];
  if (st.mask.g) d[1] = out[1];
  if (st.mask.b) d[2] = out[2];
  if (st.mask.a) d[3] = out[3];
}

// One pixel of the normal blend from a 16-bit premultiplied source (see blend_kernels.hpp).
inline void over_premul_one(const uint16_t* s, uint8_t* d) {
  const uint32_t a = s[3], ia = a >= 32512 ? 0 : 32512 - a;
  for (int c = 0; c < 3; ++c) {
    const uint32_t sum = s[c] + (d[c] * ia + 127) / 255;
    d[c] = uint8_t(std::min<uint32_t>(255, (sum * 2 + 127) / 255));
  }
  const uint32_t sum = (a * a * 2 + 32512) / 65025 + (d[3] * ia + 127) / 255;
  d[3] = uint8_t(std::min<uint32_t>(255, (sum * 2 + 127) / 255));
}

}  // namespace

rgba8 blend_pixel(const blend_state& s, rgba8 src, rgba8 dst) {
  uint8_t sp[4] = {src.r, src.g, src.b, src.a};
  uint8_t dp[4] = {dst.r, dst.g, dst.b, dst.a};
  blend_one(s, sp, dp);
  return {dp[0], dp[1], dp[2], dp[3]};
}

void blend_span(const blend_state& s, const uint8_t* src, uint8_t* dst, int n) {
  const bool all = s.mask.r && s.mask.g && s.mask.b && s.mask.a;
  if (!s.enabled && all) {
    copy_span(src, dst, n);
    return;
  }
  // Colour laid over, alpha kept: how paint and dots are clipped to a part. The same integer equation as
  // blend_one, without its per-channel factor look-ups.
  static constexpr blend_mode CLIP{blend_factor::src_alpha, blend_factor::inv_src_alpha, blend_factor::zero,
                                   blend_factor::one};
  if (s.enabled && all && s.mode == CLIP) {
    for (int i = 0; i < n; ++i) {
      const uint8_t* p = src + i * 4;
      uint8_t* d = dst + i * 4;
      const uint32_t a = p[3], ia = 255 - a;
      if (a == 0) continue;
      for (int c = 0; c < 3; ++c) d[c] = uint8_t(std::min<uint32_t>(255, div255(p[c] * a + d[c] * ia)));
    }
    return;
  }
  for (int i = 0; i < n; ++i) blend_one(s, src + i * 4, dst + i * 4);
}

namespace {

inline float factor_f(blend_factor f, const float* s, const float* d, int c) {
  switch (f) {
    case blend_factor::zero: return 0;
    case blend_factor::one: return 1;
    case blend_factor::src_colour: return s[c];
    case blend_factor::inv_src_colour: return 1 - s[c];
    case blend_factor::src_alpha: return s[3];
    case blend_factor::inv_src_alpha: return 1 - s[3];
    case blend_factor::dest_alpha: return d[3];
    case blend_factor::inv_dest_alpha: return 1 - d[3];
    case blend_factor::dest_colour: return d[c];
    case blend_factor::inv_dest_colour: return 1 - d[c];
    case blend_factor::src_alpha_saturate: return c == 3 ? 1 : std::min(s[3], 1 - d[3]);
  }
  return 0;
}

inline uint8_t level(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return uint8_t(v * 255.0f + 0.5f);
}

}  // namespace

void blend_span_float(const blend_state& st, const float4* src, uint8_t* dst, int n) {
  const bool m[4] = {st.mask.r, st.mask.g, st.mask.b, st.mask.a};
  for (int i = 0; i < n; ++i) {
    uint8_t* d8 = dst + size_t(i) * 4;
    const float4& q = src[i];
    float s[4] = {q.r, q.g, q.b, q.a};
    for (float& v : s) v = v > 0 ? (v < 1 ? v : 1) : 0;  // NaN from a shader becomes 0
    const float d[4] = {d8[0] / 255.0f, d8[1] / 255.0f, d8[2] / 255.0f, d8[3] / 255.0f};
    uint8_t out[4];
    for (int c = 0; c < 4; ++c) {
      if (!st.enabled) {
        out[c] = level(s[c]);
        continue;
      }
      const blend_factor fs = c == 3 ? st.mode.src_alpha : st.mode.src_colour;
      const blend_factor fd = c == 3 ? st.mode.dst_alpha : st.mode.dst_colour;
      out[c] = level(s[c] * factor_f(fs, s, d, c) + d[c] * factor_f(fd, s, d, c));
    }
    for (int c = 0; c < 4; ++c)
      if (m[c]) d8[c] = out[c];
  }
}

namespace {

// The factor reads the source only (so it is the same for every pixel of a flat colour).
bool source_only(blend_factor f) {
  switch (f) {
    case blend_factor::dest_alpha:
    case blend_factor::inv_dest_alpha:
    case blend_factor::dest_colour:
    case blend_factor::inv_dest_colour:
    case blend_factor::src_alpha_saturate:
      return false;
    default:
      return true;
  }
}

}  // namespace

bool blend_flat_span_float(const blend_state& st, float4 colour, uint8_t* dst, int n) {
  const blend_mode& m = st.mode;
  if (!st.enabled || !source_only(m.src_colour) || !source_only(m.dst_colour) || !source_only(m.src_alpha) ||
      !source_only(m.dst_alpha))
    return false;
  // Each channel is s·fs + d·fd with s, fs and fd the same for every pixel: worked out once, the same float
  // operations in the same order as blend_span_float.
  float s[4] = {colour.r, colour.g, colour.b, colour.a};
  for (float& v : s) v = v > 0 ? (v < 1 ? v : 1) : 0;
  const float none[4] = {0, 0, 0, 0};
  float a[4], b[4];
  for (int c = 0; c < 4; ++c) {
    const blend_factor fs = c == 3 ? m.src_alpha : m.src_colour;
    const blend_factor fd = c == 3 ? m.dst_alpha : m.dst_colour;
    a[c] = s[c] * factor_f(fs, s, none, c);
    b[c] = factor_f(fd, s, none, c);
  }
  const bool mask[4] = {st.mask.r, st.mask.g, st.mask.b, st.mask.a};
  for (int i = 0; i < n; ++i) {
    uint8_t* d8 = dst + size_t(i) * 4;
    for (int c = 0; c < 4; ++c)
      if (mask[c]) d8[c] = level(a[c] + (d8[c] / 255.0f) * b[c]);
  }
  return true;
}

#if defined(CZ_AVX2_BLEND)
// A copy of megabytes (a whole target) with the source read 2 KB ahead into L1: the hardware prefetchers alone
// leave it waiting on the last-level cache. In A/B runs of an 8 MB target copy on a busy machine it was some
// 10 % faster than the C library's copy in 32 KB pieces, level with a plain copy at best. Ordinary stores: a
// target copied is used again at once, and streaming stores (tried) go all the way to memory, which measured
// slower than the last-level cache the target still fits in.
__attribute__((target("avx2"))) static void copy_prefetched(const uint8_t* s, uint8_t* d, size_t n) {
  constexpr size_t AHEAD = 2048;
  size_t i = 0;
  for (; i + 128 <= n; i += 128) {
    // A prefetch past the end of the source is harmless (it never faults).
    _mm_prefetch(reinterpret_cast<const char*>(s + i + AHEAD), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(s + i + AHEAD + 64), _MM_HINT_T0);
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 32));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 64));
    const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 96));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 32), b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 64), c);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 96), e);
  }
  std::memcpy(d + i, s + i, n - i);
}
static bool has_avx2_copy() {
  static const bool has = __builtin_cpu_supports("avx2") && !std::getenv("CZ_GFX_NO_AVX2");
  return has;
}
#endif

void copy_span(const uint8_t* src, uint8_t* dst, int n) {
  // Source and target never overlap: a target drawn into itself is drawn from a snapshot.
  const size_t bytes = n > 0 ? size_t(n) * 4 : 0;
#if defined(CZ_AVX2_BLEND)
  if (bytes >= (size_t(1) << 20) && has_avx2_copy()) {
    copy_prefetched(src, dst, bytes);
    return;
  }
#endif
  // In pieces: for one copy of many megabytes the C library uses stores that bypass the caches, slower here,
  // where a frame's targets are used again at once and stay in the last-level cache.
  constexpr size_t PIECE = size_t(1) << 15;
  for (size_t off = 0; off < bytes; off += PIECE) std::memcpy(dst + off, src + off, std::min(PIECE, bytes - off));
}

void copy_with_opaque_alpha(const uint8_t* src, uint8_t* dst, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), _mm_or_si128(v, alpha));
  }
#endif
  for (; i < n; ++i) {
    std::memcpy(dst + i * 4, src + i * 4, 3);
    dst[i * 4 + 3] = 255;
  }
}

void fill_span(const uint8_t c[4], uint8_t* dst, int n) {
  uint32_t v;
  std::memcpy(&v, c, 4);
  for (int i = 0; i < n; ++i) std::memcpy(dst + i * 4, &v, 4);
}

void over_premul_span(const uint16_t* src, uint8_t* dst, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m128i one = _mm_and_si128(alpha_lanes, _mm_set1_epi16(int16_t(PM_ONE)));
  for (; i + 4 <= n; i += 4) {
    const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
    const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4 + 8));
    const __m128i a0 = _mm_and_si128(s0, alpha_lanes), a1 = _mm_and_si128(s1, alpha_lanes);
    const bool opaque = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a0, one), _mm_cmpeq_epi16(a1, one))) == 0xffff;
    uint8_t* d = dst + i * 4;
    if (opaque) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(levels(s0), levels(s1)));
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(a0, a1), zero)) == 0xffff) continue;
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i lo = over2(s0, _mm_unpacklo_epi8(dv, zero));
    const __m128i hi = over2(s1, _mm_unpackhi_epi8(dv, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    const uint16_t* s = src + i * 4;
    if (s[3] != 0) over_premul_one(s, dst + i * 4);
  }
}

#if defined(CZ_AVX2_BLEND)
namespace {

bool has_avx2() {
  // A property of the machine, asked once. CZ_GFX_NO_AVX2=1 forces the SSE2 loops (to compare the two).
  static const bool has = __builtin_cpu_supports("avx2") && !std::getenv("CZ_GFX_NO_AVX2");
  return has;
}

// over_straight_span eight pixels at a time; returns the pixels done (the caller finishes the rest).
__attribute__((target("avx2"))) int over_straight8(const uint8_t* src, uint8_t* dst, int n) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i amask = _mm256_set1_epi32(int(0xff000000u));
  const __m256i c255 = _mm256_set1_epi16(255), c128 = _mm256_set1_epi16(128), c257 = _mm256_set1_epi16(257);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i * 4));
    const __m256i sa = _mm256_and_si256(s, amask);
    uint8_t* d = dst + i * 4;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, amask)) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), s);
      continue;
    }
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, zero)) == -1) continue;
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    __m256i out[2];
    const __m256i ss[2] = {_mm256_unpacklo_epi8(s, zero), _mm256_unpackhi_epi8(s, zero)};
    const __m256i dd[2] = {_mm256_unpacklo_epi8(dv, zero), _mm256_unpackhi_epi8(dv, zero)};
    for (int k = 0; k < 2; ++k) {
      __m256i a = _mm256_shufflelo_epi16(ss[k], _MM_SHUFFLE(3, 3, 3, 3));
      a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
      const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(ss[k], a), _mm256_mullo_epi16(dd[k], _mm256_sub_epi16(c255, a)));
      out[k] = _mm256_mulhi_epu16(_mm256_add_epi16(x, c128), c257);
    }
    // unpack and pack both work per 128-bit lane, so the pixel order comes back as it went in.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_packus_epi16(out[0], out[1]));
  }
  return i;
}

// over_const_span's blend eight pixels at a time, with the source's terms worked out by the caller.
__attribute__((target("avx2"))) int over_const8(const uint16_t src[4], uint8_t* dst, int n) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i s = _mm256_setr_epi16(int16_t(src[0]), int16_t(src[1]), int16_t(src[2]), int16_t(src[3]),
                                      int16_t(src[0]), int16_t(src[1]), int16_t(src[2]), int16_t(src[3]),
                                      int16_t(src[0]), int16_t(src[1]), int16_t(src[2]), int16_t(src[3]),
                                      int16_t(src[0]), int16_t(src[1]), int16_t(src[2]), int16_t(src[3]));
  const __m256i alpha_lanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
  __m256i a = _mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
  a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
  const __m256i ia2 = _mm256_slli_epi16(_mm256_subs_epu16(_mm256_set1_epi16(32512), a), 1);
  __m256i aa = _mm256_mulhi_epu16(_mm256_slli_epi16(a, 1), _mm256_slli_epi16(a, 1));
  aa = _mm256_mulhi_epu16(aa, _mm256_set1_epi16(int16_t(33025)));
  const __m256i src64 = _mm256_add_epi16(
      _mm256_or_si256(_mm256_andnot_si256(alpha_lanes, s), _mm256_and_si256(alpha_lanes, aa)), _mm256_set1_epi16(64));
  const __m256i k255 = _mm256_set1_epi16(int16_t(32897)), k514 = _mm256_set1_epi16(514);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i * 4));
    __m256i out[2];
    const __m256i dd[2] = {_mm256_unpacklo_epi8(d, zero), _mm256_unpackhi_epi8(d, zero)};
    for (int k = 0; k < 2; ++k) {
      __m256i t = _mm256_mulhi_epu16(_mm256_slli_epi16(dd[k], 8), ia2);
      t = _mm256_mulhi_epu16(t, k255);
      out[k] = _mm256_mulhi_epu16(_mm256_add_epi16(src64, t), k514);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i * 4), _mm256_packus_epi16(out[0], out[1]));
  }
  return i;
}

}  // namespace
#endif

void over_straight_span(const uint8_t* src, uint8_t* dst, int n) {
  int i = 0;
#if defined(CZ_AVX2_BLEND)
  if (n >= 8 && has_avx2()) i = over_straight8(src, dst, n);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i amask = _mm_set1_epi32(int(0xff000000u));
  const __m128i c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128), c257 = _mm_set1_epi16(257);
  // Straight 8-bit source: s·a + d·(255 − a) on every lane (the alpha lane gives a·a), then / 255 rounded.
  // This is the GPU equation exactly, with no premultiplied rounding in between.
  auto blend2 = [&](__m128i s16, __m128i d16) {
    __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, _mm_sub_epi16(c255, a)));
    return _mm_mulhi_epu16(_mm_add_epi16(x, c128), c257);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
    const __m128i sa = _mm_and_si128(s, amask);
    uint8_t* d = dst + i * 4;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, amask)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), s);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xffff) continue;
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i lo = blend2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(dv, zero));
    const __m128i hi = blend2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(dv, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    const uint8_t* s = src + i * 4;
    uint8_t* d = dst + i * 4;
    const uint32_t a = s[3], ia = 255 - a;
    for (int c = 0; c < 4; ++c) d[c] = uint8_t(div255(s[c] * a + d[c] * ia));
  }
}

void over_const_span(const uint16_t src[4], uint8_t* dst, int n) {
  if (src[3] == 0) return;
  if (src[3] == PM_ONE) {
    const uint8_t c[4] = {uint8_t((src[0] * 2 + 127) / 255), uint8_t((src[1] * 2 + 127) / 255),
                          uint8_t((src[2] * 2 + 127) / 255), 255};
    fill_span(c, dst, n);
    return;
  }
  int i = 0;
#if defined(CZ_AVX2_BLEND)
  if (n >= 8 && has_avx2()) i = over_const8(src, dst, n);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i s = _mm_setr_epi16(int16_t(src[0]), int16_t(src[1]), int16_t(src[2]), int16_t(src[3]),
                                   int16_t(src[0]), int16_t(src[1]), int16_t(src[2]), int16_t(src[3]));
  // over2 with everything that depends on the source alone worked out once.
  const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
  a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i ia2 = _mm_slli_epi16(_mm_subs_epu16(_mm_set1_epi16(32512), a), 1);
  __m128i aa = _mm_mulhi_epu16(_mm_slli_epi16(a, 1), _mm_slli_epi16(a, 1));
  aa = _mm_mulhi_epu16(aa, _mm_set1_epi16(int16_t(33025)));
  const __m128i src64 = _mm_add_epi16(_mm_or_si128(_mm_andnot_si128(alpha_lanes, s), _mm_and_si128(alpha_lanes, aa)),
                                      _mm_set1_epi16(64));
  const __m128i k255 = _mm_set1_epi16(int16_t(32897)), k514 = _mm_set1_epi16(514);
  auto blend2 = [&](__m128i d16) {
    __m128i t = _mm_mulhi_epu16(_mm_slli_epi16(d16, 8), ia2);
    t = _mm_mulhi_epu16(t, k255);
    return _mm_mulhi_epu16(_mm_add_epi16(src64, t), k514);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i * 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4),
                     _mm_packus_epi16(blend2(_mm_unpacklo_epi8(d, zero)), blend2(_mm_unpackhi_epi8(d, zero))));
  }
#endif
  for (; i < n; ++i) over_premul_one(src, dst + i * 4);
}

void copy_opaque_span(const uint16_t* src, uint8_t* dst, int n) {
  for (int i = 0; i < n * 4; ++i) dst[i] = uint8_t(std::min<uint32_t>(255, (src[i] * 2u + 127) / 255));
}

}  // namespace engine::gfx
