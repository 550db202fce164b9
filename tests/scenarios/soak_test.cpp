// A soak under random multi-touch: up to five fingers tapping and dragging, and the Back key, across every
// scene the taps reach, with a fixed seed. Nothing may crash (the test build runs under the sanitizers, whose
// first report ends the process), every frame must run, the taps must reach a stage, and back in the menu at the
// end the game must hold what the menu held before the touches: entities, images and render targets.
// CZ_SOAK_FRAMES sets the length (the long run: CZ_SOAK_FRAMES=100000 build-test/tests/test_scenarios
// --gtest_filter='Soak*'); the suite runs a short one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "game/menu/obj_quennet_menu_ctr.hpp"
#include "game/services/services_host.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/scene_flow.hpp"
#include "support/game_harness.hpp"

namespace {

using engine::platform::script;
using engine::platform::script_action;

// Frames the menu is given to settle before the touches start at frame TOUCHES_FROM.
constexpr int QUIET_FRAMES = 60;
constexpr long TOUCHES_FROM = 700;

// A fixed-seed script: fingers go down at random places, wander for a while and lift; now and then Back.
script random_touches(long frames, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> x(-200, 1224), y(-100, 675);
  script s;
  struct finger {
    bool down = false;
    long lift_at = 0;
    double x = 0, y = 0;
  } fingers[5];
  for (long f = 0; f < frames; ++f) {
    for (int k = 0; k < 5; ++k) {
      finger& fg = fingers[k];
      // Finger 0 is busy like a child's; the others join in less often.
      const int chance = k == 0 ? 20 : 90;
      if (!fg.down && rng() % chance == 0) {
        fg.down = true;
        fg.x = x(rng);
        fg.y = y(rng);
        fg.lift_at = f + 1 + static_cast<long>(rng() % 60);
        s.actions.push_back({f, script_action::kind::down, k, fg.x, fg.y, {}});
      } else if (fg.down && f >= fg.lift_at) {
        fg.down = false;
        s.actions.push_back({f, script_action::kind::up, k, 0, 0, {}});
      } else if (fg.down) {
        fg.x += static_cast<double>(static_cast<int>(rng() % 41) - 20);
        fg.y += static_cast<double>(static_cast<int>(rng() % 41) - 20);
        s.actions.push_back({f, script_action::kind::move, k, fg.x, fg.y, {}});
      }
    }
    if (rng() % 400 == 0) s.actions.push_back({f, script_action::kind::key, 0, 0, 0, "Backspace"});
  }
  for (auto& a : s.actions) a.frame += TOUCHES_FROM;
  return s;
}

// Counts the menu takes for its own, and what the run leaves when it is back there.
struct holdings {
  size_t entities = 0, cached = 0, images = 0, targets = 0, rig_pages = 0;
};

holdings count(test_support::game_harness& h) {
  return {h.w.entity_count(), game::live_sprite_count(h.w), h.live_images(), h.live_targets(),
          h.rigs.pages_loaded()};
}

// The menu reached, its cross-fade over and every animal showing its still picture.
bool settle_in_menu(test_support::game_harness& h) {
  if (!h.until([&] { return h.w.room() == "rm_menu"; }, 600)) return false;
  h.frames(QUIET_FRAMES);
  h.until([&] {
    auto c = h.w.first<game::obj_quennet_menu_ctr>();
    return !c || c->settled();
  }, 300);
  // The shared text images, drawn beside the frame loop, are in place before anything is counted.
  game::shared_text_image(h.w, 0);
  return h.w.room() == "rm_menu";
}

TEST(Soak, RandomTouchesAcrossTheScenesCrashNothingAndLeakNothing) {
  const char* env = std::getenv("CZ_SOAK_FRAMES");
  const long frames = env ? std::max(100L, std::atol(env)) : 3000;
  test_support::harness_options o;
  o.name = "soak";
  o.system = "desktop";
  o.script = random_touches(frames, 20261223);
  test_support::game_harness h(o);
  // The touches start once the menu has settled; what it holds then is what it holds of its own.
  ASSERT_TRUE(settle_in_menu(h)) << "the boot reaches the menu";
  ASSERT_LT(h.frames_run, TOUCHES_FROM) << "the menu settles before the touches start";
  const holdings menu = count(h);
  h.frames(static_cast<int>(TOUCHES_FROM - h.frames_run));
  size_t most_entities = 0, most_images = 0;
  std::set<std::string> rooms;
  long touched = 0;
  bool ended = false;
  while (touched < frames) {
    ++touched;
    if (!h.frames(1)) {
      ended = true;  // the exit dialog's "yes" ends the run; that is a clean end too
      break;
    }
    most_entities = std::max(most_entities, h.w.entity_count());
    most_images = std::max(most_images, game::live_sprite_count(h.w));
    rooms.insert(h.w.room());
  }
  std::string seen;
  for (const auto& r : rooms) seen += r + " ";
  RecordProperty("scenes", seen);
  std::printf("soak: %ld frames of touches, scenes %s, at most %zu entities and %zu cached images\n", touched,
              seen.c_str(), most_entities, most_images);
  if (ended) {
    EXPECT_TRUE(h.logged("exit dialog: the game ends")) << "the run ended after " << touched << " frames";
  } else {
    EXPECT_EQ(touched, frames) << "every frame ran";
  }
  // The suite's short run must at least colour: the menu and the stage.
  EXPECT_TRUE(rooms.count("rm_menu")) << seen;
  EXPECT_TRUE(rooms.count("rm_quennet")) << "the taps reached a stage: " << seen;

  // Back in the menu, the run must hold what the menu held at the start: the same entities, the same cached
  // images and render targets, and the renderer's images but for the rig pages (they stay while a rig of theirs
  // lives, and till the next release after it, so their count follows which rigs were loaded last).
  if (ended) return;  // a game that has ended runs no more scenes
  game::room_goto_ext(h.w, "rm_menu", 0, true);
  h.frames(2);
  ASSERT_TRUE(settle_in_menu(h)) << "back to the menu";
  const holdings end = count(h);
  std::printf("soak: the menu held %zu entities, %zu cached images, %zu images, %zu targets, %zu rig pages; at the "
              "end %zu, %zu, %zu, %zu, %zu\n",
              menu.entities, menu.cached, menu.images, menu.targets, menu.rig_pages, end.entities, end.cached,
              end.images, end.targets, end.rig_pages);
  EXPECT_EQ(end.entities, menu.entities) << "entities";
  EXPECT_EQ(end.cached, menu.cached) << "cached images";
  EXPECT_EQ(end.targets, menu.targets) << "render targets";
  EXPECT_EQ(end.images - end.rig_pages, menu.images - menu.rig_pages) << "images of the renderer";
  // A sanitizer report never reaches the log: it ends the process, and so this test (sanitizer_stop_test).
}

}  // namespace
