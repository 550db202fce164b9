// Sticker dragging (made under the finger and held at once, kept in the drop area, stamped and logged on the
// drop, lost when the picker goes first) and the width slider (clamped travel, fill to the knob, greyed and
// stopped by a tool without width, the width kept for the next stage).
#include "tools_fixture.hpp"

#include "engine/gfx/renderer.hpp"
#include "game/shell/image_cache.hpp"

namespace {

using namespace tools_test;
using game::obj_vemba_drag_sticker;

class sticker_world : public tools_world {
 protected:
  void SetUp() override {
    tools_world::SetUp();
    canvas = h.w.instance_create<fake_canvas>(0, 0);
    canvas->surf_mask = h.gfx.target_create(400, 300);
    h.gfx.push_target(canvas->surf_mask);
    h.gfx.clear(engine::gfx::TRANSPARENT_WHITE, 0);
    h.gfx.pop_target();
    slider = game::create_width_slider(h.w);
    game::create_tool_bar(h.w);
    ASSERT_TRUE(open_settled("felt_tip"));
    auto s = icon("sticker");
    tap(s->x, s->y);
    ASSERT_TRUE(open_settled("sticker"));
  }
  void TearDown() override { h.gfx.target_free(canvas->surf_mask); }
  engine::handle<fake_canvas> canvas;
  engine::handle<game::obj_scroll_width> slider;
};

TEST_F(sticker_world, ATouchLeftOfThePickerMakesAStickerHeldFromTheFirstFrame) {
  down(300, 250);
  auto s = h.w.first<obj_vemba_drag_sticker>();
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->is_click) << "the second input pass gave the new sticker its own press";
  EXPECT_DOUBLE_EQ(s->depth, picker()->depth + 1);
  EXPECT_EQ(s->spr_sticker, chosen_items()[0]->spr_item);
  move(320, 260);
  EXPECT_DOUBLE_EQ(s->x, 320);
  EXPECT_DOUBLE_EQ(s->y, 260);
  EXPECT_EQ(h.w.count<obj_vemba_drag_sticker>(), 1);
  up();
}

TEST_F(sticker_world, NoStickerFromTheTopStripTheRightSideOrAnUnknownPosition) {
  struct row {
    double x, y;
  };
  for (const row r : {row{300, 84}, row{300, 20}, row{1024 - 239, 300}, row{900, 300}, row{0, 300}}) {
    down(r.x, r.y);
    EXPECT_EQ(h.w.count<obj_vemba_drag_sticker>(), 0) << r.x << ", " << r.y;
    up();
  }
}

TEST_F(sticker_world, DraggingTowardsTheEdgesKeepsTheWholeStickerInTheDropArea) {
  down(300, 300);
  auto s = h.w.first<obj_vemba_drag_sticker>();
  ASSERT_TRUE(s);
  const double half = 72 / 2.0;  // the sticker images are 72 px
  struct row {
    double tx, ty, x, y;
  };
  for (const row r : {row{-50, 300, half, 300}, row{2000, 300, 1024 - 240 - half, 300},
                      row{300, -50, 300, 85 + half}, row{300, 2000, 300, 575 - half}}) {
    move(r.tx, r.ty);
    EXPECT_DOUBLE_EQ(s->x, r.x);
    EXPECT_DOUBLE_EQ(s->y, r.y);
  }
  up();
}

