// Motion curves: speed from distance, the frame count of a motion, missing sets and channels.
#include <gtest/gtest.h>

#include "engine/runtime/world.hpp"
#include "game/shell/motion_curve.hpp"

namespace {

struct mover : engine::entity {};

TEST(MotionCurve, Speed5Over512UnitsTakesSixtyFramesAtSixty) {
  engine::world w(60);
  auto e = w.instance_create<mover>(0, 100);
  game::AnimationCurve curve(1);
  game::curve_motion m;
  // The target shares the entity's y, so the distance is exactly 512, all of it along x.
  game::start_move_by_curve_custom(*e, m, curve, 5, {512, 100});
  EXPECT_NEAR(curve.curv_spd, 1.0 / 60, 1e-12);
  int frames = 0;
  // The cap of 1000 frames makes a curve that never advances fail the count below instead of
  // hanging the test.
  while (curve.curv_pos < 1 && frames < 1000) {
    game::move_by_curve(*e, curve, m.st, m.tr);
    ++frames;
  }
  EXPECT_EQ(frames, 60);
  // One more call snaps to the exact end of the curve.
  game::move_by_curve(*e, curve, m.st, m.tr);
  EXPECT_NEAR(e->x, 512, 1e-9);
}

TEST(MotionCurve, TravelTimeFollowsSpeedAndFrameRate) {
  struct row {
    double fps, speed, distance, spd;
  };
  // The first three rows fit frames = fps * (distance / 512) * (5 / speed): 60 * 2 * 2.5 = 300 for
  // the first. At distance 1 that would give a step of about 8.5, so the step is held at 0.99, as
  // it is for distance 0.
  for (row r : {row{60, 2, 1024, 1.0 / 300}, row{60, 10, 1024, 1.0 / 60}, row{30, 5, 512, 1.0 / 30},
                row{60, 5, 1, 0.99}, row{60, 5, 0, 0.99}}) {
    engine::world w(r.fps);
    auto e = w.instance_create<mover>(0, 0);
    game::AnimationCurve curve(1);
    game::curve_motion m;
    game::start_move_by_curve_custom(*e, m, curve, r.speed, {r.distance, 0});
    EXPECT_NEAR(curve.curv_spd, r.spd, 1e-12) << r.distance;
    EXPECT_EQ(curve.curv_pos, 0);
  }
}

TEST(MotionCurve, MissingSetOrChannelGivesZero) {
  engine::world w;
  auto e = w.instance_create<mover>(10, 20);
  game::AnimationCurve none(7);
  game::curve_motion m;
  game::start_move_by_curve_custom(*e, m, none, 5, {500, 20});
  for (int i = 0; i < 5; ++i) game::move_by_curve(*e, none, m.st, m.tr);
  // A curve value of 0 leaves the entity at its start, not at the target x of 500.
  EXPECT_EQ(e->x, 10);
  game::AnimationCurve one(1);
  // Set 1 exists, so these zeros come from channel numbers past either end.
  EXPECT_EQ(one.evaluate(99, 0.5), 0);
  EXPECT_EQ(one.evaluate(-1, 0.5), 0);
}

TEST(MotionCurve, EasingsRunFromZeroToOneAndWidthIsIncreasing) {
  game::AnimationCurve c(1);
  // Channel 2 is left out because it starts above 0; it is checked below.
  for (int ch : {0, 1, 3, 4}) {
    EXPECT_NEAR(c.evaluate(ch, 0), 0, 1e-9) << ch;
    EXPECT_NEAR(c.evaluate(ch, 1), 1, 1e-9) << ch;
  }
  double prev = c.evaluate(2, 0);
  EXPECT_GT(prev, 0);
  for (int i = 1; i <= 20; ++i) {
    const double v = c.evaluate(2, i / 20.0);
    EXPECT_GT(v, prev);
    prev = v;
  }
}

TEST(MotionCurve, MoveClampsAndRestarts) {
  game::AnimationCurve c(1, 0.6);
  EXPECT_DOUBLE_EQ(c.move(), 0.6);
  // 0.6 + 0.6 = 1.2 is cut to 1.01; a restart then counts its own first step, giving 0.6 and not
  // 0.
  EXPECT_DOUBLE_EQ(c.move(), 1.01);
  EXPECT_DOUBLE_EQ(c.move(true), 0.6);
}

TEST(EqualsToOneof, WithAndWithoutCandidates) {
  EXPECT_FALSE(game::equals_to_oneof(3));
  EXPECT_TRUE(game::equals_to_oneof(std::string("rm_menu"), "rm_parental", "rm_menu"));
  EXPECT_FALSE(game::equals_to_oneof(2, 1, 3));
}

}  // namespace
