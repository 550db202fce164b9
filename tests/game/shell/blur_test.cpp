// The pop-up's blurred backdrop: the blur passes run beside the renderer give the very pixels the blur shader
// drawn through the renderer gives, and so does the whole backdrop, for every frame shape.
#include <gtest/gtest.h>

#include <random>

#include "engine/gfx/renderer.hpp"
#include "game/shell/transition.hpp"
#include "support/game_harness.hpp"

namespace {

namespace gfx = engine::gfx;
using test_support::game_harness;
using test_support::harness_options;
using test_support::scratch_dir;

harness_options opts(const char* name, int w = 1024, int h = 575) {
  harness_options o;
  o.name = name;
  o.assets = scratch_dir(std::string(name) + "-assets");
  o.window_w = w;
  o.window_h = h;
  return o;
}

// Noise with every kind of alpha: opaque, clear, and between.
gfx::pixmap noise(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  gfx::pixmap p(w, h);
  for (auto& b : p.px) b = uint8_t(rng());
  for (size_t i = 3; i < p.px.size(); i += 4) {
    const unsigned k = rng() % 4;
    if (k == 0) p.px[i] = 255;
    if (k == 1) p.px[i] = 0;
  }
  return p;
}

// The first differing pixel, for the failure message.
std::string first_difference(const gfx::pixmap& a, const gfx::pixmap& b) {
  if (a.w != b.w || a.h != b.h) return "sizes differ";
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      const gfx::rgba8 p = a.at(x, y), q = b.at(x, y);
      if (!(p == q))
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(p.r) + " " +
               std::to_string(p.g) + " " + std::to_string(p.b) + " " + std::to_string(p.a) + " against " +
               std::to_string(q.r) + " " + std::to_string(q.g) + " " + std::to_string(q.b) + " " +
               std::to_string(q.a);
    }
  return "";
}

// One pass drawn the renderer's way: src at its own size, unblended, through the shader, into a fresh target.
gfx::pixmap shaded_pass(gfx::renderer& r, const gfx::pixmap& src, float sx, float sy) {
  const int img = r.image_create_from_pixels(src.w, src.h, src.px.data());
  const int t = r.target_create(src.w, src.h);
  EXPECT_TRUE(img >= 0 && t >= 0);
  r.push_target(t);
  const bool blend = r.blend_enabled();
  r.set_blend_enabled(false);
  EXPECT_TRUE(r.shader_set("shd_hrz_blur"));
  r.shader_set_uniform("v_ps", {sx, sy});
  r.draw_image_stretched(gfx::tex_ref::of_image(img), 0, 0, float(src.w), float(src.h));
  r.shader_reset();
  r.set_blend_enabled(blend);
  r.pop_target();
  gfx::pixmap out = *r.target_pixels(t);
  r.target_free(t);
  r.image_delete(img);
  return out;
}

TEST(BlurPass, GivesThePixelsOfTheShaderDrawnThroughTheRenderer) {
  game_harness h(opts("blur-pass"));
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 100));
  struct pass_case {
    int w, h;
    float sx, sy;
  };
  // The backdrop's own passes (a step of 1 / width either way) at its sizes, tiny textures where every tap
  // is clamped at an edge, and steps that land between texels.
  const pass_case cases[] = {
      {138, 78, 1.f / 138, 0},  {138, 78, 0, 1.f / 138}, {138, 104, 0, 1.f / 138}, {138, 299, 0, 1.f / 138},
      {1, 1, 1.f, 0},           {2, 3, 0, 1.f / 2},      {5, 4, 1.f / 5, 0},       {40, 30, 0.37f / 40, 0},
      {40, 30, 1.f / 40, 1.f / 30}, {33, 21, -2.5f / 33, 0},
  };
  unsigned seed = 1;
  for (const auto& c : cases) {
    const gfx::pixmap src = noise(c.w, c.h, seed++);
    const gfx::pixmap want = shaded_pass(h.gfx, src, c.sx, c.sy);
    gfx::pixmap got;
    game::blur_pass(src, got, c.sx, c.sy);
    EXPECT_EQ(first_difference(got, want), "") << c.w << " x " << c.h << " step " << c.sx << ", " << c.sy;
  }
}

// The backdrop as it was drawn before: the frame scaled down onto an opaque white target, then the blur shader
// drawn twice each way between two targets.
gfx::pixmap shaded_backdrop(gfx::renderer& r, int bw) {
  const int main = r.main_target();
  const int bh = std::max(1, int(std::lround(bw * (double(r.target_h(main)) / r.target_w(main)))));
  const int a = r.target_create(bw, bh), b = r.target_create(bw, bh);
  r.push_target(a);
  r.clear(gfx::WHITE, 1);
  r.set_blend_enabled(false);
  r.set_colour_mask({true, true, true, false});
  r.draw_image_stretched(gfx::tex_ref::of_target(main), 0, 0, float(bw), float(bh));
  r.set_colour_mask({true, true, true, true});
  r.pop_target();
  r.shader_set("shd_hrz_blur");
  for (int pass = 0; pass < 2; ++pass) {
    r.push_target(b);
    r.shader_set_uniform("v_ps", {1.0f / bw, 0});
    r.draw_image_stretched(gfx::tex_ref::of_target(a), 0, 0, float(bw), float(bh));
    r.pop_target();
    r.push_target(a);
    r.shader_set_uniform("v_ps", {0, 1.0f / bw});
    r.draw_image_stretched(gfx::tex_ref::of_target(b), 0, 0, float(bw), float(bh));
    r.pop_target();
  }
  r.shader_reset();
  r.set_blend_enabled(true);
  gfx::pixmap out = *r.target_pixels(a);
  r.target_free(a);
  r.target_free(b);
  return out;
}

TEST(BlurBack, IsTheFrameBlurredAsTheShaderDrawsItForEveryShape) {
  struct shape {
    int w, h;
  };
  // Wide, 16:10, 4:3 and a tall phone.
  for (const shape s : {shape{1920, 1080}, shape{1280, 800}, shape{1024, 768}, shape{1080, 2340}}) {
    game_harness h(opts("blur-back", s.w, s.h));
    ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 100));
    h.frames(1);
    gfx::renderer& r = h.gfx;
    // A frame of noise with see-through pixels: the backdrop's first step makes it opaque on white.
    const int main = r.main_target();
    const gfx::pixmap frame = noise(r.target_w(main), r.target_h(main), 7);
    const int img = r.image_create_from_pixels(frame.w, frame.h, frame.px.data());
    r.push_target(main);
    r.set_blend_enabled(false);
    r.draw_image(gfx::tex_ref::of_image(img), 0, 0);
    r.set_blend_enabled(true);
    r.pop_target();
    r.image_delete(img);
    for (int width : {138, 1, 2, 9}) {
      const gfx::pixmap want = shaded_backdrop(r, width);
      const auto blur = game::get_blur_back(h.w, width);
      ASSERT_GE(blur.image, 0);
      const auto* got = r.image_get(blur.image);
      ASSERT_TRUE(got);
      EXPECT_EQ(first_difference(got->frames[0], want), "") << s.w << " x " << s.h << ", " << width << " wide";
      r.image_delete(blur.image);
      // The renderer is left as the shaded draws leave it: no program, blending on, the whole mask.
      EXPECT_TRUE(r.blend_enabled());
    }
  }
}

}  // namespace
