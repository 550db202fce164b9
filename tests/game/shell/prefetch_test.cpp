// The next scene's pictures decoded ahead, as the game asks for them: the phone's boot for the menu, the release
// scene for the colouring stage (the decoder itself: picture_decoder_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/gfx/png_io.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/canvas/saved_parts.hpp"
#include "game/shell/prefetch.hpp"
#include "game/shell/scene_flow.hpp"
#include "support/game_harness.hpp"
#include "support/test_pictures.hpp"

namespace {

namespace fs = std::filesystem;

using test_support::picture;

// On a phone the boot knows where it goes once the logo has played: the menu's picture is decoded during the
// waits that follow, before the boot leaves.
TEST(Prefetch, ThePhonesBootDecodesTheMenusPictureDuringItsWaits) {
  test_support::harness_options o;
  o.system = "ios";
  o.name = "prefetch-boot";
  test_support::game_harness h(o);
  // The boot asks for the menu's pictures as it makes its run-long entities (the sound manager among them),
  // once its logo has played.
  ASSERT_TRUE(h.until([&] { return h.g().sound_manager != nullptr; }, 600)) << "nothing asked for during the boot";
  EXPECT_EQ(h.w.room(), "rm_start");
  const auto bg = h.store.resolve_read("coloring_animal/bg_brivolo.png");
  ASSERT_TRUE(bg);
  const auto got = game::take_prefetched(h.w, bg->string());
  ASSERT_TRUE(got);
  engine::gfx::pixmap want;
  ASSERT_TRUE(engine::gfx::png_load(bg->string(), want));
  EXPECT_EQ(got->px, want.px);
}

// The colouring stage's saved paint is decoded ahead with its atlas page: the first part's for colouring (its first
// frame reads it), every painted part's for the dance (built in its second frame); parts never painted have no file.
TEST(Prefetch, TheStageSavedPaintIsDecodedAheadForTheFramesThatReadIt) {
  const auto parts = game::get_parts_list("seal");
  ASSERT_TRUE(parts && parts->size() >= 3);
  for (const std::string mode : {"repaint", "play_dance"}) {
    test_support::harness_options o;
    o.name = "prefetch_stage_" + mode;
    test_support::game_harness h(o);
    ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 600));
    // Parts 0 and 1 painted, part 2 never.
    std::vector<std::string> files;
    for (int i = 0; i < 2; ++i) {
      const std::string rel = game::saved_paint_file("seal", (*parts)[static_cast<size_t>(i)][0]);
      fs::create_directories((h.data / rel).parent_path());
      ASSERT_TRUE(engine::gfx::png_save((h.data / rel).string(), picture(30 + i, 20, uint8_t(i + 1))));
      files.push_back((h.data / rel).string());
    }
    h.g().coloring_animal = "seal";
    h.g().source_from_coloring_frame = mode;
    game::room_goto_ext(h.w, "rm_quennet", 0, true);
    const auto first = game::take_prefetched(h.w, files[0]);
    ASSERT_TRUE(first) << mode;
    EXPECT_EQ(first->px, picture(30, 20, 1).px) << mode;
    EXPECT_EQ(game::take_prefetched(h.w, files[1]).has_value(), mode == "play_dance") << mode;
    const std::string never = (h.data / game::saved_paint_file("seal", (*parts)[2][0])).string();
    EXPECT_FALSE(game::take_prefetched(h.w, never)) << mode;
    // The stage opens all the same (what the test took is decoded from the file).
    ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_quennet" && h.w.first<game::obj_vemba_animal>(); }, 120));
  }
}

// A scene's own pictures are learnt as it is played: from its third visit, those it loaded on each of the last
// two (its tool bar; not the page of one visit's animal) are decoded ahead with the rest.
TEST(Prefetch, AScenesOwnPicturesAreDecodedAheadFromItsThirdVisit) {
  test_support::harness_options o;
  o.name = "prefetch_own";
  test_support::game_harness h(o);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 600));
  auto file_of = [&](const std::string& rel) {
    const auto p = h.store.resolve_read(rel);
    return p ? p->string() : rel;
  };
  const std::string bar = file_of("coloring_animal/repaint_stage/right_side.png");
  auto page_of = [&](const std::string& a) { return file_of("coloring_animal/animals/" + a + "/" + a + ".png"); };
  auto own = [&] { return game::own_pictures_of(h.w, "rm_quennet"); };
  auto has = [](const std::vector<std::string>& files, const std::string& f) {
    return std::find(files.begin(), files.end(), f) != files.end();
  };
  auto open_stage = [&](const std::string& animal) {
    h.g().coloring_animal = animal;
    h.g().source_from_coloring_frame = "repaint";
    game::room_goto_ext(h.w, "rm_quennet", 0, true);
  };
  auto visit = [&](const std::string& animal) {
    open_stage(animal);
    ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_quennet" && h.w.first<game::obj_vemba_animal>(); }, 300));
    h.frames(30);
    game::room_goto_ext(h.w, "rm_menu", 0, true);
    ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 300));
  };
  visit("bear");
  EXPECT_TRUE(own().empty()) << "one visit tells nothing";
  visit("cat");
  EXPECT_TRUE(has(own(), bar));
  EXPECT_FALSE(has(own(), page_of("bear")));
  EXPECT_FALSE(has(own(), page_of("cat")));
  open_stage("dog");
  const auto got = game::take_prefetched(h.w, bar);
  ASSERT_TRUE(got) << "the tool bar was not asked for";
  engine::gfx::pixmap want;
  ASSERT_TRUE(engine::gfx::png_load(bar, want));
  EXPECT_EQ(got->px, want.px);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_quennet" && h.w.first<game::obj_vemba_animal>(); }, 300));
}

}  // namespace
