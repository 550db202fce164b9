#include "engine/runtime/background.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#if defined(__linux__)
#include <sched.h>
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
// This thread's place in the scheduler: its class and its nice value.
struct priority {
  int policy = -1, nice = 0;
  bool operator==(const priority&) const = default;
  bool lowest() const { return policy == SCHED_IDLE || nice == 19; }
};
priority thread_priority() {
  return {sched_getscheduler(0), getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)))};
}

TEST(BackgroundTask, ALoweredTaskRunsAtTheLowestPriorityAndNoOtherThreadDoes) {
  const priority before = thread_priority();
  ASSERT_FALSE(before.lowest());
  priority inside, next;
  engine::background_task lowered([&] {
    engine::background_lower_priority();
    inside = thread_priority();
  });
  lowered.join();
  EXPECT_TRUE(inside.lowest()) << "class " << inside.policy << ", nice " << inside.nice;
  EXPECT_EQ(thread_priority(), before) << "the frame loop's own thread keeps its priority";
  engine::background_task later([&] { next = thread_priority(); });
  later.join();
  EXPECT_EQ(next, before) << "a later task starts at the usual priority";
}
#endif

}  // namespace
