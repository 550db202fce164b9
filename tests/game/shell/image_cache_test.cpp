// The image cache: loaded once per name, loaded again after a release, the placeholder reported once, handles
// never reused, nothing of a scene surviving its release.
#include <gtest/gtest.h>

#include "engine/gfx/png_io.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/scene_flow.hpp"
#include "support/game_harness.hpp"

namespace {

using test_support::game_harness;
using test_support::harness_options;
using test_support::scratch_dir;

std::filesystem::path picture_assets() {
  static const std::filesystem::path dir = [] {
    auto d = scratch_dir("cache-assets");
    std::filesystem::create_directories(d / "pics");
    engine::gfx::png_save((d / "pics/a.png").string(), engine::gfx::pixmap(10, 6, engine::gfx::rgba8{1, 2, 3, 255}));
    engine::gfx::png_save((d / "pics/b.png").string(), engine::gfx::pixmap(4, 4, engine::gfx::rgba8{9, 9, 9, 255}));
    return d;
  }();
  return dir;
}

struct cache_fixture : ::testing::Test {
  cache_fixture() : h(make_options()) {}
  static harness_options make_options() {
    harness_options o;
    o.assets = picture_assets();
    o.name = "cache";
    o.install_game = true;
    return o;
  }
  game_harness h;
};

TEST_F(cache_fixture, SameNameLoadsOnceAndCentresTheOrigin) {
  auto a1 = game::loadSprite(h.w, "pics/a.png", "spr_a");
  auto a2 = game::loadSprite(h.w, "pics/b.png", "spr_a");  // the name alone decides
  EXPECT_EQ(a1, a2);
  ASSERT_GE(a1.image, 0);
  const auto* img = h.gfx.image_get(a1.image);
  EXPECT_EQ(img->w(), 10);
  EXPECT_FLOAT_EQ(img->xorig, 5);
  EXPECT_FLOAT_EQ(img->yorig, 3);
}

TEST_F(cache_fixture, ReleaseFreesEverythingAndTheNameLoadsAgainUnderANewHandle) {
  auto a = game::loadSprite(h.w, "pics/a.png", "spr_a");
  auto b = game::loadSprite(h.w, "pics/b.png", "spr_b");
  EXPECT_EQ(game::live_sprite_count(h.w), 2u);
  game::FreeRes(h.w);
  EXPECT_FALSE(game::sprite_exists(h.w, a));
  EXPECT_FALSE(game::sprite_exists(h.w, b));
  EXPECT_TRUE(h.g().load_res.empty());
  EXPECT_TRUE(game::cached_sprite(h.w, "spr_a").none());
  auto again = game::loadSprite(h.w, "pics/a.png", "spr_a");
  EXPECT_TRUE(game::sprite_exists(h.w, again));
  EXPECT_NE(again.image, a.image) << "a released handle never comes back";
  EXPECT_NE(again.image, b.image);
}

TEST_F(cache_fixture, EarlyDeleteIsLoadedAgainInTheSameScene) {
  auto a = game::loadSprite(h.w, "pics/a.png", "spr_a");
  game::scr_sprite_delete(h.w, a);
  game::scr_sprite_delete(h.w, a);  // a second time does nothing
  auto b = game::loadSprite(h.w, "pics/a.png", "spr_a");
  EXPECT_TRUE(game::sprite_exists(h.w, b));
  game::FreeRes(h.w);  // the stale queue entry is skipped
  EXPECT_FALSE(game::sprite_exists(h.w, b));
}

TEST_F(cache_fixture, AMissingFileGivesThePlaceholderReportedOnce) {
  const size_t before = h.log.size();
  auto m1 = game::loadSprite(h.w, "pics/none.png", "spr_none");
  auto m2 = game::loadSprite(h.w, "pics/none.png", "spr_none");
  auto m3 = game::loadSprite(h.w, "pics/none.png", "spr_other");
  EXPECT_EQ(m1, h.g().spr_gear);
  EXPECT_EQ(m2, h.g().spr_gear);
  EXPECT_EQ(m3, h.g().spr_gear);
  int reports = 0;
  for (size_t i = before; i < h.log.size(); ++i)
    if (h.log[i] == "sprite load error: pics/none.png") ++reports;
  EXPECT_EQ(reports, 1);
  game::FreeRes(h.w);
  EXPECT_TRUE(game::sprite_exists(h.w, h.g().spr_gear)) << "built-ins are never released";
}

TEST_F(cache_fixture, AMissingRigGivesTheFallbackRig) {
  auto r = game::loadSprite(h.w, "rigs/none.json", "spr_rig");
  EXPECT_EQ(r, h.g().skeleton_fake);
  game::FreeRes(h.w);
  EXPECT_TRUE(game::sprite_exists(h.w, h.g().skeleton_fake));
}

TEST_F(cache_fixture, NothingLoadedInASceneSurvivesTheChange) {
  h.until([&] { return h.w.room() == "rm_menu"; }, 100);
  const size_t baseline = game::live_sprite_count(h.w);
  game::loadSprite(h.w, "pics/a.png", "spr_a");
  game::loadSprite(h.w, "pics/b.png", "spr_b");
  game::room_goto_ext(h.w, "rm_parental", 0, true);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_parental"; }, 10));
  EXPECT_TRUE(game::cached_sprite(h.w, "spr_a").none());
  EXPECT_TRUE(game::cached_sprite(h.w, "spr_b").none());
  h.frames(12);  // the cross-fade releases its capture when it ends
  EXPECT_LE(game::live_sprite_count(h.w), baseline + 1) << "only the new scene's background may be loaded";
}

}  // namespace
