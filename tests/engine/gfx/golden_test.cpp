// Golden images per area (transforms, blends, filtering, shapes): each scene is drawn and compared with the
// PNG beside this test in data/golden/, allowing 1 per channel. A failure writes <name>_actual.png and
// <name>_diff.png (differences ×16 on black) under $CZ_TEST_TMP/golden. CZ_UPDATE_GOLDEN=1 rewrites the files
// after a deliberate change; look at them before committing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "engine/gfx/png_io.hpp"
#include "engine/gfx/renderer.hpp"

namespace {

using namespace engine::gfx;
namespace fs = std::filesystem;

// Every scene below places its shapes by hand for this 96 × 64 target, and the stored PNGs have
// the same size. Changing either number means laying the scenes out again and rewriting all the
// images.
constexpr int GW = 96, GH = 64;
constexpr int TOLERANCE = 1;

// A small test picture: a soft-edged disc with a face-like asymmetric pattern, so flips and turns show.
int make_sprite(renderer& r) {
  pixmap p(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Distance is measured from the pixel's centre to the middle of the picture. Alpha is full
      // inside radius 6, zero beyond 8 and falls linearly between: d = 7 gives 255 × 1 / 2, stored
      // as 127.
      const double dx = x + 0.5 - 8, dy = y + 0.5 - 8, d = std::sqrt(dx * dx + dy * dy);
      const uint8_t a = d < 6 ? 255 : d > 8 ? 0 : uint8_t(255 * (8 - d) / 2);
      rgba8 c{240, 180, 40, a};
      if (x >= 9 && x <= 11 && y >= 4 && y <= 6) c = {30, 30, 120, a};  // one eye, right of centre
      if (y >= 10 && y <= 11 && x >= 4 && x <= 11) c = {200, 40, 40, a};
      // This has to come last, since it replaces whatever colour was chosen above. Filtering that
      // averaged colours without weighting them by alpha would pull a green fringe into the disc's
      // edge.
      if (a == 0) c = {0, 255, 0, 0};  // garish colour under full transparency must never show
      p.set(x, y, c);
    }
  return r.image_create_from_pixels(16, 16, p.px.data(), 8, 8);
}

// The name is also the PNG's file name and the suffix of the gtest case, so it must be unique and
// hold only letters, digits and underscores.
struct golden_scene {
  const char* name;
  std::function<void(renderer&, int sprite)> draw;
};

// gtest names a failing case by this instead of dumping the struct's bytes.
void PrintTo(const golden_scene& s, std::ostream* os) { *os << s.name; }

// Opaque stripes, 4 pixels in every 8, so that blends and soft edges are tested over two different
// colours.
void background(renderer& r) {
  r.clear({235, 235, 245}, 1);
  for (int i = 0; i < GW; i += 8) r.fill_rect(float(i), 0, float(i + 4), float(GH), {210, 215, 230, 255});
}

const golden_scene SCENES[] = {
    {"transforms",
     [](renderer& r, int s) {
       background(r);
       r.draw_image(tex_ref::of_image(s), 12, 12);
       r.draw_image(tex_ref::of_image(s), 36.5f, 12.25f, {1, 1, 0, WHITE, 1});
       r.draw_image(tex_ref::of_image(s), 60, 12, {-1, 1, 0, WHITE, 1});
       r.draw_image(tex_ref::of_image(s), 84, 12, {1, -1, 0, WHITE, 1});
       r.draw_image(tex_ref::of_image(s), 14, 44, {1.5f, 1.5f, 30, WHITE, 1});
       // Uneven scale with a quarter turn pins the order of the two: scaling first gives a shape
       // 16 wide and 32 tall, turning first would give 32 by 16.
       r.draw_image(tex_ref::of_image(s), 44, 44, {2, 1, 90, WHITE, 1});
       r.draw_image(tex_ref::of_image(s), 74, 44, {1.2f, 1.2f, -45, {120, 200, 255, 255}, 0.7f});
     }},
    {"blends",
     [](renderer& r, int s) {
       background(r);
       const blend_mode modes[] = {blend_mode::normal(), blend_mode::additive(), blend_mode::multiply(),
                                   blend_mode::screen()};
       // One column per mode, 23 pixels apart; the last rectangle ends at 20 + 69 = 89, inside the
       // 96.
       for (int i = 0; i < 4; ++i) {
         r.set_blend_mode(modes[i]);
         r.fill_rect(4.0f + i * 23, 4, 20.0f + i * 23, 30, {60, 120, 200, 255}, 0.8f);
         r.draw_image(tex_ref::of_image(s), 12.0f + i * 23, 20, {1.3f, 1.3f, 0, WHITE, 1});
       }
       // The eraser's way: destination alpha scaled by the inverse source alpha, colour whitened.
       r.set_blend_mode({blend_factor::one, blend_factor::one, blend_factor::zero, blend_factor::inv_src_alpha});
       // Over the opaque background, full white saturates the colour at 255 and multiplies alpha
       // by 0, so this scene's image has transparent pixels and its alpha matters in the
       // comparison.
       r.fill_circle(20, 50, 9, WHITE, 1);
       // The clipping blend: colour laid over, alpha kept.
       r.set_blend_mode({blend_factor::src_alpha, blend_factor::inv_src_alpha, blend_factor::zero, blend_factor::one});
       r.draw_image(tex_ref::of_image(s), 50, 48, {2, 2, 0, WHITE, 1});
       r.set_blend_enabled(false);
       r.set_colour_mask({true, false, true, true});
       // Green is masked off and the rest is written unblended: over the background the result is
       // (250, 235, 20), or (250, 215, 20) on a stripe.
       r.fill_rect(70, 38, 92, 60, {250, 20, 20, 255}, 1);
       r.set_colour_mask({});
       r.set_blend_enabled(true);
       r.set_blend_mode(blend_mode::normal());
     }},
    {"filtering",
     [](renderer& r, int s) {
       background(r);
       r.draw_image(tex_ref::of_image(s), 24, 32, {3.3f, 3.3f, 12, WHITE, 1});
       r.set_filter(false);
       r.draw_image(tex_ref::of_image(s), 72, 32, {3.3f, 3.3f, 12, WHITE, 1});
       r.set_filter(true);
       // Shrinks the sprite across (16 to 6.5) while enlarging it downwards (16 to 60), both in
       // one draw.
       r.draw_image_stretched(tex_ref::of_image(s), 45, 2, 6.5f, 60);
     }},
    {"shapes",
     [](renderer& r, int) {
       background(r);
       r.fill_rect(4.5f, 4.5f, 30.25f, 20.75f, {200, 50, 50, 255});
       r.outline_rect(34, 4, 60, 21, 2.5f, {50, 150, 50, 255});
       r.fill_circle(78, 13, 9.5f, {50, 80, 200, 255}, 0.6f);
       r.outline_circle(20, 44, 14, 3, {120, 40, 160, 255});
       // Widths grow from 0.5 to 4.5 as the slant changes, covering lines thinner than a pixel as
       // well as thick ones.
       for (int i = 0; i < 6; ++i)
         r.draw_line(40.0f + i * 2, 30, 60.0f + i * 6, 60, 0.5f + i * 0.8f, {20, 20, 20, 255});
       // The third corner is half transparent, so alpha is interpolated across the triangle along
       // with colour.
       const vertex tri[3] = {{70, 32, 0, 0, {255, 0, 0, 255}}, {92, 40, 0, 0, {0, 255, 0, 255}},
                              {76, 60, 0, 0, {0, 0, 255, 128}}};
       const uint16_t idx[3] = {0, 1, 2};
       r.draw_triangles({}, tri, idx);
     }},
};

fs::path out_dir() {
  const char* root = std::getenv("CZ_TEST_TMP");
  fs::path p = fs::path(root ? root : fs::temp_directory_path().string()) / "golden";
  fs::create_directories(p);
  return p;
}

class golden : public ::testing::TestWithParam<golden_scene> {};

// Draws one scene into a target of its own, then either stores the result as the new golden image
// or compares it pixel by pixel with the stored one.
TEST_P(golden, matches_its_png) {
  const golden_scene& sc = GetParam();
  // A new renderer for each case keeps blend, mask and filter settings of one scene from reaching
  // another.
  renderer r;
  const int sprite = make_sprite(r);
  const int t = r.target_create(GW, GH);
  r.push_target(t);
  sc.draw(r, sprite);
  const pixmap& got = *r.target_pixels(t);
  const std::string file = std::string(CZ_TEST_DATA_DIR) + "/golden/" + sc.name + ".png";
  const char* update = std::getenv("CZ_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    // Skipping instead of passing shows in the report that nothing was compared in this run.
    ASSERT_TRUE(png_save(file, got));
    GTEST_SKIP() << "rewrote " << file;
  }
  pixmap want;
  ASSERT_TRUE(png_load(file, want)) << "missing golden image " << file << " (CZ_UPDATE_GOLDEN=1 makes it)";
  // The sizes must match before the loop, which reads both pictures at the same coordinates.
  ASSERT_EQ(want.w, got.w);
  ASSERT_EQ(want.h, got.h);
  pixmap diff(got.w, got.h, BLACK);
  int worst = 0, over = 0;
  for (int y = 0; y < got.h; ++y)
    for (int x = 0; x < got.w; ++x) {
      const rgba8 a = got.at(x, y), b = want.at(x, y);
      const int d[4] = {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)};
      const int m = std::max({d[0], d[1], d[2], d[3]});
      worst = std::max(worst, m);
      // Counts pixels, not channels: one pixel wrong in three channels adds 1.
      if (m > TOLERANCE) ++over;
      // A difference of 3 shows as 48, and 16 or more as 255. The diff picture itself stays opaque
      // so it can be seen, so alpha differences share the blue channel with blue ones.
      diff.set(x, y, {uint8_t(std::min(255, d[0] * 16)), uint8_t(std::min(255, d[1] * 16)),
                      uint8_t(std::min(255, std::max(d[2], d[3]) * 16)), 255});
    }
  if (over > 0) {
    const fs::path dir = out_dir();
    png_save((dir / (std::string(sc.name) + "_actual.png")).string(), got);
    png_save((dir / (std::string(sc.name) + "_diff.png")).string(), diff);
    ADD_FAILURE() << sc.name << ": " << over << " pixels differ by more than " << TOLERANCE << " (worst " << worst
                  << "); wrote actual and diff to " << dir;
  }
}

// Cases are named after their scene, as in areas/golden.matches_its_png/blends, so one can be run
// alone with a gtest filter.
INSTANTIATE_TEST_SUITE_P(areas, golden, ::testing::ValuesIn(SCENES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
