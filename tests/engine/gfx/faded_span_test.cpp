// Premultiplied rows and faded texel-aligned spans, exact to the byte. The premultiplied copy is compared with
// the units of blend_kernels.hpp texel by texel, borders included; the one-pass faded span with the route it
// replaces (a premultiplied one-row texture sampled at its texel centres), on many lengths, offsets, trims, tints,
// texels and targets. On a machine without the one-pass kernel the span comparison has nothing to compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/gfx/renderer.hpp"
#include "engine/gfx/sampler.hpp"

namespace {

using namespace engine::gfx;

// The kinds of texels a fade meets: a frame of a scene is opaque, a picture's margins transparent, brush strokes
// and shadows in between.
enum class texels { opaque, transparent, half, mixed };

std::vector<uint8_t> make_texels(texels kind, int n, std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255), pick(0, 5);
  std::vector<uint8_t> px(size_t(n) * 4);
  for (int i = 0; i < n; ++i) {
    uint8_t* p = px.data() + size_t(i) * 4;
    for (int c = 0; c < 3; ++c) p[c] = uint8_t(byte(rng));
    switch (kind) {
      case texels::opaque:
        p[3] = 255;
        break;
      case texels::transparent:
        p[3] = 0;
        break;  // colour left in: it must not show
      case texels::half:
        p[3] = uint8_t(1 + byte(rng) % 254);
        break;
      case texels::mixed: {
        const int k = pick(rng);
        p[3] = k < 2 ? 0 : k < 4 ? 255 : uint8_t(byte(rng));
        break;
      }
    }
  }
  return px;
}

uint16_t pm(unsigned c, unsigned a) { return uint16_t((c * a + 1) >> 1); }

// Texels of rows y0..y1 of a premultiplied copy, border columns included, against the straight source (edges
// repeated).
void expect_premul_of(const premul_tex& t, const uint8_t* src, int w, int h, int src_stride, int y0, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = -1; x <= w; ++x) {
      const uint8_t* s =
          src + size_t(std::clamp(y, 0, h - 1)) * size_t(src_stride) * 4 + size_t(std::clamp(x, 0, w - 1)) * 4;
      const uint16_t* d = t.texel(x, y);
      const uint16_t want[4] = {pm(s[0], s[3]), pm(s[1], s[3]), pm(s[2], s[3]), pm(255, s[3])};
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(d[c], want[c]) << "texel " << x << "," << y << " channel " << c << " of a " << w << " wide row";
    }
}

TEST(PremulRows, EveryTexelBorderAndRowBoundOfOddWidths) {
  std::mt19937 rng(7);
  for (int w : {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 33, 63, 65, 101, 1923}) {
    for (texels kind : {texels::opaque, texels::transparent, texels::half, texels::mixed}) {
      const int h = 3;
      const std::vector<uint8_t> src = make_texels(kind, w * h, rng);
      pixmap p;
      p.w = w;
      p.h = h;
      p.px = src;
      const premul_tex t = make_premul(p);
      ASSERT_TRUE(t.texels);
      expect_premul_of(t, src.data(), w, h, w, -1, h);
      // Opacity and the visible run of each row, read off the same texels.
      bool opaque = true;
      for (int y = 0; y < h; ++y) {
        int lo = w, hi = -1;
        for (int x = 0; x < w; ++x) {
          const uint8_t a = src[size_t(y * w + x) * 4 + 3];
          opaque = opaque && a == 255;
          if (a > 0) lo = std::min(lo, x), hi = x;
        }
        if (lo > hi) {
          EXPECT_GT(t.vis_lo[size_t(y)], t.vis_hi[size_t(y)]) << "empty row " << y << " of a " << w << " wide picture";
        } else {
          EXPECT_EQ(t.vis_lo[size_t(y)], lo) << "row " << y << " of a " << w << " wide picture";
          EXPECT_EQ(t.vis_hi[size_t(y)], hi) << "row " << y << " of a " << w << " wide picture";
        }
      }
      EXPECT_EQ(t.opaque, opaque) << w << " wide, kind " << int(kind);
      // One translucent texel anywhere, the last one included, makes the picture translucent.
      pixmap q = p;
      q.px[q.px.size() - 1] = 254;
      EXPECT_FALSE(make_row_bounds(q).opaque) << w << " wide";
      // The one-row form, taken from one texel in (an unaligned start, as a trimmed span has): its one row.
      premul_tex span;
      make_premul_span(src.data() + 4, w, span);
      expect_premul_of(span, src.data() + 4, w, 1, w, 0, 0);
    }
  }
}

// The old route of a faded span: premultiplied into a one-row texture, sampled at its centres and blended.
void faded_by_row(const uint8_t* src, int n, const span_tint& tint, uint8_t* dst, int first, int count) {
  premul_tex t;
  row_cache rc;
  std::vector<uint16_t> buf(size_t(n) * 4);
  make_premul_span(src, n, t);
  sample_bilinear_row(t, 0.5, 0.5, 1.0, n, tint, buf.data(), rc, dst, false, first, count);
}

struct target_kind {
  const char* name;
  int alpha_lo, alpha_hi;
};

