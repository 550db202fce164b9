// Painting: stamp placement and spacing, the tools' blends and dots, the rainbow, the progress rule, the
// checkpoint and the restore after every render target was lost.
#include <algorithm>
#include <set>

#include "game/tools/tool_tables.hpp"
#include "stage_fixture.hpp"
#include "support/canvas_access.hpp"

namespace stage_test {
namespace {

using game::trace_dot;

// Jumps the stage to part k of the animal (the dot lists of the parts skipped stay empty).
void jump_to_part(stage& s, int k) {
  auto* c = s.canvas();
  while (static_cast<int>(c->dot_lists().size()) < k) game::canvas_test_access::dot_lists(*c).emplace_back();
  s.ctr()->cur_part = s.ctr()->max_part = k;
  s.ctr()->show_current_part();
  ASSERT_TRUE(s.wait_painting());
  ASSERT_EQ(c->part_index(), k);
}

TEST(Paint, TapPaintsOneStampDiagonallyOffTheTouch) {
  stage s("seal", "paint_tap");
  auto* c = s.canvas();
  ASSERT_NE(c, nullptr);
  double u, v;
  ASSERT_TRUE(s.opaque_point(u, v));
  s.use_tool("felt_tip", 0xFF0000);
  s.down_canvas(u, v);
  ASSERT_TRUE(c->touching());
  s.h.frames(1);
  ASSERT_EQ(c->stroke_log().size(), 1u);
  // One step of 1 along the diagonal from touch + (2, 2) back to the touch.
  const double off = 2 - 1 / std::sqrt(2.0);
  EXPECT_NEAR(c->stroke_log()[0].pos_x - u, off, 1e-6);
  EXPECT_NEAR(c->stroke_log()[0].pos_y - v, off, 1e-6);
  EXPECT_NEAR(off, 1.29, 0.01);
  EXPECT_EQ(c->stroke_log()[0].color_brush, 0xFF0000);
  // Held still: nothing more.
  s.h.frames(3);
  EXPECT_EQ(c->stroke_log().size(), 1u);
  // The paint shows in the composed part, clipped to the silhouette.
  const auto px = s.gfx().target_get_pixel(c->picture_layer(), static_cast<int>(u + 1), static_cast<int>(v + 1));
  EXPECT_GT(px.r, 200);
  EXPECT_LT(px.g, 60);
  s.up();
}

TEST(Paint, StampsEveryThreePixelsFromDistanceOne) {
  stage s("seal", "paint_spacing");
  auto* c = s.canvas();
  double u, v;
  ASSERT_TRUE(s.opaque_point(u, v));
  s.use_tool("felt_tip", 0x00FF00);
  s.down_canvas(u, v);
  s.h.frames(1);
  game::canvas_test_access::stroke_log(*c).clear();
  // 20 px to the right in one frame: stamps at 1, 4, ..., 19.
  s.move_canvas(u + 20, v);
  s.h.frames(1);
  ASSERT_EQ(c->stroke_log().size(), 7u);
  for (size_t i = 0; i < c->stroke_log().size(); ++i) {
    EXPECT_NEAR(c->stroke_log()[i].pos_x, u + 1 + 3.0 * i, 1e-6);
    EXPECT_NEAR(c->stroke_log()[i].pos_y, v, 1e-6);
  }
  // 2 px or less paints nothing yet; the segment keeps growing from the last point that painted.
  s.move_canvas(u + 22, v);
  s.h.frames(1);
  EXPECT_EQ(c->stroke_log().size(), 7u);
  s.move_canvas(u + 25, v);
  s.h.frames(1);
  ASSERT_EQ(c->stroke_log().size(), 9u);
  EXPECT_NEAR(c->stroke_log()[7].pos_x, u + 21, 1e-6);
  EXPECT_NEAR(c->stroke_log()[8].pos_x, u + 24, 1e-6);
  s.up();
}

// A finger slower than the shortest segment (a toddler tracing with care) still lays a continuous line: the
// stroke measures from the last point that painted, not from where the finger was a frame ago.
TEST(Paint, ASlowStrokePaintsAContinuousLine) {
  stage s("seal", "paint_slow");
  auto* c = s.canvas();
  double u, v;
  ASSERT_TRUE(s.opaque_point(u, v));
  s.use_tool("felt_tip", 0x0000FF);
  s.set_width(0.3);
  // 40 px to one side, whichever the paint layer has room for.
  const double dir = u + 41 < c->part_width() ? 1 : -1;
  ASSERT_TRUE(u + 41 * dir > 0 && u + 41 * dir < c->part_width());
  for (double speed : {0.5, 1.0, 1.9}) {
    ASSERT_TRUE(s.gfx().push_target(c->paint_layer()));
    s.gfx().clear(engine::gfx::TRANSPARENT_WHITE, 0);
    s.gfx().pop_target();
    s.down_canvas(u, v);
    s.h.frames(1);
    game::canvas_test_access::stroke_log(*c).clear();
    const double from = u;
    for (double d = speed; d <= 40; d += speed) {
      s.move_canvas(from + d * dir, v);
      s.h.frames(1);
    }
    ASSERT_FALSE(c->stroke_log().empty()) << "at " << speed << " px a frame nothing was painted";
    double last = 0;
    for (const auto& e : c->stroke_log()) {
      const double along = (e.pos_x - from) * dir;
      EXPECT_LE(along - last, 4 + 1e-6) << "a gap in the line at " << speed << " px a frame";
      last = along;
    }
    // The last stamp lies at most one segment behind the finger.
    EXPECT_GE(last, 34) << "the line stops short at " << speed << " px a frame";
    // And the paint itself has no hole along the path.
    for (int k = 2; k <= 36; ++k) {
      const int px = static_cast<int>(std::floor(from + k * dir));
      EXPECT_GT(s.gfx().target_get_pixel(c->paint_layer(), px, static_cast<int>(v)).a, 0)
          << "unpainted at " << k << " px along, " << speed << " px a frame";
    }
    s.up();
    s.h.frames(1);
  }
}

TEST(Paint, RotatedPartHorizontalDragMovesBrushVertically) {
  stage s("bear", "paint_rotated");
  jump_to_part(s, 6);  // leg-1, stored turned in the atlas
  auto* c = s.canvas();
  ASSERT_EQ(c->stored_turn(), 270);
  double u, v;
  ASSERT_TRUE(s.opaque_point(u, v));
  s.use_tool("felt_tip", 0x0000FF);
  s.down_canvas(u, v);
  s.h.frames(1);
  game::canvas_test_access::stroke_log(*c).clear();
  // A finger moving 12 world units to the right on screen.
  const double wx = c->mt_mouse_x, wy = c->mt_mouse_y;
  s.touch_at_world(wx + 12, wy);
  s.h.frames(1);
  ASSERT_GE(c->stroke_log().size(), 2u);
  // Along the canvas's y only, towards smaller y.
  double last_y = v;
  for (const auto& e : c->stroke_log()) {
    EXPECT_NEAR(e.pos_x, u, 1e-6);
    EXPECT_LT(e.pos_y, last_y);
    last_y = e.pos_y;
  }
  EXPECT_NEAR(c->brush_point_x(), u, 1e-6);
  EXPECT_NEAR(c->brush_point_y(), v - 12 / c->zoom(), 1e-6);
  s.up();
}

TEST(Paint, BucketPlainCoversPartAndOpensNext) {
  stage s("seal", "paint_bucket");
  auto* c = s.canvas();
  double u, v;
  ASSERT_TRUE(s.opaque_point(u, v));
  ASSERT_TRUE(s.next()->locked);
  s.use_tool("bucket", 0x123456, c->round_brush());
  s.down_canvas(u, v);
  s.h.frames(2);
  EXPECT_EQ(s.painted_dots(), c->dots_in_part());
  EXPECT_FALSE(s.next()->locked);
  // Every opaque pixel of the silhouette now has the colour.
  const engine::gfx::pixmap* part = s.gfx().target_pixels(c->picture_layer());
  int opaque = 0, coloured = 0;
  for (int j = 0; j < part->h; ++j)
    for (int i = 0; i < part->w; ++i) {
      const auto p = part->at(i, j);
      if (p.a < 255) continue;
      ++opaque;
      coloured += std::abs(p.r - 0x12) <= 2 && std::abs(p.g - 0x34) <= 2 && std::abs(p.b - 0x56) <= 2;
    }
  EXPECT_GT(opaque, 100);
  EXPECT_GT(coloured, opaque * 95 / 100);
  s.up();
}

TEST(Paint, BucketRainbowPaintsHueBands) {
  stage s("seal", "paint_rainbow_bucket");
  auto* c = s.canvas();
  double u, v;
  ASSERT_TRUE(s.opaque_point(u, v));
  s.use_tool("bucket", game::RAINBOW_COLOR, c->round_brush());
  s.down_canvas(u, v);
  s.h.frames(1);
  s.up();
  ASSERT_EQ(c->stored_turn(), 0);
  const int H = c->part_height();
  // Band i covers rows i H / 255 to (i + 1) H / 255, in hue i; opaque all over.
  for (int row : {0, H / 4, H / 2, H - 1}) {
    const int band = row * 255 / H;
    const auto p = s.gfx().target_get_pixel(c->paint_layer(), c->part_width() / 2, row);
    const int want = game::hue_colour(band);
    EXPECT_EQ(p.a, 255);
    EXPECT_NEAR(p.r, (want >> 16) & 255, 3) << row;
    EXPECT_NEAR(p.g, (want >> 8) & 255, 3) << row;
    EXPECT_NEAR(p.b, want & 255, 3) << row;
  }
  EXPECT_EQ(s.painted_dots(), c->dots_in_part());
}

TEST(Paint, RainbowPencilTakesOneHuePerFrame) {
  stage s("seal", "paint_rainbow_pencil");
  auto* c = s.canvas();
  double u, v;
  ASSERT_TRUE(s.opaque_point(u, v));
  s.use_tool("pencil", game::RAINBOW_COLOR);
  const int start = c->rainbow_step();
  s.down_canvas(u - 10, v);
  s.h.frames(1);
  for (int f = 1; f <= 3; ++f) {
    s.move_canvas(u - 10 + 9 * f, v);
    s.h.frames(1);
  }
  s.up();
  std::set<int> hues;
  for (const auto& e : c->stroke_log()) hues.insert(e.color_brush);
  EXPECT_EQ(hues.size(), 4u);  // four frames of movement, several stamps each
  EXPECT_EQ(c->rainbow_step(), start + 4);
  EXPECT_EQ(c->stroke_log().front().color_brush, game::hue_colour(start % 256));
}

TEST(Paint, NextLockedAtExactlyHalfOpenAbove) {
  stage s("seal", "paint_half");
  auto* c = s.canvas();
  auto& dots = game::canvas_test_access::current_dots(*c);
  ASSERT_GE(dots.size(), 4u);
  // An even count makes "exactly half" reachable.
  if (dots.size() % 2) dots.pop_back(), game::canvas_test_access::full_progress(*c) = static_cast<int>(dots.size());
  for (size_t i = 0; i < dots.size(); ++i) dots[i].painted = i < dots.size() / 2;
  s.h.frames(1);
  EXPECT_TRUE(s.next()->locked);
  dots[dots.size() / 2].painted = true;
  s.h.frames(1);
  EXPECT_FALSE(s.next()->locked);
  // Locked again during any motion.
  game::canvas_test_access::mode(*c) = 1;
  s.h.frames(1);
  EXPECT_TRUE(s.next()->locked);
}

TEST(Paint, EraserUnmarksDotsByLastItemRadius) {
  stage s("seal", "paint_eraser");
  auto* c = s.canvas();
  auto& dots = game::canvas_test_access::current_dots(*c);
  ASSERT_FALSE(dots.empty());
  for (auto& d : dots) d.painted = true;
  const trace_dot target = dots[0];
  s.set_width(0.5);
  s.use_tool("eraser", 0xFF0000);
  const double radius = game::sprite_width(s.h.w, c->tools().item->my_type_brush) * 0.5 / 2;
  ASSERT_GT(radius, 1);
  // The stamp of a tap lands 1.29 px right of and below the touch.
  s.down_canvas(target.x - 2 + 1 / std::sqrt(2.0), target.y - 2 + 1 / std::sqrt(2.0));
  game::canvas_test_access::pressed(*c) = true;  // a dot may lie on a transparent edge pixel
  s.h.frames(1);
  s.up();
  ASSERT_EQ(c->stroke_log().size(), 1u);
  const double sx = c->stroke_log()[0].pos_x, sy = c->stroke_log()[0].pos_y;
  for (const auto& d : dots) {
    const bool within = std::hypot(d.x - sx, d.y - sy) < radius;
    EXPECT_EQ(d.painted, !within) << d.x << "," << d.y;
  }
  // The erased circle itself is 40 x width: transparent there.
  const auto p = s.gfx().target_get_pixel(c->paint_layer(), static_cast<int>(sx + 15), static_cast<int>(sy));
  EXPECT_EQ(p.a, 0);
}

TEST(Paint, CheckpointAt201stStampAndRestoreAfterLoss) {
  stage s("seal", "paint_restore");
  auto* c = s.canvas();
  double u, v;
  ASSERT_TRUE(s.opaque_point(u, v));
  s.set_width(0.3);
  s.use_tool("felt_tip", 0xAA3300);
  s.down_canvas(u - 30, v - 10);
  s.h.frames(1);
  // Back and forth, 7 stamps a frame (20 px steps), then single stamps (3 px steps) up to the limit.
  double at = u - 30;
  bool right = true;
  while (c->stroke_log().size() <= 193) {
    at = right ? u - 10 : u - 30;
    right = !right;
    s.move_canvas(at, v - 10);
    s.h.frames(1);
  }
  while (c->stroke_log().size() < 200) {
    at += 3;
    s.move_canvas(at, v - 10);
    s.h.frames(1);
    ASSERT_EQ(c->checkpoint_image(), -1) << "no checkpoint before the 201st entry";
  }
  ASSERT_EQ(c->stroke_log().size(), 200u);
  at += 3;
  s.move_canvas(at, v - 10);
  s.h.frames(1);
  EXPECT_GE(c->checkpoint_image(), 0);
  EXPECT_TRUE(c->stroke_log().empty());
  // More paint after the checkpoint, then the loss of every render target.
  c->tools().item->color_item = 0x2255CC;
  game::push_tool_state(s.h.w);
  for (int k = 0; k < 3; ++k) {
    s.move_canvas(u + 5 * k, v + 15);
    s.h.frames(1);
  }
  s.up();
  s.h.frames(1);
  const engine::gfx::pixmap before_mask = *s.gfx().target_pixels(c->paint_layer());
  const engine::gfx::pixmap before_part = *s.gfx().target_pixels(c->picture_layer());
  s.gfx().lose_all_targets();
  s.h.frames(1);
  ASSERT_TRUE(s.gfx().target_exists(c->paint_layer()));
  const engine::gfx::pixmap& after_mask = *s.gfx().target_pixels(c->paint_layer());
  const engine::gfx::pixmap& after_part = *s.gfx().target_pixels(c->picture_layer());
  ASSERT_EQ(after_mask.w, before_mask.w);
  const engine::gfx::image* silhouette = s.gfx().image_get(c->silhouette_image());
  const engine::gfx::image* dots = s.gfx().image_get(c->dots_image());
  ASSERT_NE(silhouette, nullptr);
  ASSERT_NE(dots, nullptr);
  int worst_mask = 0, worst_part = 0;
  for (size_t i = 0; i < before_mask.px.size(); ++i) {
    worst_mask = std::max(worst_mask, std::abs(before_mask.px[i] - after_mask.px[i]));
    // Silhouette, dots and paint are laid over the part every frame without clearing, so their soft edges keep
    // thickening; only where all three are fully opaque or absent is the composed picture independent of how many
    // frames it went through.
    const size_t a = i / 4 * 4 + 3;
    const auto hard = [](uint8_t v) { return v == 0 || v == 255; };
    if (hard(silhouette->frames[0].px[a]) && hard(dots->frames[0].px[a]) && hard(before_mask.px[a])) worst_part = std::max(worst_part, std::abs(before_part.px[i] - after_part.px[i]));
  }
  EXPECT_LE(worst_mask, 1);
  int worst = worst_part;
  EXPECT_LE(worst, 1) << "the rebuilt paint differs from the lost one";
}

TEST(Paint, NothingPaintedWhilePickerSlidesOrWithSticker) {
  stage s("seal", "paint_blocked");
  auto* c = s.canvas();
  double u, v;
  ASSERT_TRUE(s.opaque_point(u, v));
  s.use_tool("sticker", -1);
  s.down_canvas(u, v);
  s.h.frames(2);
  EXPECT_TRUE(c->stroke_log().empty());
  s.up();
  s.use_tool("felt_tip", 0xFF00FF);
  // The strip sliding out again, as it tells the canvas.
  s.picker()->is_show = true;
  game::push_tool_state(s.h.w);
  s.down_canvas(u, v);
  c->on_end_step();
  EXPECT_TRUE(c->stroke_log().empty());
  s.picker()->is_show = false;
  game::push_tool_state(s.h.w);
  s.up();
}

}  // namespace
}  // namespace stage_test
