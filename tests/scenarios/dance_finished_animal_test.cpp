// A painted bear opened in its dance from the menu's play choice: the colouring scene builds the finished animal
// from the saved paint and makes the dance buttons; they slide in, the middle dance starts by itself with its
// sound, the next-animal picture fades in, and the dance ends back in the idle loop. Frames of the dance are
// written to $CZ_TEST_TMP/dance-scenario/ to look at; the child's colours must be on the moving animal. With
// every animal painted the dance ends in the finale's burst, drawn over the stage and then the menu; its frames
// go to $CZ_TEST_TMP/dance-finale/.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/gfx/png_io.hpp"
#include "engine/rig/rig.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/canvas/obj_vemba_controller.hpp"
#include "game/menu/obj_quennet_preview_animal.hpp"
#include "game/menu/obj_quennet_sub_frame.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/stage/dance.hpp"
#include "game/stage/next_animal.hpp"
#include "game/stage/win_end.hpp"
#include "support/game_harness.hpp"

namespace {

namespace fs = std::filesystem;
using engine::gfx::rgba8;

// The child's crayons, one per painted part in turn.
const rgba8 CRAYONS[] = {{230, 40, 40, 255}, {40, 90, 230, 255}, {40, 180, 60, 255}, {250, 200, 30, 255}};

// Saved paint of every part but the last (which stays a white silhouette with its dots), as the canvas saves
// it: "images/<animal>/<first slot>.png", canvas-sized; a large solid sheet covers any part.
void paint_bear(const fs::path& data) {
  const auto parts = game::get_parts_list("bear");
  ASSERT_TRUE(parts && parts->size() > 1);
  for (size_t i = 0; i + 1 < parts->size(); ++i) {
    const fs::path file = data / "images/bear" / ((*parts)[i][0] + ".png");
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(engine::gfx::png_save(file.string(), engine::gfx::pixmap(700, 700, CRAYONS[i % 4])));
  }
}

int pixels_near(const engine::gfx::pixmap& p, rgba8 c, int tolerance) {
  int n = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const rgba8 q = p.at(x, y);
      n += std::abs(q.r - c.r) <= tolerance && std::abs(q.g - c.g) <= tolerance && std::abs(q.b - c.b) <= tolerance;
    }
  return n;
}

// The finale's burst colour and the middle of the frame it covers (half the frame's width and height).
const rgba8 BURST_GOLD{0xFF, 0xD5, 0x4A, 255};
engine::gfx::pixmap centre_of(const engine::gfx::pixmap& p) {
  engine::gfx::pixmap out(p.w / 2, p.h / 2);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) out.set(x, y, p.at(x + p.w / 4, y + p.h / 4));
  return out;
}

// For every part of the animal, the slot "<first slot>_lines" shows its own attachment and is drawn right after
// the part's slot, whatever the part's slot now shows.
void expect_lines_over_parts(const engine::rig& r, const std::string& animal) {
  const auto parts = game::get_parts_list(animal);
  ASSERT_TRUE(parts);
  const auto& slots = r.data()->slots;
  const std::vector<int>& order = r.draw_order();
  auto position = [&](const std::string& name) {
    for (size_t k = 0; k < order.size(); ++k)
      if (slots[static_cast<size_t>(order[k])].name == name) return static_cast<int>(k);
    return -1;
  };
  for (const auto& part : *parts) {
    const std::string lines = part[0] + "_lines";
    const int at = position(part[0]);
    ASSERT_GE(at, 0) << part[0];
    EXPECT_EQ(position(lines), at + 1) << lines << " is not drawn right above " << part[0];
    if (position(lines) >= 0) {
      EXPECT_EQ(r.slot_pose(order[static_cast<size_t>(position(lines))]).attachment_name, lines) << lines;
    }
  }
}

