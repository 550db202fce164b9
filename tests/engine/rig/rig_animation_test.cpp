// Playback: curve sampling, key defaults, rotation the short way, attachment, colour and draw-order keys,
// events, loop completions and the frame index the game drives.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/rig/rig.hpp"
#include "engine/rig/rig_curve.hpp"
#include "rig_test_support.hpp"

using namespace engine;

namespace {

// The Bézier's y at time fraction x, solved exactly (x(t) is monotonic for control x in [0, 1]).
double exact_bezier(double cx1, double cy1, double cx2, double cy2, double x) {
  double lo = 0, hi = 1;
  auto bx = [&](double t) { return 3 * (1 - t) * (1 - t) * t * cx1 + 3 * (1 - t) * t * t * cx2 + t * t * t; };
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (bx(mid) < x ? lo : hi) = mid;
  }
  const double t = (lo + hi) / 2;
  return 3 * (1 - t) * (1 - t) * t * cy1 + 3 * (1 - t) * t * t * cy2 + t * t * t;
}

class RigAnimation : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(r.load(rig_test::data_path("anim.json"), host)); }
  double arm_rotation() { return r.bone_pose(r.data()->find_bone("arm")).rotation; }
  const rig_bone_pose& arm() { return r.bone_pose(r.data()->find_bone("arm")); }
  const rig_slot_pose& slot(const char* name) { return r.slot_pose(r.data()->find_slot(name)); }
  rig_test::recording_host host;
  rig r;
};

}  // namespace

TEST(RigCurve, SampledBezierFollowsTheExactCurve) {
  const double cases[][4] = {{0.25, 0, 0.75, 1}, {0.42, 0, 1, 1}, {0, 0.8, 0.2, 1}, {0.9, -0.3, 0.1, 1.4}};
  for (const auto& c : cases) {
    const rig_curve curve = rig_curve::bezier(c[0], c[1], c[2], c[3]);
    EXPECT_DOUBLE_EQ(curve.apply(0), 0);
    EXPECT_DOUBLE_EQ(curve.apply(1), 1);
    for (double x = 0.05; x < 1; x += 0.1)
      EXPECT_NEAR(curve.apply(x), exact_bezier(c[0], c[1], c[2], c[3], x), 0.03) << "x " << x;
  }
  EXPECT_DOUBLE_EQ(rig_curve::linear().apply(0.3), 0.3);
  EXPECT_DOUBLE_EQ(rig_curve::stepped().apply(0.99), 0);
}

TEST_F(RigAnimation, CurvesAndKeyDefaults) {
  ASSERT_TRUE(r.set_animation("curves", false));
  EXPECT_DOUBLE_EQ(r.duration(), 3);
  struct {
    double t, rotation;
  } table[] = {
      {0.5, 50},   // linear from 0 to 100
      {1.0, 100},  // on the key
      {1.7, 100},  // stepped: holds
      {2.5, 50},   // the symmetric Bézier passes its middle
      {3.0, 100},
  };
  for (const auto& row : table) {
    r.set_time(row.t);
    EXPECT_NEAR(arm_rotation(), row.rotation, 1e-4) << "t " << row.t;
  }
  // Ease of the Bézier: at a quarter of the way it lags a straight line.
  r.set_time(2.25);
  EXPECT_NEAR(arm_rotation(), 100 * exact_bezier(0.25, 0, 0.75, 1, 0.25), 1.0);
  EXPECT_LT(arm_rotation(), 25);
  // Translate keys add to the setup (1, 2), a missing member counts 0; scale keys multiply, a missing y is 1.
  r.set_time(0.5);
  EXPECT_NEAR(arm().x, 1 + 2, 1e-9);
  EXPECT_NEAR(arm().y, 2 + 3, 1e-9);
  EXPECT_NEAR(arm().scale_x, 2, 1e-9);
  EXPECT_NEAR(arm().scale_y, 1, 1e-9);
  EXPECT_NEAR(arm().shear_x, 5, 1e-9);
  EXPECT_NEAR(arm().shear_y, 0, 1e-9);
}

