// The base button: a 9-frame squash while the other buttons are off, then the action once; the scene button
// family; the common switches.
#include <gtest/gtest.h>

#include "game/globals.hpp"
#include "game/shell/buttons.hpp"

namespace {

// The world needs a hooks object to run a frame, and the inherited defaults are enough here.
struct no_hooks : engine::frame_hooks {};

// A base button that records its action instead of doing anything. Its hit box is half-open, 20
// units each way: at x = 100 it takes 90 up to but not including 110, so buttons 200 apart never
// share a touch.
struct counting : game::obj_btn {
  int clicks = 0;
  uint64_t clicked_at = 0;
  bool mt_hit(double px, double py) const override { return px >= x - 10 && px < x + 10 && py >= y - 10 && py < y + 10; }
  void on_click() override {
    ++clicks;
    clicked_at = w().frame();
  }
};

struct scene_counting : game::obj_btn_brivolo {
  int clicks = 0;
  bool mt_hit(double px, double py) const override { return px >= x - 10 && px < x + 10 && py >= y - 10 && py < y + 10; }
  void on_click() override { ++clicks; }
};

class Buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    w.set_game(std::make_shared<game::game_globals>());
    w.instance_create<game::obj_mtPool>(0, 0);
  }
  // Takes two frames, one with the touch down and one with it released, so a button's animation is
  // already two updates in when this returns.
  void tap(double x, double y) {
    auto& t = w.input().touches[0];
    t.pressed = true;
    t.down = true;
    t.x = x;
    t.y = y;
    frame();
    t.released = true;
    t.down = false;
    frame();
  }
  // The input moves on only after the world has run, so touch flags set before the call are still
  // there for that frame's update.
  void frame() {
    w.run_frame(hooks);
    w.input().begin_frame();
  }
  engine::world w;
  no_hooks hooks;
};

TEST_F(Buttons, PressSquashesForNineFramesThenClicksOnce) {
  auto b = w.instance_create<counting>(100, 100);
  b->image_xscale = b->image_yscale = 2;
  auto other = w.instance_create<counting>(300, 100);
  auto& t = w.input().touches[0];
  t.pressed = t.down = true;
  t.x = t.y = 100;
  const uint64_t pressed_at = w.frame();
  frame();
  EXPECT_TRUE(b->btn_frozen);
  EXPECT_FALSE(other->mt_enable) << "every other button is off during the animation";
  double smallest = 2;
  // The bound of 20 makes a button that never clicks fail the test instead of hanging it.
  for (int i = 0; i < 20 && b->clicks == 0; ++i) {
    smallest = std::min(smallest, b->image_xscale);
    frame();
  }
  EXPECT_EQ(b->clicks, 1);
  // Nine updates: the press frame's own and eight more.
  EXPECT_EQ(b->clicked_at - pressed_at, 8u);
  // 2 * 0.95 = 1.9, so the squash is relative to the button's own scale, which must come back
  // exactly.
  EXPECT_NEAR(smallest, 1.9, 1e-9) << "squashed to 95 % at the middle";
  EXPECT_DOUBLE_EQ(b->image_xscale, 2);
  EXPECT_TRUE(other->mt_enable);
  EXPECT_FALSE(b->btn_frozen);
}

TEST_F(Buttons, ASecondTapDuringTheAnimationIsLost) {
  auto a = w.instance_create<counting>(100, 100);
  auto b = w.instance_create<counting>(300, 100);
  tap(100, 100);
  tap(300, 100);  // b is off: lost
  // Three taps take six frames, so all of them fall within the nine updates of a's animation,
  // before its click.
  tap(100, 100);  // a is frozen: ignored
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(a->clicks, 1);
  EXPECT_EQ(b->clicks, 0);
}

TEST_F(Buttons, EndingAButtonSwitchesTheOthersOnAgain) {
  auto a = w.instance_create<counting>(100, 100);
  auto b = w.instance_create<counting>(300, 100);
  tap(100, 100);
  EXPECT_FALSE(b->mt_enable);
  // Only two of the nine updates have run, so the button goes before its click could switch the
  // others on.
  a->instance_destroy();
  EXPECT_TRUE(b->mt_enable);
}

TEST_F(Buttons, SceneButtonsSwitchOffBaseButtonsButNotEachOther) {
  auto s1 = w.instance_create<scene_counting>(100, 100);
  auto s2 = w.instance_create<scene_counting>(300, 100);
  auto b = w.instance_create<counting>(500, 100);
  tap(100, 100);
  EXPECT_FALSE(b->mt_enable);
  EXPECT_TRUE(s2->mt_enable);
  for (int i = 0; i < 12; ++i) frame();
  EXPECT_EQ(s1->clicks, 1);
  EXPECT_TRUE(b->mt_enable);
}

TEST_F(Buttons, SoundSwitchTogglesTheSettingAndItsFrame) {
  // Only the hit test is replaced; the click still runs the sound button's own action.
  struct sound_switch : game::obj_btnSound {
    bool mt_hit(double px, double py) const override { return px >= x - 10 && px < x + 10 && py >= y - 10 && py < y + 10; }
  };
  auto s = w.instance_create<sound_switch>(100, 100);
  EXPECT_EQ(s->image_index, 1);
  tap(100, 100);
  for (int i = 0; i < 12; ++i) frame();
  EXPECT_FALSE(game::G(w).sound);
  EXPECT_EQ(s->image_index, 0);
}

}  // namespace
