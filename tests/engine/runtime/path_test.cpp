// Paths: frame counts at nominal speed and with speed factors, backwards runs, the end handler.
#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/world.hpp"

namespace {

// Counts the runs of the end handler and keeps the frame of the latest one, so a test can tell an
// end that comes late from one that comes twice.
struct walker : engine::entity {
  int ends = 0;
  uint64_t ended_at = 0;
  void on_path_end() override {
    ++ends;
    ended_at = w().frame();
  }
};

struct no_hooks : engine::frame_hooks {};

// One row of the timing table. With equal factors, frames = length / (speed * factor): 100 / (10 *
// 0.5) = 20.
struct timing_case {
  double length;
  double speed;
  double factor_a, factor_b;
  uint64_t frames;
};

class PathTiming : public ::testing::TestWithParam<timing_case> {};

TEST_P(PathTiming, TakesTheExpectedNumberOfFrames) {
  const timing_case c = GetParam();
  engine::world w;
  no_hooks hooks;
  auto e = w.instance_create<walker>(0, 0);
  engine::path p;
  p.add_point(100, 50, c.factor_a);
  p.add_point(100 + c.length, 50, c.factor_b);
  e->path_start(p, c.speed);
  // path_start puts the entity on the first point at once, before a frame has run; it was created
  // at 0, 0.
  EXPECT_EQ(e->x, 100);
  // The limit of 200 keeps a path that never ends from hanging the test; the longest row needs 20
  // frames.
  for (int f = 0; f < 200 && e->ends == 0; ++f) w.run_frame(hooks);
  ASSERT_EQ(e->ends, 1);
  // The end is reached during frame (frames - 1), counting from 0.
  EXPECT_EQ(e->ended_at + 1, c.frames);
  EXPECT_DOUBLE_EQ(e->x, 100 + c.length);
  EXPECT_DOUBLE_EQ(e->path_state.position, 1.0);
  EXPECT_FALSE(e->on_path());
}

// gtest wants unique names of letters, digits and underscores, so the factor is written in
// hundredths: 0.5 gives "factor50". factor_b is left out, so rows that differ only in it would
// clash.
std::string case_name(const ::testing::TestParamInfo<timing_case>& info) {
  const timing_case& c = info.param;
  return "len" + std::to_string(static_cast<int>(c.length)) + "_speed" + std::to_string(static_cast<int>(c.speed)) +
         "_factor" + std::to_string(static_cast<int>(c.factor_a * 100));
}

INSTANTIATE_TEST_SUITE_P(Paths, PathTiming,
                         ::testing::Values(timing_case{100, 10, 1, 1, 10}, timing_case{100, 10, 0.5, 0.5, 20},
                                           timing_case{300, 30, 0.5, 0.5, 20},  // a zoom: length / 10 at half speed
                                           timing_case{250, 50, 0.5, 0.5, 10},  // a pan: length / 5 at half speed
                                           timing_case{400, 400, 0.5, 0.5, 2}),
                         case_name);

TEST(Path, NegativeSpeedRunsBackwardsToTheStart) {
  engine::world w;
  no_hooks hooks;
  auto e = w.instance_create<walker>(0, 0);
  engine::path p{{0, 0, 1}, {100, 0, 1}};
  e->path_start(p, -25);
  // A negative speed starts at the far end. 100 / 25 takes 4 of the 10 frames; the rest show that
  // the handler does not run again.
  EXPECT_DOUBLE_EQ(e->x, 100);
  for (int f = 0; f < 10; ++f) w.run_frame(hooks);
  EXPECT_EQ(e->ends, 1);
  EXPECT_DOUBLE_EQ(e->x, 0);
  EXPECT_DOUBLE_EQ(e->path_state.position, 0);
}

TEST(Path, PointAtPositionFollowsSegments) {
  engine::path p{{0, 0, 1}, {100, 0, 0}, {100, 100, 1}};
  EXPECT_DOUBLE_EQ(p.length(), 200);
  EXPECT_DOUBLE_EQ(p.at(0.25).x, 50);
  // 0.25 of 200 is 50, the middle of the first segment, where the factor is halfway from 1 to 0.
  EXPECT_DOUBLE_EQ(p.at(0.25).speed_factor, 0.5);
  EXPECT_DOUBLE_EQ(p.at(0.75).y, 50);
  EXPECT_DOUBLE_EQ(p.at(2).y, 100);  // clamped
}

TEST(Path, EmptyOrZeroLengthPathEndsAtOnce) {
  engine::world w;
  no_hooks hooks;
  auto e = w.instance_create<walker>(5, 5);
  e->path_start(engine::path{{7, 7, 1}}, 10);
  w.run_frame(hooks);
  EXPECT_EQ(e->ends, 1);
  // Without points the entity is on no path as soon as path_start returns; no frame is needed.
  e->path_start(engine::path{}, 10);
  EXPECT_FALSE(e->on_path());
}

}  // namespace
