// The touch pool: front-most press, release routing, global receivers, disabled targets, the Back key, and the
// hit test of an image (turned, scaled, mirrored, pixel-exact).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/gfx/renderer.hpp"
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
  touch(0, true, 60, 60);
  frame();
  EXPECT_EQ(heard, std::vector<std::string>{"front:press"});
}

// Of two targets at one depth the later one is drawn over the earlier (equal depth draws in creation order), so
// a press on their overlap goes to the later one: what the child sees in front takes the tap.
TEST_F(TouchPool, OnEqualDepthThePressGoesToTheOneDrawnInFront) {
  add("first", -5, 0, 0, 100, 100);
  add("second", -5, 50, 50, 150, 150);
  add("third_elsewhere", -5, 300, 300, 400, 400);
  add("behind", 0, 0, 0, 200, 200);
  touch(0, true, 60, 60);
  frame();
  EXPECT_EQ(heard, std::vector<std::string>{"second:press"});
  heard.clear();
  touch(0, false);
  frame();
  heard.clear();
  // Off the overlap the first one still takes its own taps.
  touch(0, true, 20, 20);
  frame();
  EXPECT_EQ(heard, std::vector<std::string>{"first:press"});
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


// --- the hit test itself -----------------------------------------------------------------------------------------
// The real mt_hit of a touch target with an image: the image's box moved, scaled, mirrored and turned about its
// origin, and with mt_prec its pixels, where fully transparent ones miss. Each row stands one target alone, so
// nothing depends on which of two targets at one depth takes a press.

struct plain_target : game::mtObj {
  int presses = 0;
  void on_press() override { ++presses; }
};

// A 40 x 20 image with its origin at (10, 5). Frame 0: the left half (x < 20) opaque, the right half clear but
// for a faint stripe (alpha 8) along its bottom six rows. Frame 1: only the right half opaque.
int two_frame_image(engine::gfx::renderer& gfx) {
  using engine::gfx::rgba8;
  engine::gfx::pixmap left(40, 20, rgba8{0, 0, 0, 0}), right(40, 20, rgba8{0, 0, 0, 0});
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      if (x < 20) left.set(x, y, rgba8{200, 30, 30, 255});
      if (x >= 20 && y >= 14) left.set(x, y, rgba8{200, 30, 30, 8});
      if (x >= 20) right.set(x, y, rgba8{30, 30, 200, 255});
    }
  return gfx.image_create({left, right}, 10, 5);
}