TEST_F(RigAnimation, RotationGoesTheShortWay) {
  ASSERT_TRUE(r.set_animation("wrap"));
  r.set_time(0.5);
  // 170 -> -170 passes through 180, not through 0.
  EXPECT_NEAR(std::fabs(std::remainder(arm_rotation(), 360)), 180, 1e-6);
  r.set_time(0.25);
  EXPECT_NEAR(std::remainder(arm_rotation(), 360), 175, 1e-6);
}

TEST_F(RigAnimation, BeforeTheFirstKeyTheSetupPoseHolds) {
  ASSERT_TRUE(r.set_animation("late"));
  r.set_time(0.5);
  EXPECT_DOUBLE_EQ(arm_rotation(), 0);
  r.set_time(1.5);
  EXPECT_DOUBLE_EQ(arm_rotation(), 90);
}

TEST_F(RigAnimation, AttachmentKeysAndGameOverrides) {
  ASSERT_TRUE(r.set_animation("attach", false));
  struct {
    double t;
    const char* name;
  } table[] = {{0.25, "front"}, {0.5, "front2"}, {0.9, "front2"}, {1.5, ""}, {2.5, "front"}};
  for (const auto& row : table) {
    r.set_time(row.t);
    EXPECT_EQ(slot("front").attachment_name, row.name) << "t " << row.t;
  }
  // The game's own choice survives a change of animation (it dresses a rig before playing it).
  ASSERT_TRUE(r.set_attachment("back", ""));
  ASSERT_TRUE(r.set_animation("still"));
  EXPECT_EQ(slot("back").attachment_name, "");
  rig_test::log_recorder logs;
  EXPECT_FALSE(r.set_attachment("back", "nothing"));
  EXPECT_FALSE(r.set_attachment("nobody", "back"));
  EXPECT_EQ(logs.lines().size(), 2u) << logs.all();
}

