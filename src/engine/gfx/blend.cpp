// The blend stage: the GPU blend equation on straight RGBA8, generic and fast paths.
// The generic path evaluates the factor pair per channel in integers (exact rounding); the fast loops cover the
// normal blend from premultiplied sources, copies and fills, with SSE2 where the compiler offers it.
#include "engine/gfx/blend.hpp"

#include <algorithm>
#include <cstring>

#include "engine/gfx/blend_kernels.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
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

inline void over_premul_one(const uint8_t* s, uint8_t* d) {
  const uint32_t a = s[3], ia = 255 - a;
  d[0] = uint8_t(div255(s[0] * 255u + d[0] * ia));
  d[1] = uint8_t(div255(s[1] * 255u + d[1] * ia));
  d[2] = uint8_t(div255(s[2] * 255u + d[2] * ia));
  d[3] = uint8_t(div255(a * a + d[3] * ia));
}

#if defined(__SSE2__)
// Two pixels at a time in 16-bit lanes: s (premultiplied) and d (straight), both unpacked.
inline __m128i over2(__m128i s, __m128i d) {
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
  a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i ia = _mm_sub_epi16(c255, a);
  // Colour lanes multiply by 255, the alpha lane by A (so it gives A·A).
  const __m128i k = _mm_or_si128(_mm_and_si128(alpha_lanes, a), _mm_andnot_si128(alpha_lanes, c255));
  __m128i x = _mm_add_epi16(_mm_mullo_epi16(s, k), _mm_mullo_epi16(d, ia));
  // round(x / 255) = ((x + 128) · 257) >> 16 for x <= 65025.
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_mulhi_epu16(x, _mm_set1_epi16(257));
}
#endif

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
  for (int i = 0; i < n; ++i) blend_one(s, src + i * 4, dst + i * 4);
}

void copy_span(const uint8_t* src, uint8_t* dst, int n) {
  if (n > 0) std::memmove(dst, src, size_t(n) * 4);
}

void fill_span(const uint8_t c[4], uint8_t* dst, int n) {
  uint32_t v;
  std::memcpy(&v, c, 4);
  for (int i = 0; i < n; ++i) std::memcpy(dst + i * 4, &v, 4);
}

void over_premul_span(const uint8_t* src, uint8_t* dst, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i amask = _mm_set1_epi32(int(0xff000000u));
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
    const __m128i sa = _mm_and_si128(s, amask);
    const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(sa, amask));
    if (opaque == 0xffff) {
      // Opaque premultiplied = straight: the source replaces the target.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), s);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xffff) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i * 4));
    const __m128i lo = over2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = over2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    const uint8_t* s = src + i * 4;
    if (s[3] == 255) {
      std::memcpy(dst + i * 4, s, 4);
    } else if (s[3] != 0) {
      over_premul_one(s, dst + i * 4);
    }
  }
}

void over_const_span(const uint8_t src[4], uint8_t* dst, int n) {
  if (src[3] == 255) {
    fill_span(src, dst, n);
    return;
  }
  if (src[3] == 0) return;
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  uint32_t v;
  std::memcpy(&v, src, 4);
  const __m128i s16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(v)), zero);
  for (; i + 4 <= n; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i * 4));
    const __m128i lo = over2(s16, _mm_unpacklo_epi8(d, zero));
    const __m128i hi = over2(s16, _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) over_premul_one(src, dst + i * 4);
}

}  // namespace engine::gfx
