// A soak under random multi-touch: up to five fingers tapping and dragging, and the Back key, across every
// scene the taps reach, with a fixed seed. Nothing may crash (the test build runs under the sanitizers) and the
// numbers of entities and images must stay bounded.
// CZ_SOAK_FRAMES sets the length (the long run: CZ_SOAK_FRAMES=100000 build-test/tests/test_scenarios
// --gtest_filter='Soak*'); the suite runs a short one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "game/shell/image_cache.hpp"
#include "support/game_harness.hpp"

namespace {

using engine::platform::script;
using engine::platform::script_action;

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
  return s;
}

TEST(Soak, RandomTouchesAcrossTheScenesCrashNothingAndLeakNothing) {
  const char* env = std::getenv("CZ_SOAK_FRAMES");
  const long frames = env ? std::max(100L, std::atol(env)) : 3000;
  test_support::harness_options o;
  o.name = "soak";
  o.system = "desktop";
  o.script = random_touches(frames, 20261223);
  test_support::game_harness h(o);
  size_t most_entities = 0, most_images = 0;
  std::set<std::string> rooms;
  for (long f = 0; f < frames; ++f) {
    if (!h.frames(1)) break;  // an exit dialog's "yes" may end the run; that is a clean end too
    most_entities = std::max(most_entities, h.w.entity_count());
    most_images = std::max(most_images, game::live_sprite_count(h.w));
    rooms.insert(h.w.room());
  }
  EXPECT_LT(most_entities, 600u) << "entities pile up";
  EXPECT_LT(most_images, 400u) << "images pile up";
  EXPECT_FALSE(h.logged("runtime error")) << "UBSan";
  std::string seen;
  for (const auto& r : rooms) seen += r + " ";
  RecordProperty("scenes", seen);
  std::printf("soak: %ld frames, scenes %s, at most %zu entities and %zu images\n", frames, seen.c_str(),
              most_entities, most_images);
}

}  // namespace
