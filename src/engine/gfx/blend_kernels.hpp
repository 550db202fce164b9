// Fast blend loops for the common cases, used by the rasteriser (not part of the public API).
// Fast-path sources are premultiplied with 16 bits a channel: colour c·a/2 and alpha a·255/2 (so one 8-bit level
// is 127.5 units, full alpha is PM_ONE), which keeps filtering from rounding to 8 bits before the blend.
// Destinations are straight RGBA8. The normal blend (src alpha / inverse src alpha for colour and alpha) is
//   colour = P + d·(1 − A),   alpha = A·A + da·(1 − A),  rounded to nearest 8-bit level,
// which is the straight-alpha GPU equation with the source colour term s·A taken from the premultiplied texel.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::gfx {

inline constexpr uint16_t PM_ONE = 32513;  // round(255 · 127.5)

// Premultiplied 16-bit value of a straight 8-bit pixel.
inline void premultiply16(const uint8_t* s, uint16_t* d) {
  const uint32_t a = s[3];
  d[0] = uint16_t((s[0] * a + 1) >> 1);
  d[1] = uint16_t((s[1] * a + 1) >> 1);
  d[2] = uint16_t((s[2] * a + 1) >> 1);
  d[3] = uint16_t((a * 255 + 1) >> 1);
}

// dst = normal-blend(src) for n pixels. Fully transparent sources are skipped and opaque ones written
// straight through, two at a time.
void over_premul_span(const uint16_t* src, uint8_t* dst, int n);
// The same from straight 8-bit pixels (texel-aligned draws read the image itself).
void over_straight_span(const uint8_t* src, uint8_t* dst, int n);
// The same with one premultiplied colour for every pixel.
void over_const_span(const uint16_t src[4], uint8_t* dst, int n);
// dst = the straight value of opaque premultiplied src (alpha must be PM_ONE).
void copy_opaque_span(const uint16_t* src, uint8_t* dst, int n);
// dst = src for n pixels (4 bytes each).
void copy_span(const uint8_t* src, uint8_t* dst, int n);
// dst = src with every alpha 255, for n pixels; src may be dst.
void copy_with_opaque_alpha(const uint8_t* src, uint8_t* dst, size_t n);
// dst = c for n pixels.
void fill_span(const uint8_t c[4], uint8_t* dst, int n);

// round(x / 255) for 0 <= x <= 2·255·255, exact.
inline uint32_t div255(uint32_t x) { return (2 * x + 255) / 510; }

#if defined(__SSE2__)
// Two pixels in 16-bit lanes: s premultiplied (16-bit), d straight (unpacked to 16 bits); returns 8-bit levels
// in 16-bit lanes.
inline __attribute__((always_inline)) __m128i over2(__m128i s, __m128i d) {
  const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
  a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i ia = _mm_subs_epu16(_mm_set1_epi16(32512), a);
  // d·(1 − A) in source units: (d·256 · ia·2) >> 16 = d·ia / 128, then · 128/255.
  __m128i t = _mm_mulhi_epu16(_mm_slli_epi16(d, 8), _mm_slli_epi16(ia, 1));
  t = _mm_mulhi_epu16(t, _mm_set1_epi16(int16_t(32897)));
  // The alpha lane's source term is A·A: (2a)² >> 16 = a² / 16384, then · 16384 / 32512.5.
  __m128i aa = _mm_mulhi_epu16(_mm_slli_epi16(a, 1), _mm_slli_epi16(a, 1));
  aa = _mm_mulhi_epu16(aa, _mm_set1_epi16(int16_t(33025)));
  const __m128i src = _mm_or_si128(_mm_andnot_si128(alpha_lanes, s), _mm_and_si128(alpha_lanes, aa));
  const __m128i sum = _mm_add_epi16(src, t);
  // Back to 8-bit levels, rounded: (sum + 64) / 127.5.
  return _mm_mulhi_epu16(_mm_add_epi16(sum, _mm_set1_epi16(64)), _mm_set1_epi16(514));
}

// Opaque premultiplied to straight levels, rounded.
inline __attribute__((always_inline)) __m128i levels(__m128i s) {
  return _mm_mulhi_epu16(_mm_add_epi16(s, _mm_set1_epi16(64)), _mm_set1_epi16(514));
}

// The normal blend of two premultiplied 16-bit pixels (one register) onto the two straight pixels at d.
inline __attribute__((always_inline)) void over2_store(__m128i s, uint8_t* d) {
  const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m128i a = _mm_and_si128(s, alpha_lanes);
  const __m128i zero = _mm_setzero_si128();
  __m128i out;
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(a, _mm_and_si128(alpha_lanes, _mm_set1_epi16(int16_t(PM_ONE))))) ==
      0xffff) {
    out = levels(s);
  } else if (_mm_movemask_epi8(_mm_cmpeq_epi16(a, zero)) == 0xffff) {
    return;
  } else {
    out = over2(s, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)), zero));
  }
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(out, out));
}
#endif

}  // namespace engine::gfx