TEST_F(sticker_world, ADropIsLoggedMarksTheDotsAndIsStampedIntoThePaint) {
  canvas->dots = {{150, 150, 0}, {150 + 35, 150, 0}, {150 + 37, 150, 0}, {400, 100, 0}};
  down(240, 240);
  move(250, 250);
  auto s = h.w.first<obj_vemba_drag_sticker>();
  ASSERT_TRUE(s);
  const game::sprite_ref image = s->spr_sticker;
  up();
  ASSERT_EQ(canvas->arr_pbu.size(), 1u);
  EXPECT_DOUBLE_EQ(canvas->arr_pbu[0].cx, 150);
  EXPECT_DOUBLE_EQ(canvas->arr_pbu[0].cy, 150);
  EXPECT_DOUBLE_EQ(canvas->arr_pbu[0].scroll, slider->current_scroll);
  EXPECT_EQ(canvas->arr_pbu[0].image, image);
  // Half the shown width (36) decides which dots the sticker covers.
  EXPECT_EQ(canvas->dots[0][2], 1);
  EXPECT_EQ(canvas->dots[1][2], 1);
  EXPECT_EQ(canvas->dots[2][2], 0);
  EXPECT_EQ(canvas->dots[3][2], 0);
  EXPECT_EQ(canvas->order, (std::vector<std::string>{"log", "dots", "restore"}))
      << "outside the colouring scene the next-button rule is not applied";
  // The sticker's own pixels are now in the paint layer, centred on the point.
  const auto* sticker = h.gfx.image_get(image.image);
  const auto centre = sticker->frames[0].at(36, 36);
  const auto painted = h.gfx.target_get_pixel(canvas->surf_mask, 150, 150);
  EXPECT_NEAR(painted.r, centre.r, 2);
  EXPECT_NEAR(painted.a, centre.a, 2);
  EXPECT_EQ(h.gfx.target_get_pixel(canvas->surf_mask, 150, 100).a, 0) << "nothing outside the sticker";
  if (s) {
    EXPECT_FALSE(s->mt_enable);
    EXPECT_DOUBLE_EQ(s->image_alpha, 0);
  }
  step();
  EXPECT_FALSE(s) << "gone by the frame after the drop";
  // The chosen sticker stays chosen: the next touch starts a new one.
  down(300, 300);
  EXPECT_EQ(h.w.count<obj_vemba_drag_sticker>(), 1);
  up();
  EXPECT_EQ(canvas->arr_pbu.size(), 2u);
}

// The finger may wander past the drop area's edge while the sticker stays at the edge: the sticker is stamped
// where the child sees it, not under the finger.
TEST_F(sticker_world, AStickerLetGoPastTheEdgeIsStampedWhereItIsShown) {
  // A paint layer over the whole view (canvas = world - (100, 100)), so a stamp anywhere would show in it.
  h.gfx.target_free(canvas->surf_mask);
  canvas->surf_mask = h.gfx.target_create(1100, 700);
  const double half = 72 / 2.0;
  struct row {
    const char* edge;
    double fx, fy;  // where the finger is past the edge
    double x, y;    // where the sticker shows
    double rx, ry;  // where the finger lifts, further out still
  };
  for (const row r : {row{"right", 900, 300, 1024 - 240 - half, 300, 930, 300},
                      row{"top", 300, 30, 300, 85 + half, 300, 5},
                      row{"top right", 1010, 10, 1024 - 240 - half, 85 + half, 1020, 2},
                      row{"left", 4, 300, half, 300, 1, 300}}) {
    h.gfx.push_target(canvas->surf_mask);
    h.gfx.clear(engine::gfx::TRANSPARENT_WHITE, 0);
    h.gfx.pop_target();
    canvas->arr_pbu.clear();
    down(300, 300);
    auto s = h.w.first<obj_vemba_drag_sticker>();
    ASSERT_TRUE(s) << r.edge;
    move(r.fx, r.fy);
    ASSERT_DOUBLE_EQ(s->x, r.x) << r.edge;
    ASSERT_DOUBLE_EQ(s->y, r.y) << r.edge;
    const auto* sticker = h.gfx.image_get(s->spr_sticker.image);
    ASSERT_NE(sticker, nullptr);
    const auto centre = sticker->frames[0].at(36, 36);
    // The finger lifts further out still: the sticker stays where it stood.
    h.w.input().touches[0].x = r.rx;
    h.w.input().touches[0].y = r.ry;
    up();
    ASSERT_EQ(canvas->arr_pbu.size(), 1u) << r.edge;
    EXPECT_DOUBLE_EQ(canvas->arr_pbu[0].cx, r.x - 100) << r.edge;
    EXPECT_DOUBLE_EQ(canvas->arr_pbu[0].cy, r.y - 100) << r.edge;
    if (r.x >= 100 && r.y >= 100) {  // inside the paint layer
      const auto painted = h.gfx.target_get_pixel(canvas->surf_mask, static_cast<int>(r.x - 100), static_cast<int>(r.y - 100));
      EXPECT_NEAR(painted.a, centre.a, 2) << "nothing stamped where the sticker was shown (" << r.edge << ")";
    }
    const int ux = static_cast<int>(r.rx - 100), uy = static_cast<int>(r.ry - 100);
    if (ux >= 0 && uy >= 0 && ux < 1100 && uy < 700 && std::hypot(r.rx - r.x, r.ry - r.y) > 72) {
      EXPECT_EQ(h.gfx.target_get_pixel(canvas->surf_mask, ux, uy).a, 0) << "stamped under the finger (" << r.edge << ")";
    }
    step();
  }
}