TEST_F(RigAnimation, DrawOrderKeys) {
  ASSERT_TRUE(r.set_animation("order"));
  r.set_time(0.25);
  EXPECT_EQ(r.draw_order(), (std::vector<int>{0, 1, 2, 3}));
  r.set_time(0.75);
  // back (setup index 0) moved two places on; the others fill the holes in setup order.
  EXPECT_EQ(r.draw_order(), (std::vector<int>{1, 2, 0, 3}));
  r.set_time(1.5);  // a key without offsets is the setup order
  EXPECT_EQ(r.draw_order(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(RigAnimation, ColourKeysAndSetupColour) {
  EXPECT_FLOAT_EQ(slot("tinted").color.a, 128 / 255.0f);
  ASSERT_TRUE(r.set_animation("colour"));
  r.set_time(0.5);
  EXPECT_NEAR(slot("tinted").color.r, 0.5, 1e-6);
  EXPECT_NEAR(slot("tinted").color.b, 0.5, 1e-6);
  EXPECT_NEAR(slot("tinted").color.a, (128 / 255.0 + 1) / 2, 1e-6);
  EXPECT_NEAR(slot("back").dark.g, 0.5, 1e-6);
}

TEST_F(RigAnimation, LoopCompletionsAndEvents) {
  ASSERT_TRUE(r.set_animation("events"));
  int loops = 0;
  std::vector<int> ints;
  for (int i = 0; i < 10; ++i) {
    loops += r.advance(0.25);
    for (const rig_event& e : r.take_events()) ints.push_back(e.int_value);
  }
  EXPECT_EQ(loops, 2);  // 2.5 s of a 1 s loop
  // The first update includes time 0; each loop fires both keys again.
  EXPECT_EQ(ints, (std::vector<int>{3, 7, 3, 7, 3, 7}));
  EXPECT_NEAR(r.time(), 0.5, 1e-9);

  ASSERT_TRUE(r.set_animation("events", false));
  loops = 0;
  for (int i = 0; i < 10; ++i) loops += r.advance(0.25);
  EXPECT_EQ(loops, 1);  // once, then it holds the last pose
  EXPECT_DOUBLE_EQ(r.time(), 1);

  // A big step over several loops reports them all.
  ASSERT_TRUE(r.set_animation("events"));
  EXPECT_EQ(r.advance(3.5), 3);
}

TEST_F(RigAnimation, FrameIndexAndSpeed) {
  ASSERT_TRUE(r.set_animation("curves"));
  r.set_image_speed(0.5);
  for (int i = 0; i < 60; ++i) r.advance_frame(60);
  // A second of frames at half speed: half a second in, frame index 30 at 60 fps.
  EXPECT_NEAR(r.time(), 0.5, 1e-9);
  EXPECT_NEAR(r.image_index(60), 30, 1e-6);
  r.set_image_index(90, 60);
  EXPECT_NEAR(r.time(), 1.5, 1e-9);
  EXPECT_EQ(r.animation_name(), "curves");
}

TEST_F(RigAnimation, EntityFieldsDriveTheFrameLoop) {
  ASSERT_TRUE(r.set_animation("events"));  // 1 s long
  double image_index = 0;
  int loops = 0;
  for (int i = 0; i < 90; ++i) loops += r.step_frame(image_index, 1, 60);
  EXPECT_EQ(loops, 1);
  EXPECT_NEAR(image_index, 30, 1e-6);
  // The game jumps to frame 57; three frames at speed 2 cross the end of the loop once.
  image_index = 57;
  EXPECT_EQ(r.step_frame(image_index, 2, 60), 0);
  EXPECT_EQ(r.step_frame(image_index, 2, 60), 1);
  EXPECT_NEAR(image_index, 1, 1e-6);
  EXPECT_EQ(r.step_frame(image_index, 0, 60), 0);  // speed 0 holds still
  EXPECT_NEAR(image_index, 1, 1e-6);
  // A new animation starts at its beginning although the entity's index still holds the old frame.
  r.step_frame(image_index, 1, 60);
  r.step_frame(image_index, 1, 60);
  ASSERT_TRUE(r.set_animation("curves"));
  r.step_frame(image_index, 1, 60);
  EXPECT_NEAR(image_index, 1, 1e-6);
}

TEST_F(RigAnimation, UnknownAnimationPlaysNothingAndLogs) {
  ASSERT_TRUE(r.set_animation("curves"));
  r.set_time(0.5);
  rig_test::log_recorder logs;
  EXPECT_FALSE(r.set_animation("dance_of_nobody"));
  EXPECT_TRUE(logs.any_contains("dance_of_nobody"));
  EXPECT_EQ(r.animation_name(), "");
  EXPECT_EQ(r.advance(10), 0);
  EXPECT_DOUBLE_EQ(arm_rotation(), 0);
}

TEST_F(RigAnimation, CopiesAreIndependent) {
  ASSERT_TRUE(r.set_animation("curves"));
  rig copy = r;
  copy.set_time(0.5);
  ASSERT_TRUE(copy.set_attachment("front", ""));
  EXPECT_DOUBLE_EQ(arm_rotation(), 0);
  EXPECT_EQ(slot("front").attachment_name, "front");
  EXPECT_EQ(copy.data(), r.data());  // the data is shared, not reloaded
}

TEST_F(RigAnimation, SkinsResolveFirstInTheCurrentSkin) {
  const rig_attachment* before = slot("front").attachment.get();
  ASSERT_TRUE(r.set_skin("blue"));
  EXPECT_NE(slot("front").attachment.get(), before);
  EXPECT_DOUBLE_EQ(slot("front").attachment->width, 2);
  // Keys the skin lacks fall back to the default skin.
  EXPECT_TRUE(r.set_attachment("front", "front2"));
}
