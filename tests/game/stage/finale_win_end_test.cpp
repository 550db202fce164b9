// The finale: the scene change to the menu at frame 38 while the burst plays on, its end, and when it comes —
// once, the first time every animal is painted, after a dance has ended.
#include <filesystem>
#include <optional>

#include "dance_stage_fixture.hpp"
#include "engine/storage/storage.hpp"
#include "game/shell/picture_decoder.hpp"
#include "game/shell/prefetch.hpp"
#include "game/shell/stores.hpp"
#include "game/stage/next_animal.hpp"
#include "game/stage/win_end.hpp"

namespace {

using dance_test::dance_stage;

class finale : public dance_stage {
 protected:
  finale() : dance_stage("finale") {}
  void paint_all() {
    for (const auto& a : game::next_animal_candidates()) std::filesystem::create_directories(h.data / "images" / a);
  }
  // The finale's page as the picture decoder has it once the dance's frames have left it the time: taken out.
  std::optional<engine::gfx::pixmap> finale_page_decoded_ahead() {
    const auto file = h.w.ctx().store->resolve_read(game::WIN_END_PAGE_FILE);
    if (!file || !h.g().prefetch) return std::nullopt;
    if (!h.until([&] { return !game::prefetch_busy(h.w); }, 300)) return std::nullopt;
    return h.g().prefetch->take_ready(file->string());
  }
};

TEST_F(finale, AtFrame38TheMenuIsAskedForWhileTheBurstPlaysOnToItsEnd) {
  auto e = h.w.instance_create<game::obj_win_end>(0, 0);
  ASSERT_TRUE(e->image.rig) << game::WIN_END_RIG_FILE;
  EXPECT_DOUBLE_EQ(e->depth, -99999);
  EXPECT_DOUBLE_EQ(e->x, h.g().view_x + h.g().game_width / 2);
  const size_t before = h.scenes().size();
  double index_when_left = -1;
  ASSERT_TRUE(h.until(
      [&] {
        if (e->ps && index_when_left < 0) index_when_left = e->image_index;
        return e->ps;
      },
      120));
  // The step that saw frame 38 asked for the change; the rig has advanced one frame since.
  EXPECT_GE(index_when_left, 38);
  EXPECT_LT(index_when_left, 40);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 200));
  ASSERT_TRUE(e) << "the burst plays on over the menu";
  EXPECT_EQ(h.scenes().size(), before + 2) << "rm_free_res, then rm_menu, once";
  const double seen = e->image_index;
  h.frames(2);
  ASSERT_TRUE(e);
  EXPECT_GT(e->image_index, seen);
  ASSERT_TRUE(h.until([&] { return !e; }, 400)) << "gone at the end of its animation";
  EXPECT_EQ(h.w.count<game::obj_win_end>(), 0);
  EXPECT_EQ(h.w.room(), "rm_menu");
}

TEST_F(finale, NotWhileAnyAnimalIsUnpainted) {
  open_stage();
  EXPECT_FALSE(game::maybe_start_finale(h.w));
  buttons_in();
  buttons[0]->on_click();
  EXPECT_FALSE(finale_page_decoded_ahead()) << "no finale to come: nothing decoded for it";
  ASSERT_TRUE(h.until([&] { return playing() == "final_idle"; }, 600));
  h.frames(5);
  EXPECT_EQ(h.w.count<game::obj_win_end>(), 0);
}

TEST_F(finale, TheFirstTimeAllArePaintedItFollowsTheEndOfTheDanceOnlyOnce) {
  paint_all();
  open_stage();
  game::activate_button_dance(h.w);
  ASSERT_TRUE(h.until([&] { return playing() == "final_action_2"; }, 120));
  // The finale's page is decoded while the dance plays (taken here, so the finale below decodes it itself).
  const auto page = finale_page_decoded_ahead();
  ASSERT_TRUE(page) << game::WIN_END_PAGE_FILE;
  EXPECT_GT(page->w, 0);
  h.frames(10);
  EXPECT_EQ(h.w.count<game::obj_win_end>(), 0) << "never during a dance";
  ASSERT_TRUE(h.until([&] { return h.w.count<game::obj_win_end>() > 0; }, 600));
  EXPECT_EQ(playing(), "final_idle") << "the dance had ended";
  EXPECT_TRUE(engine::kv_bool(h.g().setting, game::WIN_END_SHOWN_KEY, false));
  h.frames(3);
  for (const auto& b : buttons) EXPECT_FALSE(b->mt_enable) << "no dance may start only to be cut off";
  EXPECT_FALSE(game::maybe_start_finale(h.w)) << "once per game";
  // Kept across runs: the setting is on disk.
  game::get_setting(h.w);
  EXPECT_TRUE(engine::kv_bool(h.g().setting, game::WIN_END_SHOWN_KEY, false));
}

TEST_F(finale, AChildWhoTappedTheNextAnimalGoesThereAndTheFinaleWaits) {
  paint_all();
  open_stage();
  auto next = game::create_next_animal_button(h.w);
  next->on_press();
  EXPECT_FALSE(game::maybe_start_finale(h.w));
  EXPECT_FALSE(engine::kv_bool(h.g().setting, game::WIN_END_SHOWN_KEY, false)) << "still to come";
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_quennet"; }, 200));
}

TEST_F(finale, TheFinaleSwitchesOffTheNextAnimalPicture) {
  paint_all();
  open_stage();
  auto next = game::create_next_animal_button(h.w);
  ASSERT_TRUE(game::maybe_start_finale(h.w));
  EXPECT_FALSE(next->mt_enable);
  next->on_press();
  EXPECT_EQ(h.g().coloring_animal, "bear") << "a tap now opens nothing";
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 300)) << "the finale's scene change, the only one";
}

}  // namespace
