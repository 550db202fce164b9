// The frame loop's contract: order of handlers, timers, depth, queries, handles, scene changes, callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/world.hpp"

namespace {

using engine::entity;
using engine::world;

// Shared by the recorders and the frame hooks, so the order between them shows in one list. SetUp
// empties it for each test, and tests clear it again after their own set-up to drop the create
// lines.
std::vector<std::string> trace;

// Each handler adds "tag:handler" to the trace. on_create runs inside instance_create, before a
// test can change the tag, so creation shows as "r:create" whatever the tag becomes later.
struct recorder : entity {
  std::string tag = "r";
  void on_create() override { trace.push_back(tag + ":create"); }
  void on_destroy() override { trace.push_back(tag + ":destroy"); }
  void on_input_pass() override { trace.push_back(tag + ":input"); }
  void on_begin_step() override { trace.push_back(tag + ":begin"); }
  void on_timer(int n) override { trace.push_back(tag + ":timer" + std::to_string(n)); }
  void on_step() override { trace.push_back(tag + ":step"); }
  void on_end_step() override { trace.push_back(tag + ":end"); }
  void on_draw() override { trace.push_back(tag + ":draw"); }
  void on_draw_gui() override { trace.push_back(tag + ":gui"); }
  void on_post_draw() override { trace.push_back(tag + ":post"); }
  void on_scene_start() override { trace.push_back(tag + ":scene_start"); }
  void on_scene_end() override { trace.push_back(tag + ":scene_end"); }
  void on_service(const engine::service_record& r) override { trace.push_back(tag + ":service:" + r.id()); }
};

// Bare types for the queries: big_button is also a button, other is not.
struct button : entity {};
struct big_button : button {};
struct other : entity {};

struct hooks_recorder : engine::frame_hooks {
  void begin_draw() override { trace.push_back("hooks:begin_draw"); }
  void begin_gui() override { trace.push_back("hooks:begin_gui"); }
  void present() override { trace.push_back("hooks:present"); }
};

class World : public ::testing::Test {
 protected:
  void SetUp() override { trace.clear(); }
  hooks_recorder hooks;
};

TEST_F(World, OneFrameRunsHandlersInOrder) {
  world w;
  auto e = w.instance_create<recorder>(0, 0);
  // One frame is left on the timer, so it fires in the very next frame, between the begin step and
  // the step.
  e->timer[3] = 1;
  trace.clear();
  // Pushed before the frame starts, yet handed out only after present, as the last entry below
  // shows.
  w.callbacks().push(engine::service_record("remote_config"));
  w.run_frame(hooks);
  const std::vector<std::string> want = {"r:input",  "r:begin",          "r:timer3",  "r:step",
                                         "r:end",    "hooks:begin_draw", "r:draw",    "hooks:begin_gui",
                                         "r:gui",    "r:post",           "hooks:present", "r:service:remote_config"};
  EXPECT_EQ(trace, want);
}

TEST_F(World, CreateRunsAtOnceAtDepthMinusOneWithStartPosition) {
  world w;
  auto e = w.instance_create<recorder>(12, 34);
  ASSERT_TRUE(e);
  EXPECT_EQ(trace, std::vector<std::string>{"r:create"});
  EXPECT_EQ(e->depth, -1);
  EXPECT_EQ(e->xstart, 12);
  EXPECT_EQ(e->ystart, 34);
}

TEST_F(World, TimerFiresExactlyOnceNFramesAfterBeingSet) {
  for (int n : {1, 2, 7}) {
    world w;
    // Sets its timer in its own step, not before the first frame. A frame's timers come before its
    // step, so the first countdown happens in the next frame: with n = 7, set in frame 0, it fires
    // in frame 7.
    struct setter : entity {
      int set_to = 0;
      std::vector<uint64_t> fired;
      bool armed = false;
      void on_step() override {
        if (!armed) {
          timer[0] = set_to;
          armed = true;
        }
      }
      void on_timer(int) override { fired.push_back(w().frame()); }
    };
    auto e = w.instance_create<setter>(0, 0);
    e->set_to = n;
    // The ten frames beyond n would show a second firing.
    for (int f = 0; f < n + 10; ++f) w.run_frame(hooks);
    // Set in the step of frame 0, so it fires in frame n.
    ASSERT_EQ(e->fired.size(), 1u) << "n=" << n;
    EXPECT_EQ(e->fired[0], static_cast<uint64_t>(n)) << "n=" << n;
  }
}

TEST_F(World, TimerAtZeroOrBelowIsOff) {
  world w;
  auto e = w.instance_create<recorder>(0, 0);
  e->timer[0] = 0;
  e->timer[1] = -5;
  trace.clear();
  for (int f = 0; f < 5; ++f) w.run_frame(hooks);
  for (const auto& t : trace) EXPECT_EQ(t.find("timer"), std::string::npos) << t;
}

TEST_F(World, DrawsLargerDepthFirstAndTiesInCreationOrder) {
  world w;
  struct row {
    const char* tag;
    double depth;
  };
  // Neither the depths nor the tags are in draw order: depth 10 holds b and e, depth 0 holds a and
  // c, and d is alone at -5.
  for (row r : {row{"a", 0}, row{"b", 10}, row{"c", 0}, row{"d", -5}, row{"e", 10}}) {
    auto e = w.instance_create<recorder>(0, 0);
    e->tag = r.tag;
    e->depth = r.depth;
  }
  trace.clear();
  w.run_frame(hooks);
  std::vector<std::string> draws;
  // Keeps the one-letter tags of the entities' draw lines. "hooks:begin_draw" ends in "_draw", not
  // ":draw", so it drops out; the size check keeps the subtraction from wrapping on short lines.
  for (const auto& t : trace)
    if (t.size() > 5 && t.substr(t.size() - 5) == ":draw") draws.push_back(t.substr(0, 1));
  EXPECT_EQ(draws, (std::vector<std::string>{"b", "e", "a", "c", "d"}));

  // Touch goes from the smallest depth up, but ties stay in creation order, so this is not the
  // draw order reversed, which would be d, c, a, e, b. The cast holds because this world has only
  // recorders.
  std::vector<std::string> touch;
  for (entity* e : w.by_touch_priority()) touch.push_back(static_cast<recorder*>(e)->tag);
  EXPECT_EQ(touch, (std::vector<std::string>{"d", "a", "c", "b", "e"}));
}

TEST_F(World, InvisibleEntitiesAreNotDrawn) {
  world w;
  auto e = w.instance_create<recorder>(0, 0);
  e->visible = false;
  trace.clear();
  w.run_frame(hooks);
  for (const auto& t : trace) EXPECT_NE(t, "r:draw");
}

TEST_F(World, QueriesFindDerivedTypes) {
  world w;
  w.instance_create<button>(0, 0);
  w.instance_create<other>(0, 0);
  auto big = w.instance_create<big_button>(0, 0);
  // The button and the big_button count, the other does not.
  EXPECT_EQ(w.all<button>().size(), 2u);
  EXPECT_EQ(w.count<big_button>(), 1);
  EXPECT_EQ(w.all<entity>().size(), 3u);
  EXPECT_EQ(w.first<big_button>(), big);
  EXPECT_FALSE(w.first<recorder>());
}

TEST_F(World, HandleOfDestroyedEntityReportsItIsGone) {
  world w;
  auto a = w.instance_create<recorder>(0, 0);
  // Both handles stand for the same entity, so destroying it through one must empty the other too.
  auto copy = a;
  const uint64_t id = a.id();
  a->instance_destroy();
  EXPECT_FALSE(a.exists());
  EXPECT_FALSE(copy);
  EXPECT_EQ(copy.get(), nullptr);
  EXPECT_EQ(w.find(id), nullptr);
  EXPECT_EQ(w.count<recorder>(), 0);
  // It hears nothing more, and its memory goes at the end of the frame.
  trace.clear();
  w.run_frame(hooks);
  EXPECT_TRUE(trace.size() == 3u) << "only the hooks should have run";
}

TEST_F(World, DestroyRunsHandlerOnceAndIdsAreNeverReused) {
  world w;
  auto a = w.instance_create<recorder>(0, 0);
  const uint64_t first_id = a.id();
  // The second destroy call has to go through a plain reference, since the handle is empty after
  // the first. The reference is good only until run_frame, which frees the entity at its end.
  recorder& self = *a;
  trace.clear();
  self.instance_destroy();
  self.instance_destroy();
  EXPECT_EQ(trace, std::vector<std::string>{"r:destroy"});
  w.run_frame(hooks);
  auto b = w.instance_create<recorder>(0, 0);
  EXPECT_GT(b.id(), first_id);
}

TEST_F(World, EntityDestroyedEarlierInAPassIsSkippedLaterInIt) {
  world w;
  // Created before its victim, so its step comes first and the victim must lose a step that was
  // still due in the same pass. Only one frame is run: in a second one the handle would be empty
  // when on_step uses it.
  struct killer : entity {
    engine::handle<recorder> victim;
    void on_step() override { victim->instance_destroy(); }
  };
  auto k = w.instance_create<killer>(0, 0);
  k->victim = w.instance_create<recorder>(0, 0);
  trace.clear();
  w.run_frame(hooks);
  for (const auto& t : trace) EXPECT_NE(t, "r:step");
}

TEST_F(World, SceneChangeHappensAtFrameEndInOrder) {
  world w;
  // A scene is a name, a function that places its entities and one that runs after it; either
  // function may be null.
  w.add_scene({"rm_a", nullptr, nullptr});
  w.add_scene({"rm_b",
               [](world& wd) {
                 // The tag is set after creation, so this entity appears first as "r:create" and
                 // later as "placed:scene_start".
                 auto e = wd.instance_create<recorder>(0, 0);
                 e->tag = "placed";
               },
               [](world&) { trace.push_back("creation"); }});
  // The change waits for the end of a frame, so one is run to be in rm_a before the entities of
  // the test are made.
  w.room_goto("rm_a");
  w.run_frame(hooks);
  auto keeper = w.instance_create<recorder>(0, 0);
  keeper->tag = "keeper";
  keeper->persistent = true;
  auto local = w.instance_create<recorder>(0, 0);
  local->tag = "local";
  // Asks for the change in the middle of a frame. Its "asked" line comes before present, so it is
  // not part of the tail compared below.
  struct asker : entity {
    void on_step() override {
      w().room_goto("rm_b");
      trace.push_back("asked");
      EXPECT_EQ(w().room(), "rm_a") << "the change must wait for the end of the frame";
    }
  };
  auto ask = w.instance_create<asker>(0, 0);
  trace.clear();
  w.run_frame(hooks);
  // Only what follows present belongs to the scene change; the frame's usual lines are left out.
  std::vector<std::string> tail;
  bool after_present = false;
  for (const auto& t : trace) {
    if (t == "hooks:present") {
      after_present = true;
      continue;
    }
    if (after_present) tail.push_back(t);
  }
  // The old scene ends for everyone, then what is not persistent is destroyed. The new scene is
  // placed and its creation function runs before scene_start, which reaches the kept entity as
  // well as the placed one.
  const std::vector<std::string> want = {"keeper:scene_end", "local:scene_end",  "local:destroy",
                                         "r:create",         "creation",         "keeper:scene_start",
                                         "placed:scene_start"};
  EXPECT_EQ(tail, want);
  EXPECT_EQ(w.room(), "rm_b");
  EXPECT_TRUE(keeper);
  EXPECT_FALSE(local);
}

TEST_F(World, UnknownSceneIsRefused) {
  world w;
  w.add_scene({"rm_a", nullptr, nullptr});
  w.room_goto("rm_a");
  w.run_frame(hooks);
  // The request needs a frame to take effect, so another one is run before the room is checked.
  w.room_goto("rm_nowhere");
  w.run_frame(hooks);
  EXPECT_EQ(w.room(), "rm_a");
}

TEST_F(World, ServiceCallbacksReachEveryEntityBetweenFrames) {
  world w;
  auto a = w.instance_create<recorder>(0, 0);
  auto b = w.instance_create<recorder>(0, 0);
  b->tag = "b";
  w.callbacks().push(engine::service_record("Update").set("event", "Last_ver"));
  trace.clear();
  w.run_frame(hooks);
  // The last two lines of the trace, after present: one delivery for each entity, in creation
  // order.
  EXPECT_EQ(trace[trace.size() - 2], "r:service:Update");
  EXPECT_EQ(trace.back(), "b:service:Update");
  EXPECT_TRUE(w.callbacks().empty());
}

TEST_F(World, SecondsBecomeFramesAtTheFrameRate) {
  world w(60);
  EXPECT_EQ(w.seconds_to_frames(2), 120);
  w.set_fps(30);
  EXPECT_EQ(w.seconds_to_frames(2), 60);
  w.set_fps(0);  // refused
  // The refused 0 leaves the earlier rate of 30 in place.
  EXPECT_EQ(w.fps(), 30);
}

}  // namespace
