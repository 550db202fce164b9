// Pencil and felt-tip stamps: a white brush measured through the scratch target lands as the plain draw would
// (scales, sub-pixel positions, tints, the tools' blends, over paint already there, after every target was lost);
// a brush with colour of its own, or a blend of another kind, is drawn the plain way, pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/gfx/renderer.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/shell/image_cache.hpp"
#include "stage_fixture.hpp"

namespace {

using engine::gfx::rgba8;

constexpr int SIDE = 120;

struct stamp_case {
  double x, y, scale;
  int colour;
  const char* tool;
};

// The plain stamp: the brush centred on (x, y) (its origin is its centre), scaled and tinted.
void plain_stamp(engine::gfx::renderer& gfx, int brush, const stamp_case& c) {
  engine::gfx::draw_params p;
  p.xscale = p.yscale = static_cast<float>(c.scale);
  p.tint = {static_cast<uint8_t>(c.colour >> 16), static_cast<uint8_t>(c.colour >> 8), static_cast<uint8_t>(c.colour),
            255};
  gfx.draw_image(engine::gfx::tex_ref::of_image(brush), static_cast<float>(c.x), static_cast<float>(c.y), p);
}

// A canvas of transparent white with a stroke of other paint across it, as surf_mask holds after some colouring.
int painted_canvas(engine::gfx::renderer& gfx, int brush) {
  const int t = gfx.target_create(SIDE, SIDE);
  gfx.push_target(t);
  gfx.clear(engine::gfx::TRANSPARENT_WHITE, 0);
  gfx.set_blend_mode(game::tool_blend("felt_tip"));
  for (double x = 20; x < 100; x += 3) plain_stamp(gfx, brush, {x, 50 + x / 7, 0.8, 0x20B040, "felt_tip"});
  gfx.set_blend_mode(engine::gfx::blend_mode::normal());
  gfx.pop_target();
  return t;
}

int worst_difference(engine::gfx::renderer& gfx, int a, int b) {
  int worst = 0;
  for (int y = 0; y < SIDE; ++y)
    for (int x = 0; x < SIDE; ++x) {
      const rgba8 p = gfx.target_get_pixel(a, x, y), q = gfx.target_get_pixel(b, x, y);
      worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
    }
  return worst;
}

// Stamps c onto two copies of the painted canvas, the plain way and through stamp_brush; the worst difference.
int compare(test_support::game_harness& h, int& scratch, int brush, const stamp_case& c) {
  const int plain = painted_canvas(h.gfx, brush), measured = painted_canvas(h.gfx, brush);
  h.gfx.set_blend_mode(game::tool_blend(c.tool));
  h.gfx.push_target(plain);
  plain_stamp(h.gfx, brush, c);
  h.gfx.pop_target();
  h.gfx.push_target(measured);
  game::stamp_brush(h.w, scratch, brush, c.x, c.y, c.scale, c.colour);
  h.gfx.pop_target();
  h.gfx.set_blend_mode(engine::gfx::blend_mode::normal());
  const int worst = worst_difference(h.gfx, plain, measured);
  h.gfx.target_free(plain);
  h.gfx.target_free(measured);
  return worst;
}

test_support::harness_options options(const char* name) {
  test_support::harness_options o;
  o.name = name;
  return o;
}

const stamp_case CASES[] = {
    {60.3, 57.77, 0.6, 0xFF0000, "felt_tip"},  {61.5, 60.0, 0.25, 0x8400FF, "felt_tip"},
    {59.01, 58.99, 1.0, 0xFFFFFF, "felt_tip"}, {60.0, 60.0, 1.37, 0x00A0FF, "pencil"},
    {45.72, 70.4, 1.9, 0x202020, "pencil"},    {62.25, 58.5, 0.6, 0xFFCC00, "roller_patterns"},
};

TEST(Stamp, AWhiteBrushMeasuredLandsAsThePlainDraw) {
  test_support::game_harness h(options("stamp-white"));
  const game::sprite_ref brush =
      game::loadSprite(h.w, "coloring_animal/repaint_stage/brushes/wax_pencil_brush_03.png", "spr_test_brush");
  ASSERT_GE(brush.image, 0);
  int scratch = -1;
  for (const stamp_case& c : CASES)
    EXPECT_LE(compare(h, scratch, brush.image, c), 2) << "at " << c.x << ", " << c.y << " scale " << c.scale;
  const auto it = h.g().derived_images.find({brush.image, static_cast<int>(game::derived_kind::alpha_picture)});
  ASSERT_NE(it, h.g().derived_images.end());
  EXPECT_GE(it->second, 0) << "the felt-tip brush is white: it should have gone the measured way";

  // Under a blend of another kind (the eraser's) it is drawn the plain way.
  EXPECT_EQ(compare(h, scratch, brush.image, {60.3, 57.77, 0.6, 0xFF0000, "eraser"}), 0);

  // Every render target lost (the scratch one too): the next stamp still lands as the plain one.
  h.gfx.lose_all_targets();
  h.gfx.begin_frame(1024, 575);
  EXPECT_LE(compare(h, scratch, brush.image, CASES[0]), 2);
}

TEST(Stamp, ABrushWithColourIsDrawnThePlainWay) {
  test_support::game_harness h(options("stamp-colour"));
  engine::gfx::pixmap px(24, 24, engine::gfx::TRANSPARENT_WHITE);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      if (std::hypot(x - 11.5, y - 11.5) < 10)
        px.set(x, y, {static_cast<uint8_t>(100 + x * 6), 200, 40, static_cast<uint8_t>(255 - y * 5)});
  const int brush = h.gfx.image_create_from_pixels(24, 24, px.px.data(), 12, 12);
  int scratch = -1;
  for (const stamp_case& c : CASES) EXPECT_EQ(compare(h, scratch, brush, c), 0) << "at " << c.x << ", " << c.y;
}

// The canvas measures its felt-tip stamps in a scratch target of its own, which goes with it.
TEST(Stamp, TheCanvasScratchTargetGoesWithTheCanvas) {
  stage_test::stage s("seal", "stamp-scratch");
  auto* c = s.canvas();
  double u = 0, v = 0;
  ASSERT_TRUE(s.opaque_point(u, v));
  s.use_tool("felt_tip", 0xAA3300);
  s.down_canvas(u - 20, v);
  s.h.frames(1);
  s.move_canvas(u + 20, v);
  s.h.frames(1);
  s.up();
  ASSERT_GT(c->stroke_log().size(), 5u);
  const int scratch = c->stamp_scratch();
  ASSERT_TRUE(s.gfx().target_exists(scratch)) << "the felt-tip brush should have been measured";
  c->instance_destroy();
  EXPECT_FALSE(s.gfx().target_exists(scratch));
}

}  // namespace