TEST(TouchPoolHitTest, RotatedScaledAndTransparentImages) {
  struct row {
    const char* what;
    double xscale, yscale, angle, index;
    double px, py;  // the finger, in world units; the target stands at (100, 100)
    bool box;       // hit with mt_prec off
    bool shape;     // hit with mt_prec on
  };
  // Each row's image pixel (ix, iy) in its comment: the point's offset from (100, 100) turned back by the angle
  // (counter-clockwise on a y-down screen), divided by the scales, plus the origin (10, 5).
  const row rows[] = {
      {"opaque half", 1, 1, 0, 0, 95, 100, true, true},                  // (15, 5)
      {"clear half", 1, 1, 0, 0, 125, 100, true, false},                 // (35, 5)
      {"faint stripe is not clear", 1, 1, 0, 0, 125, 112.5, true, true},  // (35, 17.5)
      {"left of the box", 1, 1, 0, 0, 89.5, 100, false, false},          // (-0.5, 5)
      {"right of the box", 1, 1, 0, 0, 130.5, 100, false, false},        // (40.5, 5)
      {"above the box", 1, 1, 0, 0, 100, 94.5, false, false},            // (10, -0.5)
      {"below the box", 1, 1, 0, 0, 100, 115.5, false, false},           // (10, 20.5)
      {"twice as wide", 2, 1, 0, 0, 150, 100, true, false},              // (35, 5); unscaled it would be 60
      {"twice as wide, opaque", 2, 1, 0, 0, 85, 100, true, true},        // (2.5, 5)
      {"twice as wide, beyond", 2, 1, 0, 0, 161, 100, false, false},     // (40.5, 5)
      {"three times as tall", 1, 3, 0, 0, 95, 140, true, true},          // (15, 18.3); unscaled 45
      {"mirrored", -1, 1, 0, 0, 72, 100, true, false},                   // (38, 5); unmirrored -18
      {"mirrored, off its left", -1, 1, 0, 0, 115, 100, false, false},   // (-5, 5); unmirrored 25
      {"quarter turn", 1, 1, 90, 0, 105, 75, true, false},               // (35, 10): the image's x axis points up
      {"quarter turn, opaque", 1, 1, 90, 0, 108, 95, true, true},        // (15, 13); turned the other way (5, -3)
      {"quarter turn, the unturned box", 1, 1, 90, 0, 125, 100, false, false},  // (10, 30)
      // Image pixel (35, 10) is 25, 5 from the origin; twice as wide 50, 5; turned by 30 degrees on screen
      // (50 cos 30 + 5 sin 30, -50 sin 30 + 5 cos 30) = (45.80, -20.67) from the target.
      {"30 degrees, twice as wide", 2, 1, 30, 0, 145.80, 79.33, true, false},         // (35, 10)
      {"30 degrees, twice as wide, opaque", 2, 1, 30, 0, 111.16, 99.33, true, true},  // (15, 10); -30: (14.7, -1.2)
      {"second frame, its opaque half", 1, 1, 0, 1, 125, 100, true, true},
      {"second frame, its clear half", 1, 1, 0, 1, 95, 100, true, false},
      {"index 3 is the second frame", 1, 1, 0, 3, 125, 100, true, true},
      {"index 2.5 is the first frame", 1, 1, 0, 2.5, 125, 100, true, false},
      {"no height", 1, 0, 0, 0, 100, 100, false, false},
  };
  engine::gfx::renderer gfx;
  const int img = two_frame_image(gfx);
  ASSERT_GE(img, 0);
  for (const row& r : rows) {
    for (const bool prec : {false, true}) {
      SCOPED_TRACE(std::string(r.what) + (prec ? ", mt_prec" : ", box"));
      const bool want = prec ? r.shape : r.box;
      engine::world w;
      w.set_game(std::make_shared<game::game_globals>());
      w.ctx().gfx = &gfx;
      w.instance_create<game::obj_mtPool>(0, 0);
      auto t = w.instance_create<plain_target>(100, 100);
      t->image.sprite = img;
      t->image_speed = 0;
      t->image_xscale = r.xscale;
      t->image_yscale = r.yscale;
      t->image_angle = r.angle;
      t->image_index = r.index;
      t->mt_prec = prec;
      EXPECT_EQ(t->mt_hit(r.px, r.py), want);
      // Through the pool, as a finger.
      auto& touch = w.input().touches[0];
      touch.pressed = touch.down = true;
      touch.x = r.px;
      touch.y = r.py;
      no_hooks hooks;
      w.run_frame(hooks);
      EXPECT_EQ(t->presses, want ? 1 : 0) << "the press";
    }
    // The shape test agrees with what the renderer draws for the same fields (the rows keep clear of edges).
    if (r.xscale != 0 && r.yscale != 0) {
      const int target = gfx.target_create(256, 256);
      ASSERT_TRUE(gfx.push_target(target));
      gfx.clear(engine::gfx::WHITE, 0);
      engine::gfx::draw_params p;
      p.xscale = static_cast<float>(r.xscale);
      p.yscale = static_cast<float>(r.yscale);
      p.angle = static_cast<float>(r.angle);
      gfx.draw_image(engine::gfx::tex_ref::of_image(img, static_cast<int>(std::floor(r.index))), 100, 100, p);
      gfx.pop_target();
      const auto drawn =
          gfx.target_pixels(target)->at(static_cast<int>(std::floor(r.px)), static_cast<int>(std::floor(r.py)));
      // Drawn is what differs from the cleared pixel (the target's alpha is not the image's: the normal blend
      // multiplies alpha by itself, so the faint stripe leaves alpha 0 but tints the colour).
      const bool touched = !(drawn == engine::gfx::rgba8{255, 255, 255, 0});
      EXPECT_EQ(touched, r.shape) << "drawn " << int(drawn.r) << "," << int(drawn.g) << "," << int(drawn.b) << ","
                                  << int(drawn.a);
      gfx.target_free(target);
    }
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
