// The canvas's zoom and pan: frame counts of the paths, where the part lands, and the touch-to-canvas mapping.
#include "stage_fixture.hpp"
#include "game/stage/animal_prompt.hpp"
#include "support/canvas_access.hpp"

namespace stage_test {
namespace {

// Frames until the canvas leaves mode 1 (the path's end sets mode 0, or 2 at home).
int frames_moving(stage& s, int max = 400) {
  int n = 0;
  while (n < max && s.canvas()->moving() && s.canvas()->on_path()) {
    s.h.frames(1);
    ++n;
  }
  return n;
}

TEST(CanvasMotion, FirstZoomTwoFramesProgressZoomsTwentyAndPanTen) {
  stage s("bear", "canvas_motion");
  obj_vemba_animal* c = s.canvas();
  ASSERT_NE(c, nullptr);
  // Part 0 again from the home point: the zoom of the first part takes 2 frames.
  c->path_end();
  c->path_state.position = 0;
  c->x = c->xstart, c->y = c->ystart;
  c->set_scale(c->home_scale());
  s.ctr()->show_current_part();
  EXPECT_EQ(frames_moving(s), 2);
  EXPECT_TRUE(c->painting());
  EXPECT_DOUBLE_EQ(c->x, c->zoomed_x());
  EXPECT_DOUBLE_EQ(c->image_xscale, c->zoom());

  // Part 0 of the bear has a progress animation: 20 frames back to the home point ...
  s.next()->locked = false;
  s.next()->advance();
  EXPECT_EQ(frames_moving(s), 20);
  EXPECT_TRUE(c->playing_progress());
  EXPECT_DOUBLE_EQ(c->x, c->xstart);
  EXPECT_DOUBLE_EQ(c->image_xscale, c->home_scale());
  // ... the animation plays through, then part 1 is zoomed into in 20 frames.
  ASSERT_TRUE(s.h.until([&] { return c->moving(); }, 1200));
  EXPECT_EQ(c->part_index(), 1);
  EXPECT_EQ(frames_moving(s), 20);
  EXPECT_TRUE(c->painting());

  // Part 1 has none: a pan of 10 frames straight from the old zoom to the new one.
  s.next()->advance();
  EXPECT_EQ(c->part_index(), 2);
  EXPECT_TRUE(c->panning());
  EXPECT_EQ(frames_moving(s), 10);
  EXPECT_TRUE(c->painting());
  EXPECT_DOUBLE_EQ(c->x, c->zoomed_x());
  EXPECT_DOUBLE_EQ(c->y, c->zoomed_y());
}

TEST(CanvasMotion, PartCentreLandsOnHomePoint) {
  stage s("seal", "canvas_centre");
  obj_vemba_animal* c = s.canvas();
  ASSERT_NE(c, nullptr);
  // The canvas is drawn centred on the home point, scaled by the part's zoom.
  const bool rotated = c->stored_turn() == 270;
  const double w = (rotated ? c->part_height() : c->part_width()) * c->zoom(), hgt = (rotated ? c->part_width() : c->part_height()) * c->zoom();
  const double left = rotated ? c->corner_x() - w : c->corner_x();
  EXPECT_NEAR(left + w / 2, c->xstart, 1e-9);
  EXPECT_NEAR(c->corner_y() + hgt / 2, c->ystart, 1e-9);
}

TEST(CanvasMotion, TouchMappingUprightAndRotated) {
  struct row {
    double angle, tx, ty, bx, by;
  };
  // scppx 100, scppy 50, zoom 2.
  const row rows[] = {
      {0, 120, 70, 10, 10},
      {0, 100, 50, 0, 0},
      {270, 100, 70, 10, 0},  // below the corner on screen: along the canvas's x
      {270, 80, 50, 0, 10},   // left of the corner on screen: along the canvas's y
  };
  stage s("seal", "canvas_mapping");
  obj_vemba_animal* c = s.canvas();
  ASSERT_NE(c, nullptr);
  for (const row& r : rows) {
    game::canvas_test_access::place(*c, 100, 50, 2, r.angle);
    double bx, by;
    c->to_canvas(r.tx, r.ty, bx, by);
    EXPECT_DOUBLE_EQ(bx, r.bx) << r.angle << " " << r.tx << "," << r.ty;
    EXPECT_DOUBLE_EQ(by, r.by) << r.angle << " " << r.tx << "," << r.ty;
  }
}

}  // namespace
}  // namespace stage_test

namespace stage_test {
namespace {

TEST(CanvasMotion, NothingPaintedAndNoPromptWhileMoving) {
  stage s("bear", "canvas_moving");
  obj_vemba_animal* c = s.canvas();
  double u, v;
  ASSERT_TRUE(s.opaque_point(u, v));
  s.use_tool("felt_tip", 0xFF0000);
  s.next()->locked = false;
  s.next()->advance();  // the bear's first part zooms out to its progress animation
  ASSERT_TRUE(c->moving());
  s.down_canvas(u, v);
  game::canvas_test_access::pressed(*c) = true;
  for (int k = 0; k < 5; ++k) {
    s.move_canvas(u + 10 * k, v);
    s.h.frames(1);
  }
  EXPECT_TRUE(c->stroke_log().empty());
  s.up();
  ASSERT_TRUE(c->prompt_on());
  c->timer[0] = 1;
  s.h.frames(1);
  ASSERT_TRUE(c->moving());
  EXPECT_EQ(s.h.w.count<game::animal_prompt>(), 0);
}

TEST(CanvasMotion, PromptTimerMakesTheHandWhilePaintingAndOnlyOne) {
  stage s("seal", "canvas_prompt");
  obj_vemba_animal* c = s.canvas();
  c->timer[0] = 1;
  s.h.frames(1);
  auto hand = s.h.w.first<game::animal_prompt>();
  ASSERT_TRUE(hand);
  EXPECT_EQ(hand->mode, "drag") << "the next button is still locked";
  EXPECT_DOUBLE_EQ(hand->x, c->corner_x());
  EXPECT_DOUBLE_EQ(hand->y, c->corner_y());
  EXPECT_DOUBLE_EQ(hand->depth, -10000);
  EXPECT_FALSE(hand->visible) << "hidden until its set-up a frame later";
  // A timer armed again meanwhile (a release) finds the hand there and makes no second one.
  c->timer[0] = 1;
  s.h.frames(1);
  EXPECT_EQ(s.h.w.count<game::animal_prompt>(), 1);
  hand->instance_destroy();
  EXPECT_EQ(c->timer[0], s.h.w.seconds_to_frames(5)) << "a hand that goes arms the timer again";

  c->pause_prompt();
  c->timer[0] = 1;
  s.h.frames(1);
  EXPECT_EQ(s.h.w.count<game::animal_prompt>(), 0);
  EXPECT_EQ(c->timer[0], s.h.w.seconds_to_frames(5)) << "re-armed for 5 seconds";
}

}  // namespace
}  // namespace stage_test
