// A disc filled with a pattern repeated from the target's origin (the pattern roller's stamp), against the same
// disc drawn by a pixel program that tiles the texture by target position: the same pixels covered, colours
// within one level (the program blends in float, the fill in integer), over a background that is not flat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "engine/gfx/renderer.hpp"

namespace {

using namespace engine::gfx;

struct disc_case {
  float cx, cy, radius, alpha;
  const char* what;
};

pixmap noise(int w, int h, unsigned seed, bool clear_texels) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  pixmap px(w, h, TRANSPARENT_WHITE);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int a = clear_texels && (x + y) % 3 == 0 ? 0 : (x * 7 + y * 13) % 4 == 0 ? byte(rng) : 255;
      px.set(x, y, {uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(a)});
    }
  return px;
}

TEST(TiledFill, ADiscOfAPatternMatchesTheTilingProgramPixelForPixel) {
  renderer r;
  r.shader_register("shd_tile_by_position", [](const fragment& f, const shader_inputs& in) {
    const float tw = in.uniform("tex_size", 0), th = in.uniform("tex_size", 1);
    // Texel centres exactly: the fill is unfiltered.
    const float u = (std::floor(std::fmod(f.x, tw)) + 0.5f) / tw, v = (std::floor(std::fmod(f.y, th)) + 0.5f) / th;
    float4 c = in.sample("s_tex", u, v);
    c.a *= f.colour.a;
    return c;
  });
  // Odd sizes, so discs cross copies of the pattern at every offset; one with clear texels in it.
  const pixmap patterns[] = {noise(7, 5, 1, false), noise(23, 31, 2, true)};
  const disc_case cases[] = {
      {40, 30, 12, 1, "inside, across several copies"},
      {3.5f, 2.25f, 9, 1, "over the top-left corner"},
      {78, 57, 20, 1, "over the bottom-right corner"},
      {40.5f, 30.5f, 0.6f, 1, "smaller than a pixel"},
      {30, 20, 15, 0.5f, "at half opacity"},
  };
  pixmap background = noise(80, 60, 3, false);
  for (int y = 0; y < background.h; ++y)
    for (int x = 0; x < background.w; ++x) background.row(y)[x * 4 + 3] = 255;
  for (const pixmap& pat : patterns) {
    const int img = r.image_create_from_pixels(pat.w, pat.h, pat.px.data());
    for (const disc_case& c : cases) {
      const int filled = r.image_create_from_pixels(background.w, background.h, background.px.data());
      const int by_fill = r.target_create(background.w, background.h), by_program = r.target_create(80, 60);
      for (int t : {by_fill, by_program}) {
        r.push_target(t);
        r.set_blend_mode(blend_mode::normal());
        r.draw_image(tex_ref::of_image(filled), 0, 0);
        if (t == by_fill) {
          r.fill_circle_tiled(c.cx, c.cy, c.radius, tex_ref::of_image(img), c.alpha);
        } else {
          ASSERT_TRUE(r.shader_set("shd_tile_by_position"));
          r.shader_set_sampler("s_tex", tex_ref::of_image(img));
          r.shader_set_uniform("tex_size", {float(pat.w), float(pat.h)});
          r.fill_circle(c.cx, c.cy, c.radius, WHITE, c.alpha);
          r.shader_reset();
        }
        r.pop_target();
      }
      int worst = 0, changed = 0;
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
          const rgba8 a = r.target_get_pixel(by_fill, x, y), b = r.target_get_pixel(by_program, x, y);
          if (a != background.at(x, y)) ++changed;
          const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
          if (d > 1 && worst <= 1)
            ADD_FAILURE() << c.what << " (pattern " << pat.w << "x" << pat.h << "): pixel " << x << ", " << y
                          << " is " << int(a.r) << "," << int(a.g) << "," << int(a.b) << "," << int(a.a) << " filled, "
                          << int(b.r) << "," << int(b.g) << "," << int(b.b) << "," << int(b.a) << " by the program";
          worst = std::max(worst, d);
        }
      EXPECT_LE(worst, 1) << c.what;
      EXPECT_GT(changed, 0) << c.what << ": nothing was drawn";
      r.target_free(by_fill);
      r.target_free(by_program);
      r.image_delete(filled);
    }
  }
}

}  // namespace