TEST_F(sticker_world, AStickerHeldWhenThePickerGoesIsLostWithNothingStamped) {
  down(300, 300);
  auto s = h.w.first<obj_vemba_drag_sticker>();
  ASSERT_TRUE(s);
  // A second finger picks the bucket while the first still holds the sticker.
  auto b = icon("bucket");
  down(b->x, b->y, 1);
  up(1);
  ASSERT_TRUE(steps_until([&] { return !s; }));
  up();
  EXPECT_TRUE(canvas->arr_pbu.empty());
  EXPECT_TRUE(canvas->order.empty());
  EXPECT_EQ(h.gfx.target_get_pixel(canvas->surf_mask, 200, 200).a, 0);
}

// --- the width slider -----------------------------------------------------------------------------------------

class slider_world : public tools_world {};

TEST_F(slider_world, TheKnobStopsAtBothEndsAndTheFillReachesItsCentre) {
  game::create_tool_bar(h.w);
  auto s = game::create_width_slider(h.w);
  ASSERT_TRUE(open_settled("felt_tip"));
  step();
  ASSERT_TRUE(s->is_can_use);
  EXPECT_DOUBLE_EQ(s->limit_left_x, 152 - 1);
  EXPECT_DOUBLE_EQ(s->limit_right_x, 152 + 300 - 48);
  EXPECT_DOUBLE_EQ(s->x, s->limit_left_x + s->length_of_scroll / 2) << "the first stage starts in the middle";
  down(s->x, s->y);
  ASSERT_TRUE(s->is_press);
  move(-200, s->y);
  EXPECT_DOUBLE_EQ(s->x, s->limit_left_x);
  EXPECT_NEAR(s->current_scroll, game::AnimationCurve(1).evaluate(2, 0), 1e-9);
  const double thin = s->current_scroll;
  move(5000, s->y);
  EXPECT_DOUBLE_EQ(s->x, s->limit_right_x);
  EXPECT_NEAR(s->current_scroll, game::AnimationCurve(1).evaluate(2, 1), 1e-9);
  EXPECT_GT(s->current_scroll, thin);
  EXPECT_DOUBLE_EQ(h.g().scroll_width, s->limit_right_x);
  up();
  move(300, s->y);
  EXPECT_DOUBLE_EQ(s->x, s->limit_right_x) << "the drag ended with the release";

  // The fill runs from the bar's left edge to the knob's centre: beside the knob, fill on its left, the empty
  // bar on its right (both 300 x 26, drawn on the slider's row).
  move(s->limit_left_x + s->length_of_scroll / 2, s->y);
  h.frames(1);
  const auto* fill = h.gfx.image_get(game::cached_sprite(h.w, "spr_fill_width_bar").image);
  const auto* base = h.gfx.image_get(game::cached_sprite(h.w, "spr_base_width_bar").image);
  ASSERT_TRUE(fill && base);
  const double bar_left = s->xstart - 24;
  auto expect_shows = [&](const engine::gfx::image* img, int wx, const char* what) {
    const auto want = img->frames[0].at(static_cast<int>(wx - bar_left), 13);
    const auto got = h.gfx.target_get_pixel(h.gfx.main_target(), wx, static_cast<int>(s->y));
    EXPECT_NEAR(got.r, want.r, 12) << what << " at x " << wx;
    EXPECT_NEAR(got.g, want.g, 12) << what << " at x " << wx;
    EXPECT_NEAR(got.b, want.b, 12) << what << " at x " << wx;
  };
  ASSERT_FALSE(fill->frames[0].at(150, 13) == base->frames[0].at(150, 13)) << "the two bar images must differ";
  expect_shows(fill, static_cast<int>(s->x) - 32, "the fill");
  expect_shows(base, static_cast<int>(s->x) + 32, "the empty bar");
}

