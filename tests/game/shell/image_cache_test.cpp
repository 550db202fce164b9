// The image cache: loaded once per name, loaded again after a release, the placeholder reported once, handles
// never reused, nothing of a scene surviving its release (its rigs' pages included).
#include <gtest/gtest.h>

#include "engine/gfx/png_io.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/prefetch.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/tools/tool_panel.hpp"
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
    // Strong colours and a soft edge: greying them wrongly, or blending their edge wrongly, shows.
    engine::gfx::pixmap c(24, 16, engine::gfx::rgba8{0, 0, 0, 0});
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        c.set(x, y, {static_cast<uint8_t>(x * 10), static_cast<uint8_t>(200 - y * 12), static_cast<uint8_t>(40 + x * y),
                     static_cast<uint8_t>(x < 4 ? x * 60 : 255)});
    engine::gfx::png_save((d / "pics/colours.png").string(), c);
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
  h.log.clear();
  auto m1 = game::loadSprite(h.w, "pics/none.png", "spr_none");
  auto m2 = game::loadSprite(h.w, "pics/none.png", "spr_none");
  auto m3 = game::loadSprite(h.w, "pics/none.png", "spr_other");
  EXPECT_EQ(m1, h.g().spr_gear);
  EXPECT_EQ(m2, h.g().spr_gear);
  EXPECT_EQ(m3, h.g().spr_gear);
  int reports = 0;
  for (const auto& line : h.log.lines())
    if (line == "sprite load error: pics/none.png") ++reports;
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

// The grey copy stands in for the greying shader: same picture (within rounding) for scaled, rotated, faded and
// grey-tinted draws at sub-pixel positions over a coloured background.
TEST_F(cache_fixture, TheGreyCopyLooksAsTheGreyingShader) {
  auto s = game::loadSprite(h.w, "pics/colours.png", "spr_colours");
  const game::sprite_ref grey = game::grey_sprite(h.w, s);
  ASSERT_GE(grey.image, 0);
  ASSERT_NE(grey.image, s.image);
  game::register_desaturate_shader(h.gfx);
  struct drawn {
    float x, y;
    engine::gfx::draw_params p;
  };
  const drawn cases[] = {
      {20.3f, 15.6f, {1, 1, 0, engine::gfx::WHITE, 1}},
      {40.5f, 20.25f, {1.37f, 0.9f, 0, engine::gfx::WHITE, 1}},
      {30.1f, 30.7f, {2.5f, 2.5f, 33, engine::gfx::WHITE, 0.6f}},
      {25.0f, 25.0f, {0.6f, 0.6f, 0, engine::gfx::rgba8{128, 128, 128, 255}, 1}},
  };
  for (const drawn& c : cases) {
    const int by_shader = h.gfx.target_create(80, 60), by_copy = h.gfx.target_create(80, 60);
    h.gfx.push_target(by_shader);
    h.gfx.clear({30, 160, 90, 255}, 1);
    h.gfx.shader_set("shd_desaturateL");
    h.gfx.draw_image(engine::gfx::tex_ref::of_image(s.image), c.x, c.y, c.p);
    h.gfx.shader_reset();
    h.gfx.pop_target();
    h.gfx.push_target(by_copy);
    h.gfx.clear({30, 160, 90, 255}, 1);
    h.gfx.draw_image(engine::gfx::tex_ref::of_image(grey.image), c.x, c.y, c.p);
    h.gfx.pop_target();
    int worst = 0, covered = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x) {
        const auto a = h.gfx.target_get_pixel(by_shader, x, y), b = h.gfx.target_get_pixel(by_copy, x, y);
        worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        covered += a.g != 160;
      }
    EXPECT_GT(covered, 50) << "the draw at " << c.x << ", " << c.y << " missed the target";
    EXPECT_LE(worst, 1) << "scale " << c.p.xscale << " angle " << c.p.angle << " alpha " << c.p.alpha;
    h.gfx.target_free(by_shader);
    h.gfx.target_free(by_copy);
  }
}

TEST_F(cache_fixture, TheGreyCopyIsMadeOnceAndGoesWithItsImage) {
  auto a = game::loadSprite(h.w, "pics/colours.png", "spr_colours");
  const auto grey = game::grey_sprite(h.w, a);
  EXPECT_EQ(game::grey_sprite(h.w, a), grey);
  const auto* g = h.gfx.image_get(grey.image);
  const auto* src = h.gfx.image_get(a.image);
  ASSERT_TRUE(g && src);
  EXPECT_FLOAT_EQ(g->xorig, src->xorig);
  EXPECT_FLOAT_EQ(g->yorig, src->yorig);
  game::scr_sprite_delete(h.w, a);
  EXPECT_FALSE(h.gfx.image_exists(grey.image));

  // Released with the scene's images; an image deleted behind the cache's back loses its copy at the release.
  auto b = game::loadSprite(h.w, "pics/colours.png", "spr_colours");
  const auto grey_b = game::grey_sprite(h.w, b);
  const int own = h.gfx.image_create({engine::gfx::pixmap(3, 3, engine::gfx::rgba8{200, 10, 10, 255})});
  const auto grey_own = game::grey_sprite(h.w, {own, -1});
  EXPECT_EQ(h.gfx.image_get(grey_own.image)->frames[0].at(1, 1).r, 67);  // 59.8 + 5.87 + 1.14
  h.gfx.image_delete(own);
  game::FreeRes(h.w);
  EXPECT_FALSE(h.gfx.image_exists(grey_b.image));
  EXPECT_FALSE(h.gfx.image_exists(grey_own.image));
  EXPECT_TRUE(h.g().derived_images.empty());
  // A rig or nothing comes back as it is.
  EXPECT_EQ(game::grey_sprite(h.w, h.g().skeleton_fake), h.g().skeleton_fake);
  EXPECT_TRUE(game::grey_sprite(h.w, {}).none());
}

}  // namespace

