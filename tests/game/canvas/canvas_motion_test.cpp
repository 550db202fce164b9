// The canvas's zoom and pan: frame counts of the paths, where the part lands, and the touch-to-canvas mapping.
#include "stage_fixture.hpp"
#include "game/stage/animal_prompt.hpp"

namespace stage_test {
namespace {

// Frames until the canvas leaves mode 1 (the path's end sets mode 0, or 2 at home).
int frames_moving(stage& s, int max = 400) {
  int n = 0;
  while (n < max && s.canvas()->mode == 1 && s.canvas()->on_path()) {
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
  c->set_scale(c->scale_start);
  s.ctr()->show_current_part();
  EXPECT_EQ(frames_moving(s), 2);
  EXPECT_EQ(c->mode, 0);
  EXPECT_DOUBLE_EQ(c->x, c->scax);
  EXPECT_DOUBLE_EQ(c->image_xscale, c->scale_end);

  // Part 0 of the bear has a progress animation: 20 frames back to the home point ...
  s.next()->locked = false;
  s.next()->advance();
  EXPECT_EQ(frames_moving(s), 20);
  EXPECT_EQ(c->mode, 2);
  EXPECT_DOUBLE_EQ(c->x, c->xstart);
  EXPECT_DOUBLE_EQ(c->image_xscale, c->scale_start);
  // ... the animation plays through, then part 1 is zoomed into in 20 frames.
  ASSERT_TRUE(s.h.until([&] { return c->mode == 1; }, 1200));
  EXPECT_EQ(c->cur_part, 1);
  EXPECT_EQ(frames_moving(s), 20);
  EXPECT_EQ(c->mode, 0);

  // Part 1 has none: a pan of 10 frames straight from the old zoom to the new one.
  s.next()->advance();
  EXPECT_EQ(c->cur_part, 2);
  EXPECT_TRUE(c->on_pan);
  EXPECT_EQ(frames_moving(s), 10);
  EXPECT_EQ(c->mode, 0);
  EXPECT_DOUBLE_EQ(c->x, c->scax);
  EXPECT_DOUBLE_EQ(c->y, c->scay);
}

TEST(CanvasMotion, PartCentreLandsOnHomePoint) {
  stage s("seal", "canvas_centre");
  obj_vemba_animal* c = s.canvas();
  ASSERT_NE(c, nullptr);
  // The canvas is drawn centred on the home point, scaled by the part's zoom.
  const bool rotated = c->part_angle == 270;
  const double w = (rotated ? c->hs : c->ws) * c->scale_end, hgt = (rotated ? c->ws : c->hs) * c->scale_end;
  const double left = rotated ? c->scppx - w : c->scppx;
  EXPECT_NEAR(left + w / 2, c->xstart, 1e-9);
  EXPECT_NEAR(c->scppy + hgt / 2, c->ystart, 1e-9);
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
  c->scppx = 100, c->scppy = 50, c->scale_end = 2;
  for (const row& r : rows) {
    c->part_angle = r.angle;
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
  ASSERT_EQ(c->mode, 1);
  s.down_canvas(u, v);
  c->pressed = true;
  for (int k = 0; k < 5; ++k) {
    s.move_canvas(u + 10 * k, v);
    s.h.frames(1);
  }
  EXPECT_TRUE(c->arr_pbu.empty());
  s.up();
  ASSERT_TRUE(c->prompt_active);
  c->timer[0] = 1;
  s.h.frames(1);
  ASSERT_EQ(c->mode, 1);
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
  EXPECT_DOUBLE_EQ(hand->x, c->scppx);
  EXPECT_DOUBLE_EQ(hand->y, c->scppy);
  EXPECT_DOUBLE_EQ(hand->depth, -10000);
  EXPECT_FALSE(hand->visible) << "hidden until its set-up a frame later";
  // A timer armed again meanwhile (a release) finds the hand there and makes no second one.
  c->timer[0] = 1;
  s.h.frames(1);
  EXPECT_EQ(s.h.w.count<game::animal_prompt>(), 1);
  hand->instance_destroy();
  EXPECT_EQ(c->timer[0], s.h.w.seconds_to_frames(5)) << "a hand that goes arms the timer again";

  c->prompt_active = false;
  c->timer[0] = 1;
  s.h.frames(1);
  EXPECT_EQ(s.h.w.count<game::animal_prompt>(), 0);
  EXPECT_EQ(c->timer[0], s.h.w.seconds_to_frames(5)) << "re-armed for 5 seconds";
}

}  // namespace
}  // namespace stage_test