TEST_F(slider_world, ChoosingTheBucketWhileDraggingStopsTheDragAndGreysTheSlider) {
  game::create_tool_bar(h.w);
  auto s = game::create_width_slider(h.w);
  ASSERT_TRUE(open_settled("felt_tip"));
  step();
  down(s->x, s->y);
  ASSERT_TRUE(s->is_press);
  // A second finger taps the bucket icon; the knob's finger stays down and moves on.
  auto b = icon("bucket");
  down(b->x, b->y, 1);
  up(1);
  ASSERT_TRUE(open_settled("bucket"));
  step();
  EXPECT_FALSE(s->is_can_use);
  EXPECT_FALSE(s->is_press);
  const double x = s->x;
  move(x + 80, s->y);
  EXPECT_DOUBLE_EQ(s->x, x);
  up();
  // Grey: the knob's pixels carry no colour (the knob image itself is coloured there).
  h.frames(1);
  const auto* knob = h.gfx.image_get(s->spr_scroll_width.image);
  const auto k = knob->frames[0].at(24, 24);
  ASSERT_GT(std::abs(k.r - k.b) + std::abs(k.g - k.b), 30) << "a knob without colour cannot show the grey";
  const auto c = h.gfx.target_get_pixel(h.gfx.main_target(), static_cast<int>(s->x), static_cast<int>(s->y));
  EXPECT_NEAR(c.r, c.g, 2);
  EXPECT_NEAR(c.g, c.b, 2);
  // Back to a tool with width: the next frame shows the knob's colours again.
  auto f = icon("felt_tip");
  down(f->x, f->y);
  up();
  ASSERT_TRUE(open_settled("felt_tip"));
  step();
  ASSERT_TRUE(s->is_can_use);
  h.frames(1);
  const auto again = h.gfx.target_get_pixel(h.gfx.main_target(), static_cast<int>(s->x), static_cast<int>(s->y));
  EXPECT_GT(std::abs(again.r - again.b) + std::abs(again.g - again.b), 20);
}

TEST_F(slider_world, TheNextStageOpensWithTheWidthLeftBefore) {
  game::create_tool_bar(h.w);
  auto s = game::create_width_slider(h.w);
  ASSERT_TRUE(open_settled("felt_tip"));
  step();
  down(s->x, s->y);
  move(200, s->y);
  up();
  const double left_at = s->x, width = s->current_scroll;
  s->instance_destroy();
  auto again = game::create_width_slider(h.w);
  step();
  EXPECT_DOUBLE_EQ(again->x, left_at);
  EXPECT_DOUBLE_EQ(again->current_scroll, width);
}

TEST_F(slider_world, TheIndicatorShowsTheWidthBesideTheSlider) {
  auto s = game::create_width_slider(h.w);
  step(2);
  ASSERT_TRUE(s->indicator);
  EXPECT_DOUBLE_EQ(s->indicator->x, s->xstart + 327);
  EXPECT_DOUBLE_EQ(s->indicator->y, s->y - 4);
  EXPECT_DOUBLE_EQ(s->indicator->image_xscale, s->current_scroll);
}

}  // namespace
