// A buffer made beside the frame loop: nothing until it is made, then once, cleared and of the size asked for;
// a new start lets the earlier one go, and an owner that goes meanwhile leaves nothing running.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "game/shell/buffer_ahead.hpp"

namespace {

// Until the buffer is there (the task runs at the lowest priority, so give it time).
std::optional<engine::gfx::pixmap> wait_take(game::buffer_ahead& b) {
  for (int i = 0; i < 4000; ++i) {
    if (auto px = b.take()) return px;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

TEST(BufferAhead, GivesTheBufferOnceClearedAndOfTheSizeAskedForTheLastStartWins) {
  game::buffer_ahead b;
  EXPECT_FALSE(b.coming());
  EXPECT_FALSE(b.take()) << "nothing asked for";
  b.start(300, 20);
  b.start(1200, 700);  // several pieces
  EXPECT_TRUE(b.coming());
  const auto px = wait_take(b);
  ASSERT_TRUE(px);
  EXPECT_EQ(px->w, 1200);
  EXPECT_EQ(px->h, 700);
  ASSERT_EQ(px->px.size(), 1200u * 700 * 4);
  EXPECT_TRUE(std::all_of(px->px.begin(), px->px.end(), [](uint8_t v) { return v == 0; }));
  EXPECT_FALSE(b.coming());
  EXPECT_FALSE(b.take()) << "handed over once";

  // A size no buffer may have gives an empty one (the user makes its own).
  b.start(0, 10);
  const auto none = wait_take(b);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(BufferAhead, AnOwnerGoneWhileTheBufferIsMadeWaitsForIt) {
  for (int i = 0; i < 5; ++i) {
    game::buffer_ahead b;
    b.start(2000, 1000);
  }  // each destructor joins the task; a sanitizer would see one writing a freed owner
  SUCCEED();
}

}  // namespace
