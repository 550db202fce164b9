#include "engine/runtime/background.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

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

}  // namespace
