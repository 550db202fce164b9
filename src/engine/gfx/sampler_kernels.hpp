// The insides of the samplers shared by their variants (sampler_portable.cpp, sampler_sse2.cpp, sampler_avx2.cpp):
// the per-pixel finish, subtexel stepping along a span, and the AVX2 kernels the SSE2 spans hand over to when the
// machine has AVX2 (asked once at run time; CZ_GFX_NO_AVX2=1 forces the SSE2 loops). Not for use outside gfx.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/gfx/sampler.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The AVX2 kernels are built where the compiler takes per-function targets (the build itself targets any x86-64).
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define CZ_AVX2_PATH 1
#endif

namespace engine::gfx {

// Tint (x · m / 65536) and the premultiplied invariant colour <= alpha, one pixel.
inline void finish_scalar(uint32_t v[4], const span_tint& tint, uint16_t* out) {
  if (!tint.identity)
    for (int c = 0; c < 4; ++c) v[c] = (v[c] * uint32_t(tint.m[c]) + 32768) >> 16;
  for (int c = 0; c < 3; ++c) out[c] = uint16_t(std::min(v[c], v[3]));
  out[3] = uint16_t(v[3]);
}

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

#if defined(CZ_AVX2_PATH)
// AVX2 kernels (sampler_avx2.cpp); each is described where it is defined.
__attribute__((target("avx2"))) void bilinear8_avx2(const uint16_t* base, ptrdiff_t row, int stride, double qu0,
                                                    double dqu, double qv0, double dqv, int n,
                                                    const int32_t clamp_q[4], const uint16_t* tint8, bool tinted,
                                                    bool opaque, uint16_t* out, uint8_t* dst,
                                                    const premul_tex* skip_of = nullptr);
__attribute__((target("avx2"))) int hfilter4_avx2(const uint16_t* src, const int32_t* off, const uint32_t* wt, int n,
                                                  uint16_t* h);
__attribute__((target("avx2"))) int shifted4_avx2(const uint16_t* r0, ptrdiff_t row, uint32_t top, uint32_t bottom,
                                                  int n, uint16_t* out);
__attribute__((target("avx2"))) int emit_span_avx2(const uint16_t* px, int n, const uint16_t* tint8, bool tinted,
                                                   bool opaque, uint16_t* out, uint8_t* dst);
__attribute__((target("avx2"))) int magnified8_avx2(const uint16_t* h0, const uint16_t* h1, int fy, int i, int end,
                                                    const uint16_t* tint8, bool tinted, bool opaque, uint16_t* out,
                                                    uint8_t* dst);
__attribute__((target("avx2"))) int premul_row_avx2(const uint8_t* s, int n, uint16_t* d);
__attribute__((target("avx2"))) int block_row_avx2(const uint8_t* s, int n, const uint32_t* ref, uint8_t* same,
                                                   uint8_t* clear);
__attribute__((target("avx2"))) int faded_span_avx2(const uint8_t* src, int n, const uint16_t* tint8, bool tinted,
                                                    uint8_t* dst);
// Whether the machine runs AVX2 (and CZ_GFX_NO_AVX2 is not set); asked once.
bool cpu_has_avx2();
#endif

}  // namespace engine::gfx