TEST(FadedSpan, SameBytesAsThePremultipliedRow) {
  std::mt19937 rng(11);
  {
    // Where the machine has no kernel nothing is drawn and the caller is told.
    uint8_t src[4] = {1, 2, 3, 255}, dst[4] = {9, 9, 9, 9};
    if (!blend_faded_span(src, 1, make_tint(1, 1, 1, 0.5f), dst, 0, -1)) {
      EXPECT_EQ(dst[0], 9);
      GTEST_SKIP() << "no one-pass kernel on this machine (or CZ_GFX_NO_AVX2 set)";
    }
  }
  const span_tint tints[] = {make_tint(1, 1, 1, 0.4f),   make_tint(1, 1, 1, 0.5f),          make_tint(1, 1, 1, 0.003f),
                             make_tint(1, 1, 1, 0.999f), make_tint(0.8f, 0.3f, 1.0f, 0.7f), make_tint(1, 1, 1, 0)};
  const target_kind targets[] = {
      {"opaque target", 255, 255}, {"target with alpha below one", 0, 254}, {"transparent target", 0, 0}};
  const int lengths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 23, 24, 25, 31, 64, 67, 1920};
  for (int n : lengths)
    for (texels kind : {texels::opaque, texels::transparent, texels::half, texels::mixed})
      for (const target_kind& tk : targets)
        for (const span_tint& tint : tints) {
          // Whole, then trimmed: from the start, to the end, inside, one pixel, and an out-of-range
          // trim (drawn whole).
          std::uniform_int_distribution<int> at(0, n - 1);
          const int a = at(rng), b = at(rng);
          const std::pair<int, int> trims[] = {
              {0, -1}, {0, n},    {std::min(a, b), std::max(a, b) - std::min(a, b) + 1}, {a, n - a}, {0, b + 1},
              {a, 1},  {n - 1, 2}};
          // Texels from inside a longer row, at an offset of 0 to 3 pixels (unaligned loads).
          const int lead = int(rng() % 4);
          const std::vector<uint8_t> row = make_texels(kind, n + lead + 3, rng);
          const uint8_t* src = row.data() + size_t(lead) * 4;
          std::uniform_int_distribution<int> byte(0, 255), alpha(tk.alpha_lo, tk.alpha_hi);
          std::vector<uint8_t> target(size_t(n + 8) * 4);
          for (size_t i = 0; i < target.size(); ++i) target[i] = uint8_t(i % 4 == 3 ? alpha(rng) : byte(rng));
          for (const auto& [first, count] : trims) {
            std::vector<uint8_t> want = target, got = target;
            faded_by_row(src, n, tint, want.data() + 4, first, count);
            ASSERT_TRUE(blend_faded_span(src, n, tint, got.data() + 4, first, count));
            ASSERT_EQ(got, want) << n << " texels, trim " << first << "+" << count << ", " << tk.name << ", kind "
                                 << int(kind) << ", opacity unit " << tint.m[3];
            // Nothing outside the drawn pixels moves (the pixel before the span and the slack after it included).
            const bool whole = count < 0 || first + count > n;
            const int lo = whole ? 0 : first, hi = whole ? n : first + count;
            for (int x = -1; x < n + 7; ++x) {
              if (x >= lo && x < hi) continue;
              for (int c = 0; c < 4; ++c)
                ASSERT_EQ(got[size_t(x + 1) * 4 + c], target[size_t(x + 1) * 4 + c]) << "pixel " << x;
            }
          }
        }
}

// A cross-fade as the game draws it: a whole frame laid texel for texel over the last scene's capture, partly off
// the edges, and a picture with transparent margins fading in (its rows trimmed to what they show). Each row must
// be what the premultiplied-row route makes of that row's texels.
TEST(FadedSpan, RendererDrawsEveryRowAsThePremultipliedRow) {
  std::mt19937 rng(5);
  constexpr int W = 77, H = 9;
  for (texels kind : {texels::opaque, texels::mixed, texels::half}) {
    for (float opacity : {0.4f, 0.05f, 0.93f}) {
      for (const int dx : {0, -5, 6})
        for (const bool picture : {false, true}) {
          renderer r;
          const std::vector<uint8_t> under = make_texels(texels::mixed, W * H, rng);
          std::vector<uint8_t> over = make_texels(kind, W * H, rng);
          if (picture)
            for (int y = 0; y < H; ++y)
              for (int x = 0; x < W; ++x)
                if (y < 2 || x < 10 + y || x > W - 14 + y) over[size_t(y * W + x) * 4 + 3] = 0;
          const int back = r.target_create(W, H), front = r.target_create(W, H);
          const int under_img = r.image_create_from_pixels(W, H, under.data());
          const int over_img = r.image_create_from_pixels(W, H, over.data());
          r.set_blend_enabled(false);
          r.push_target(front);
          r.draw_image(tex_ref::of_image(over_img), 0, 0);
          r.pop_target();
          r.push_target(back);
          r.draw_image(tex_ref::of_image(under_img), 0, 0);
          r.set_blend_enabled(true);
          r.draw_image(picture ? tex_ref::of_image(over_img) : tex_ref::of_target(front), float(dx), 0,
                       {1, 1, 0, WHITE, opacity});
          r.pop_target();
          const pixmap& got = *r.target_pixels(back);
          const span_tint tint = make_tint(1, 1, 1, opacity);
          for (int y = 0; y < H; ++y) {
            std::vector<uint8_t> want(under.begin() + y * W * 4, under.begin() + (y + 1) * W * 4);
            const int x0 = std::max(0, dx), u0 = x0 - dx, n = std::min(W, W + dx) - x0;
            faded_by_row(over.data() + size_t(y * W + u0) * 4, n, tint, want.data() + size_t(x0) * 4, 0, -1);
            ASSERT_TRUE(std::equal(want.begin(), want.end(), got.row(y)))
                << "row " << y << " at x " << dx << ", opacity " << opacity << ", kind " << int(kind)
                << (picture ? ", picture" : ", frame");
          }
        }
    }
  }
}

}  // namespace