TEST(DanceScenario, APaintedBearDancesInItsOwnColoursAndTheLionIsOfferedNext) {
  test_support::harness_options o;
  o.name = "dance-scenario-data";
  test_support::game_harness h(o);
  paint_bear(h.data);
  const fs::path shots = test_support::scratch_dir("dance-scenario");
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 3000));

  // The child taps the painted bear in the menu, then the play choice.
  engine::handle<game::obj_quennet_preview_animal> preview;
  ASSERT_TRUE(h.until(
      [&] {
        for (const auto& p : h.w.all<game::obj_quennet_preview_animal>())
          if (p->anim_name == "bear") preview = p;
        return preview.exists();
      },
      300));
  h.frames(60);
  preview->on_press();
  ASSERT_TRUE(h.until([&] { return h.w.count<game::obj_btn_play>() > 0; }, 300)) << "the choice frame";
  h.frames(30);
  h.w.first<game::obj_btn_play>()->on_press();
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_quennet"; }, 300));
  EXPECT_EQ(h.g().coloring_animal, "bear");
  EXPECT_EQ(h.g().source_from_coloring_frame, "play_dance");
  game::obj_vemba_controller* stage = game::stage_controller(h.w);
  ASSERT_NE(stage, nullptr);
  ASSERT_TRUE(h.until([&] { return stage->canvas && stage->canvas->dancing(); }, 30)) << "the finished animal";
  game::obj_vemba_animal& bear = *stage->canvas;
  ASSERT_EQ(h.w.count<game::obj_btn_dance>(), 3);
  auto next = h.w.first<game::obj_btn_next_animal>();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->name_animal, "lion") << "the bear is painted, the lion is next in the order";
  EXPECT_EQ(next->mode, "repaint");
  EXPECT_EQ(bear.image.rig->animation_name(), "final_idle");
  // Each painted part keeps its drawn outline: the part's slot shows the paint, its lines slot right above it
  // still shows the lines.
  expect_lines_over_parts(*bear.image.rig, "bear");

  ASSERT_TRUE(h.until([&] { return bear.image.rig->animation_name() == "final_action_2"; }, 200))
      << "the middle dance starts by itself";
  EXPECT_TRUE(game::G(h.w).sound_manager->_is_playing("bear_final_action_2"));
  EXPECT_DOUBLE_EQ(next->image_alpha, 1);

  // Frames of the dance: the crayons are on the animal, and the animal moves between them.
  std::vector<engine::gfx::pixmap> frames;
  for (int k = 0; k < 4; ++k) {
    h.frames(k == 0 ? 1 : 12);
    frames.push_back(h.gfx.window_frame());
    engine::gfx::png_save((shots / ("dance_" + std::to_string(k) + ".png")).string(), frames.back());
  }
  for (const rgba8& c : CRAYONS) EXPECT_GT(pixels_near(frames[1], c, 24), 300) << int(c.r) << "," << int(c.g);
  EXPECT_NE(frames[0].px, frames[2].px) << "the animal dances";

  ASSERT_TRUE(h.until([&] { return bear.image.rig->animation_name() == "final_idle"; }, 600));
  engine::gfx::png_save((shots / "idle_after_dance.png").string(), h.gfx.window_frame());
  EXPECT_GE(bear.timer[0], 1) << "the prompt timer runs again";
}

// The first time every animal is painted, the finale follows the end of the first dance and leads to the menu.
TEST(DanceScenario, WithEveryAnimalPaintedTheFirstDanceEndsInTheFinale) {
  test_support::harness_options o;
  o.name = "dance-all-painted-data";
  test_support::game_harness h(o);
  paint_bear(h.data);
  for (const auto& a : game::next_animal_candidates()) fs::create_directories(h.data / "images" / a);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 3000));
  h.g().coloring_animal = "bear";
  h.g().source_from_coloring_frame = "play_dance";
  game::room_goto_ext(h.w, "rm_quennet", 0, true);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_quennet"; }, 300));
  game::obj_vemba_controller* stage = game::stage_controller(h.w);
  ASSERT_NE(stage, nullptr);
  ASSERT_TRUE(h.until([&] { return stage->canvas && stage->canvas->dancing(); }, 30));
  auto* bear = stage->canvas.get();
  auto next = h.w.first<game::obj_btn_next_animal>();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->mode, "play_dance");
  EXPECT_NE(next->name_animal, "bear");
  ASSERT_TRUE(h.until([&] { return bear->image.rig->animation_name() == "final_action_2"; }, 200));
  ASSERT_TRUE(h.until([&] { return h.w.count<game::obj_win_end>() > 0; }, 600));
  EXPECT_EQ(bear->image.rig->animation_name(), "final_idle") << "the dance had ended";
  // The burst is drawn: its gold star grows over the middle of the stage within half a second.
  const fs::path shots = test_support::scratch_dir("dance-finale");
  const engine::gfx::pixmap before = h.gfx.window_frame();
  auto burst = h.w.first<game::obj_win_end>();
  ASSERT_TRUE(burst && burst->image.rig) << "the finale's picture loaded";
  h.frames(25);
  const engine::gfx::pixmap during = h.gfx.window_frame();
  engine::gfx::png_save((shots / "finale_stage.png").string(), during);
  const int gold_before = pixels_near(centre_of(before), BURST_GOLD, 12);
  const int gold_during = pixels_near(centre_of(during), BURST_GOLD, 12);
  std::printf("finale: %d gold pixels in the middle before the burst, %d with it\n", gold_before, gold_during);
  EXPECT_GT(gold_during, gold_before + 40000) << "the burst over the stage; see " << shots;
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 300));
  EXPECT_TRUE(burst && burst->ps) << "it started the return to the menu";
  EXPECT_EQ(h.w.count<game::obj_win_end>(), 1) << "playing on over the menu";
  h.frames(2);
  engine::gfx::png_save((shots / "finale_menu.png").string(), h.gfx.window_frame());
  const int gold_menu = pixels_near(centre_of(h.gfx.window_frame()), BURST_GOLD, 12);
  std::printf("finale: %d gold pixels in the middle over the menu\n", gold_menu);
  EXPECT_GT(gold_menu, 40000) << "and drawn over the menu";
  // It goes when its picture has played, and the menu shows without it.
  ASSERT_TRUE(h.until([&] { return h.w.count<game::obj_win_end>() == 0; }, 300)) << "the burst ends";
  h.frames(10);
  engine::gfx::png_save((shots / "menu_after.png").string(), h.gfx.window_frame());
  const int gold_after = pixels_near(centre_of(h.gfx.window_frame()), BURST_GOLD, 12);
  std::printf("finale: %d gold pixels in the middle of the menu after it\n", gold_after);
  EXPECT_LT(gold_after, gold_before + 2000) << "nothing left over";
}

}  // namespace
