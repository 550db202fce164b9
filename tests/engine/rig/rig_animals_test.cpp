// The generated animals: every rig of the asset tree loads, plays each of its animations for a few seconds and
// draws, with nothing logged on the way (a missing region, attachment, bone or page would be).
// The tree is CZ_ASSETS_DIR (the environment's, else the build's); without it the test is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "engine/rig/rig_gfx_host.hpp"
#include "rig_test_support.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

fs::path animals_dir() {
  const char* env = std::getenv("CZ_ASSETS_DIR");
  return fs::path(env && *env ? env : CZ_ASSETS_DIR) / "coloring_animal" / "animals";
}

}  // namespace

TEST(RigAnimals, EveryAnimalPlaysEveryAnimationWithNothingMissing) {
  const fs::path dir = animals_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no generated animals in " << dir;
  constexpr double FPS = 60;
  int animals = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const fs::path json = entry.path() / (name + ".json");
    if (!fs::exists(json)) continue;
    SCOPED_TRACE(name);
    ++animals;
    rig_test::log_recorder logs;
    gfx::renderer renderer;
    rig_gfx_host host(renderer);
    rig r;
    ASSERT_TRUE(r.load(json.string(), host)) << logs.all();
    EXPECT_FALSE(r.data()->animations.empty());
    EXPECT_GT(r.slot_count(), 0);
    const int target = renderer.target_create(512, 512);
    ASSERT_TRUE(renderer.push_target(target));
    for (const rig_animation& anim : r.data()->animations) {
      SCOPED_TRACE(anim.name);
      ASSERT_TRUE(r.set_animation(anim.name));
      EXPECT_GT(anim.duration, 0);
      int loops = 0;
      for (int frame = 0; frame < 3 * FPS; ++frame) {
        loops += r.advance_frame(FPS);
        if (frame % 30 == 0) {
          renderer.clear(gfx::WHITE, 0);
          r.draw(host, {256, 400, 0.5, 0.5, 0});
        }
      }
      if (anim.duration < 2.9) {
        EXPECT_GE(loops, 1);
      }
      // Something of the animal is on the target.
      const gfx::pixmap& px = *renderer.target_pixels(target);
      int covered = 0;
      for (int y = 0; y < px.h; y += 4)
        for (int x = 0; x < px.w; x += 4) covered += px.at(x, y).a > 0;
      EXPECT_GT(covered, 100);
    }
    renderer.pop_target();
    EXPECT_TRUE(logs.lines().empty()) << logs.all();
  }
  EXPECT_GT(animals, 0);
}
