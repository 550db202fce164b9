// The touch pool: front-most press, release routing, global receivers, disabled targets, the Back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/globals.hpp"
#include "game/shell/touch_pool.hpp"

namespace {

std::vector<std::string> heard;

struct target : game::mtObj {
  std::string tag;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool mt_hit(double px, double py) const override { return px >= x1 && px < x2 && py >= y1 && py < y2; }
  void on_press() override { heard.push_back(tag + ":press"); }
  void on_release() override { heard.push_back(tag + ":release"); }
  void on_press_anywhere() override { heard.push_back(tag + ":press_any"); }
  void on_release_anywhere() override { heard.push_back(tag + ":release_any"); }
};

struct taker : engine::entity, game::back_key_taker {
  std::string tag;
  void on_back_key() override { heard.push_back(tag + ":back"); }
};

struct no_hooks : engine::frame_hooks {};

class TouchPool : public ::testing::Test {
 protected:
  void SetUp() override {
    heard.clear();
    w.set_game(std::make_shared<game::game_globals>());
    w.instance_create<game::obj_mtPool>(0, 0);
  }
  engine::handle<target> add(const std::string& tag, double depth, double x1, double y1, double x2, double y2) {
    auto t = w.instance_create<target>(0, 0);
    t->tag = tag;
    t->depth = depth;
    t->x1 = x1;
    t->y1 = y1;
    t->x2 = x2;
    t->y2 = y2;
    return t;
  }
  void touch(int k, bool down, double x = 0, double y = 0) {
    auto& t = w.input().touches[static_cast<size_t>(k)];
    if (down && !t.down) t.pressed = true;
    if (!down && t.down) t.released = true;
    t.down = down;
    if (down) {
      t.x = x;
      t.y = y;
    }
  }
  void frame() {
    w.run_frame(hooks);
    w.input().begin_frame();
  }
  engine::world w;
  no_hooks hooks;
};

TEST_F(TouchPool, APressReachesOnlyTheFrontMostTarget) {
  add("back", 0, 0, 0, 100, 100);
  add("front", -5, 50, 50, 150, 150);
  add("same_depth_later", -5, 50, 50, 150, 150);
  touch(0, true, 60, 60);
  frame();
  EXPECT_EQ(heard, std::vector<std::string>{"front:press"});
}

TEST_F(TouchPool, SlidingOffBeforeLiftingGivesOnlyReleaseAnywhere) {
  auto b = add("btn", 0, 0, 0, 100, 100);
  touch(0, true, 10, 10);
  frame();
  EXPECT_EQ(b->mt_devId_p, 0);
  touch(0, true, 300, 300);
  frame();
  EXPECT_FALSE(b->mt_over);
  EXPECT_EQ(b->mt_mouse_x, 300);
  touch(0, false);
  frame();
  EXPECT_EQ(heard, (std::vector<std::string>{"btn:press", "btn:release_any"}));
  EXPECT_EQ(b->mt_devId_p, -1);
}

TEST_F(TouchPool, ReleaseOverTheTargetGivesBothReleases) {
  add("btn", 0, 0, 0, 100, 100);
  touch(0, true, 10, 10);
  frame();
  touch(0, false);
  frame();
  EXPECT_EQ(heard, (std::vector<std::string>{"btn:press", "btn:release", "btn:release_any"}));
}

TEST_F(TouchPool, TwoFingersOnTwoTargetsPressOnlyTheFrontOne) {
  add("a", 0, 0, 0, 100, 100);
  add("b", -1, 200, 0, 300, 100);
  touch(0, true, 10, 10);
  touch(3, true, 210, 10);
  frame();
  EXPECT_EQ(heard, std::vector<std::string>{"b:press"});
}

TEST_F(TouchPool, GlobalReceiversHearEveryPressFirst) {
  auto g = add("global", 10, 0, 0, 0, 0);
  g->mt_global = true;
  add("btn", 0, 0, 0, 100, 100);
  touch(2, true, 10, 10);
  frame();
  EXPECT_EQ(heard, (std::vector<std::string>{"global:press_any", "btn:press"}));
  EXPECT_EQ(g->mt_globalDevId, 2);
  touch(2, true, 40, 45);
  frame();
  EXPECT_EQ(g->mt_mouse_x, 40) << "a global receiver follows its latest touch";
}

TEST_F(TouchPool, ADisabledTargetHearsNothingNotEvenItsRelease) {
  auto b = add("btn", 0, 0, 0, 100, 100);
  touch(0, true, 10, 10);
  frame();
  b->mt_enable = false;
  touch(0, false);
  frame();
  EXPECT_EQ(heard, std::vector<std::string>{"btn:press"});
}

TEST_F(TouchPool, TheBackKeyGoesToTheFrontMostTakerBelowTheLimit) {
  struct row {
    std::vector<std::pair<std::string, double>> takers;
    std::vector<std::string> want;
  };
  const row rows[] = {
      {{{"bg", 2}, {"dialog", -100}, {"back_btn", -1000}}, {"back_btn:back"}},
      {{{"bg", 2}, {"twin_a", -5}, {"twin_b", -5}}, {"twin_a:back"}},
      {{{"far", 99999}, {"farther", 100500}}, {}},
  };
  for (const auto& r : rows) {
    heard.clear();
    std::vector<engine::handle<taker>> made;
    for (const auto& [tag, depth] : r.takers) {
      auto t = w.instance_create<taker>(0, 0);
      t->tag = tag;
      t->depth = depth;
      made.push_back(t);
    }
    w.input().keys_pressed.push_back("Backspace");
    frame();
    EXPECT_EQ(heard, r.want);
    for (auto& t : made) t->instance_destroy();
  }
}

TEST_F(TouchPool, AFloodOfBackPressesIsOneBackAndLeavesOtherKeys) {
  auto t = w.instance_create<taker>(0, 0);
  t->tag = "back_btn";
  // What a script of a million "key Backspace" lines queues in one frame; the other keys keep their order.
  auto& keys = w.input().keys_pressed;
  keys.assign(1000000, "Backspace");
  keys[10] = "F11";
  keys[999990] = "Return";
  w.run_frame(hooks);
  EXPECT_EQ(heard, std::vector<std::string>{"back_btn:back"});
  EXPECT_EQ(w.input().keys_pressed, (std::vector<std::string>{"F11", "Return"}));
}

}  // namespace
