#include "engine/runtime/background.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

using namespace std::chrono_literals;

TEST(BackgroundTask, JoinWaitsForWorkThatPausesOnTheWay) {
  std::atomic<int> steps{0};
  engine::background_task task([&] {
    for (int i = 0; i < 5; ++i) {
      engine::background_pause(1ms);
      ++steps;
    }
  });
  EXPECT_TRUE(task.joinable());
  task.join();
  EXPECT_EQ(steps.load(), 5);
  EXPECT_FALSE(task.joinable());
}

TEST(BackgroundTask, ReplacingOrDroppingATaskWaitsForTheOldWork) {
  std::atomic<bool> first_done{false}, second_done{false};
  {
    engine::background_task task([&] {
      engine::background_pause(20ms);
      first_done = true;
    });
    task = engine::background_task([&] {
      engine::background_pause(20ms);
      second_done = true;
    });
    // The first work was waited for when the task was given new work, never left behind.
    EXPECT_TRUE(first_done.load());
  }
  EXPECT_TRUE(second_done.load());
  engine::background_task empty;
  EXPECT_FALSE(empty.joinable());
  empty.join();  // nothing to wait for
}

#if defined(__linux__)
int thread_nice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }

TEST(BackgroundTask, ALoweredTaskRunsAtTheLowestPriorityAndNoOtherThreadDoes) {
  const int before = thread_nice();
  int inside = -100, next = -100;
  engine::background_task lowered([&] {
    engine::background_lower_priority();
    inside = thread_nice();
  });
  lowered.join();
  EXPECT_EQ(inside, 19);
  EXPECT_EQ(thread_nice(), before) << "the frame loop's own thread keeps its priority";
  engine::background_task later([&] { next = thread_nice(); });
  later.join();
  EXPECT_EQ(next, before) << "a later task starts at the usual priority";
}
#endif

// Where the frame loop shares its core with the tasks, a lowered task waits at its checkpoints while a frame is
// worked on; the frame's end, a frame waiting for a task (a join) and a frame longer than the hold let it on.
class FrameHold : public ::testing::Test {
 protected:
  // A hold no test outlasts: only the frame's end or a wait lets a task through.
  void SetUp() override { engine::background_hold_during_frames(true, std::chrono::hours(1)); }
  void TearDown() override {
    engine::background_frame_end();
    engine::background_hold_during_frames(false);
  }
  // Runs `checkpoints` checkpoints in a task, lowered or not, counting those passed.
  engine::background_task counting(bool lowered, int checkpoints = 3) {
    return engine::background_task([this, lowered, checkpoints] {
      if (lowered) engine::background_lower_priority();
      started = true;
      for (int i = 0; i < checkpoints; ++i) {
        engine::background_checkpoint();
        ++passed;
      }
    });
  }
  // Until pred() holds, a minute at most.
  static bool eventually(const std::function<bool()>& pred) {
    for (int i = 0; i < 60000 && !pred(); ++i) std::this_thread::sleep_for(1ms);
    return pred();
  }
  std::atomic<bool> started{false};
  std::atomic<int> passed{0};
};

TEST_F(FrameHold, ALoweredTaskWaitsForTheFramesEndAndOnlyThen) {
  engine::background_frame_begin(true);
  engine::background_task task = counting(true);
  ASSERT_TRUE(eventually([&] { return started.load(); }));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(passed.load(), 0) << "a checkpoint passed while the frame was worked on";
  engine::background_frame_end();
  ASSERT_TRUE(eventually([&] { return passed.load() == 3; }));
  // Between frames nothing waits.
  engine::background_task more = counting(true);
  more.join();
  EXPECT_EQ(passed.load(), 6);
}

TEST_F(FrameHold, AFrameThatWaitsForATaskLetsItOn) {
  engine::background_frame_begin(true);
  engine::background_task task = counting(true);
  ASSERT_TRUE(eventually([&] { return started.load(); }));
  {
    const engine::background_frame_waits waiting;
    ASSERT_TRUE(eventually([&] { return passed.load() == 3; }));
  }
  // A join is such a wait.
  engine::background_task second = counting(true, 2);
  second.join();
  EXPECT_EQ(passed.load(), 5);
}

TEST_F(FrameHold, TasksThatKeptTheirPriorityAndFramesLongerThanTheHoldNeverStopThem) {
  engine::background_frame_begin(true);
  engine::background_task usual = counting(false);
  ASSERT_TRUE(eventually([&] { return passed.load() == 3; }));
  usual.join();
  engine::background_frame_end();
  engine::background_hold_during_frames(true, 1ms);
  engine::background_frame_begin(true);
  engine::background_task lowered = counting(true);
  EXPECT_TRUE(eventually([&] { return passed.load() == 6; })) << "the frame outlasted the hold";
}

// Without the hold (more than one core), and in frames run back to back, a lowered task never waits.
TEST(FrameHoldOff, ALoweredTaskGoesOnDuringFramesWithoutTheHoldOrRunBackToBack) {
  struct {
    bool hold, paced;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hold " << c.hold << ", paced " << c.paced);
    engine::background_hold_during_frames(c.hold, std::chrono::hours(1));
    engine::background_frame_begin(c.paced);
    std::atomic<int> passed{0};
    engine::background_task task([&] {
      engine::background_lower_priority();
      for (int i = 0; i < 3; ++i) {
        engine::background_checkpoint();
        ++passed;
      }
    });
    for (int i = 0; i < 60000 && passed.load() < 3; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(passed.load(), 3);
    engine::background_frame_end();
    task.join();
  }
  engine::background_hold_during_frames(false);
}

}  // namespace