namespace {

// The first atlas page a rig draws from (-1 when none).
int page_of(const engine::rig& r) {
  for (int i = 0; i < r.slot_count(); ++i)
    if (const auto& a = r.slot_pose(i).attachment; a && a->image >= 0) return a->image;
  return -1;
}

// An entity of the scene, showing whatever it is given.
class shown_picture : public engine::entity {};

}  // namespace

// Rig pages: the ones a past scene's rigs drew from go with the scene change, a rig still alive keeps its own,
// and a rig loaded again draws from its page read anew.
TEST(RigPages, ThePastScenesRigPagesGoWithTheSceneChangeAndComeBackWithTheRig) {
  harness_options o;
  o.name = "rig-pages";
  game_harness h(o);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 600));
  const std::string lion = "coloring_animal/animals/lion/lion.json";
  const std::string fox = "coloring_animal/animals/fox/fox.json";
  auto lion_rig = game::rig_of(h.w, game::loadSprite(h.w, lion, "spr_test_lion"));
  auto fox_sprite = game::loadSprite(h.w, fox, "spr_test_fox");
  ASSERT_TRUE(lion_rig && game::rig_of(h.w, fox_sprite));
  const int lion_page = page_of(*lion_rig), fox_page = page_of(*game::rig_of(h.w, fox_sprite));
  ASSERT_GE(lion_page, 0);
  ASSERT_GE(fox_page, 0);
  ASSERT_NE(lion_page, fox_page);
  // The fox is shown by an entity, which poses its own copy of the rig; the lion is held on to from outside.
  auto shown = h.w.instance_create<shown_picture>(0, 0);
  game::set_sprite(*shown, fox_sprite);
  ASSERT_TRUE(shown->image.rig);

  game::room_goto_ext(h.w, "rm_parental", 0, true);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_parental"; }, 10));
  EXPECT_FALSE(h.gfx.image_exists(fox_page));
  EXPECT_TRUE(h.gfx.image_exists(lion_page)) << "a rig still alive keeps its page";
  EXPECT_EQ(h.rigs.release_unused_pages(), 0u) << "the scene change left no unused page behind";

  lion_rig.reset();
  game::release_unused_rig_pages(h.w);
  EXPECT_FALSE(h.gfx.image_exists(lion_page));

  // Loaded again, the fox reads its page again and draws from it.
  auto again = game::rig_of(h.w, game::loadSprite(h.w, fox, "spr_test_fox"));
  ASSERT_TRUE(again);
  const int new_page = page_of(*again);
  EXPECT_NE(new_page, fox_page);
  EXPECT_TRUE(h.gfx.image_exists(new_page));
}

// The colouring stage's atlas page is decoded once, ahead: the stage's rig takes the prefetched page, and the
// parts are cut from that same picture, which goes with the stage; back to the menu, it is decoded ahead again
// for the animal's new still picture.
TEST(RigPages, TheStagesRigAndItsPartsShareTheOnePrefetchedPage) {
  harness_options o;
  o.name = "rig-pages-stage";
  game_harness h(o);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 600));
  h.g().coloring_animal = "lion";
  h.g().source_from_coloring_frame = "repaint";
  game::room_goto_ext(h.w, "rm_quennet", 0, true);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_quennet"; }, 30));
  h.frames(2);
  const std::string page_file = "coloring_animal/animals/lion/lion.png";
  auto rig = game::rig_of(h.w, game::cached_sprite(h.w, "spr_vemba_animal"));
  ASSERT_TRUE(rig);
  const int page = page_of(*rig);
  ASSERT_GE(page, 0);
  EXPECT_EQ(game::kept_picture(h.w, page_file), page) << "the parts are cut from the rig's own page";
  const auto file = h.store.resolve_read(page_file);
  ASSERT_TRUE(file);
  EXPECT_FALSE(game::take_prefetched(h.w, file->string())) << "the page decoded ahead was taken, not left over";
  // Ids are never reused: every image alive has an id below the next one made.
  const uint8_t one[4] = {0, 0, 0, 0};
  const int next = h.gfx.image_create_from_pixels(1, 1, one);
  h.gfx.image_delete(next);
  const engine::gfx::image* pic = h.gfx.image_get(page);
  int pages = 0;
  for (int id = 0; id < next; ++id)
    if (const auto* img = h.gfx.image_get(id); img && img->w() == pic->w() && img->h() == pic->h()) ++pages;
  EXPECT_EQ(pages, 1) << "one picture of the page in the renderer";

  const int page_w = pic->w();
  rig.reset();
  game::room_goto_ext(h.w, "rm_menu", 0, true);
  // The menu dresses the lion again for its new still picture, and the page went with the stage: it is
  // decoded ahead while the release scene passes.
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_free_res"; }, 5));
  const auto ahead = game::take_prefetched(h.w, file->string());
  ASSERT_TRUE(ahead) << "the last animal's page is among the menu's first pictures";
  EXPECT_EQ(ahead->w, page_w);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 30));
  EXPECT_FALSE(h.gfx.image_exists(page));
}
