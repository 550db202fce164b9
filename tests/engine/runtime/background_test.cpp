#include "engine/runtime/background.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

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

}  // namespace
