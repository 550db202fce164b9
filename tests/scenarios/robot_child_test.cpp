// The robot child: one run of the whole game as a child plays it, on a fresh data folder. Past the boot to the
// menu; then every one of the sixteen menu animals in the next-animal order, each reached either by a tap on
// its picture in the menu or by the next-animal picture of the stage before. Every part is coloured by touches
// through the touch pool with a mix of tools (felt-tip, pencil, eraser, pattern roller, bucket, a dragged
// sticker), left by the next button or by the auto-advance; the finished animal dances. At the end a painted
// animal's pop-up is opened twice: repaint, back, play.
// Checked: the saved paint and previews of every part (read back, in the colours used), the menu previews,
// the scenes, the voice-overs and sounds started, no missing file logged, and the images loaded back at the
// menu's baseline. Frames to look at go to $CZ_TEST_TMP/robot-child/.
// CZ_ROBOT_ANIMALS=N plays only the first N animals (a quicker look while working on the game).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/gfx/png_io.hpp"
#include "engine/rig/rig.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/canvas/obj_vemba_controller.hpp"
#include "game/menu/obj_quennet_menu_ctr.hpp"
#include "game/menu/obj_quennet_preview_animal.hpp"
#include "game/menu/obj_quennet_sub_frame.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/image_cache.hpp"
#include "game/stage/animation_tables.hpp"
#include "game/stage/dance.hpp"
#include "game/stage/next_animal.hpp"
#include "game/stage/part_buttons.hpp"
#include "game/stage/voiceover_tables.hpp"
#include "game/stage/win_end.hpp"
#include "game/tools/obj_scroll_width.hpp"
#include "game/tools/obj_vemba_drag_sticker.hpp"
#include "game/tools/obj_vemba_eraser.hpp"
#include "game/tools/obj_vemba_mini_right_side.hpp"
#include "game/tools/obj_vemba_right_side.hpp"
#include "support/game_harness.hpp"
#include "support/robot_child.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::part_record;
using test_support::plan_for;
using test_support::point;
using test_support::robot_child;
using test_support::tool_plan;

int red(int c) { return (c >> 16) & 255; }
int green(int c) { return (c >> 8) & 255; }
int blue(int c) { return c & 255; }

// Pixels of `p` within `tolerance` of colour c (0xRRGGBB) and at least half opaque, in the box [x0, x1) x [y0, y1).
int pixels_near(const engine::gfx::pixmap& p, int c, int tolerance, int x0 = 0, int y0 = 0, int x1 = 1 << 20,
                int y1 = 1 << 20) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(p.h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.w, x1); ++x) {
      const auto q = p.at(x, y);
      n += q.a > 127 && std::abs(q.r - red(c)) <= tolerance && std::abs(q.g - green(c)) <= tolerance &&
           std::abs(q.b - blue(c)) <= tolerance;
    }
  return n;
}

int opaque_pixels(const engine::gfx::pixmap& p) {
  int n = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) n += p.at(x, y).a > 127;
  return n;
}


// The saved paint and finished picture of every part, read back: both exist, the paint holds the plain colours
// laid, the finished picture shows them inside the silhouette, and a bucket part is covered all over.
void expect_saved(const fs::path& data, const std::string& animal, const std::vector<part_record>& parts) {
  for (const auto& rec : parts) {
    SCOPED_TRACE(animal + " " + rec.slot);
    engine::gfx::pixmap paint, preview;
    ASSERT_TRUE(engine::gfx::png_load((data / "images" / animal / (rec.slot + ".png")).string(), paint));
    ASSERT_TRUE(engine::gfx::png_load((data / "images" / animal / ("preview_" + rec.slot + ".png")).string(), preview));
    EXPECT_EQ(paint.w, preview.w);
    EXPECT_EQ(paint.h, preview.h);
    EXPECT_GT(opaque_pixels(paint), 0) << "paint was laid";
    for (int c : rec.colours) {
      EXPECT_GT(pixels_near(paint, c, 40), 30) << std::hex << "colour " << c << " in the paint";
      EXPECT_GT(pixels_near(preview, c, 40), 30) << std::hex << "colour " << c << " on the finished picture";
    }
    if (rec.plan == tool_plan::bucket && !rec.colours.empty()) {
      EXPECT_GT(pixels_near(preview, rec.colours.back(), 40), opaque_pixels(preview) / 2) << "the bucket fills it";
    }
  }
}

// The menu stands with every still picture made and compared.
bool menu_settled(test_support::game_harness& h) {
  auto c = h.w.first<game::obj_quennet_menu_ctr>();
  return c && c->settled();
}

// How many of an animal's colours its menu picture shows (its still picture of 200 x 200).
int colours_on_menu_picture(robot_child& robot, const std::string& animal, const std::vector<part_record>& parts) {
  for (auto p : robot.h.w.all<game::obj_quennet_preview_animal>()) {
    if (p->anim_name != animal) continue;
    const engine::gfx::image* img = robot.h.gfx.image_get(p->preview_img.image);
    if (!img || img->frames.empty()) return 0;
    std::set<int> found;
    for (const auto& rec : parts)
      for (int c : rec.colours)
        if (pixels_near(img->frames[0], c, 40) > 15) found.insert(c);
    return static_cast<int>(found.size());
  }
  return 0;
}

TEST(RobotChild, PlaysAllSixteenAnimalsThroughAndLeavesNothingBehind) {
  robot_child robot;
  auto& h = robot.h;
  const auto& order = game::next_animal_candidates();
  int animals = static_cast<int>(order.size());
  if (const char* env = std::getenv("CZ_ROBOT_ANIMALS")) animals = std::clamp(std::atoi(env), 1, animals);
  const auto run_started = std::chrono::steady_clock::now();

  // --- boot to the menu -----------------------------------------------------------------------------------------
  ASSERT_TRUE(robot.wait_for([&] { return robot.scene() == "rm_menu"; }, 3000)) << "the boot reaches the menu";
  ASSERT_TRUE(robot.wait_for([&] { return h.w.count<game::obj_quennet_preview_animal>() == 16; }, 300));
  h.frames(30);  // the cross-fade into the menu has ended
  // Every animal shows its still picture (they are made in the frames after the entry).
  ASSERT_TRUE(robot.wait_for([&] { return menu_settled(h); }, 300));
  robot.shot("menu_first.png");
  const size_t menu_images = game::live_sprite_count(h.w);
  const size_t menu_renderer_images = h.live_images(), menu_targets = h.live_targets();
  const size_t menu_rig_pages = h.rigs.pages_loaded();

  std::map<std::string, std::vector<part_record>> painted;
  bool arrived_by_next_picture = false;
  for (int a = 0; a < animals; ++a) {
    const std::string animal = order[static_cast<size_t>(a)];
    SCOPED_TRACE(animal);
    const auto started = std::chrono::steady_clock::now();
    const long frames_before = h.frames_run;

    // --- into the stage: a tap on its picture in the menu, or already there by the next-animal picture ---
    if (!arrived_by_next_picture) {
      ASSERT_EQ(robot.scene(), "rm_menu");
      engine::handle<game::obj_quennet_preview_animal> preview;
      for (auto p : h.w.all<game::obj_quennet_preview_animal>())
        if (p->anim_name == animal) preview = p;
      ASSERT_TRUE(preview) << "its picture is in the menu";
      ASSERT_TRUE(robot.tap_on(*preview)) << "a free spot of its picture to tap";
      EXPECT_EQ(h.w.count<game::obj_quennet_sub_frame>(), 0) << "never painted: no pop-up";
    }
    ASSERT_TRUE(robot.wait_for(
        [&] { return robot.scene() == "rm_quennet" && game::stage_controller(h.w) && robot.canvas(); }, 300));
    auto* stage = game::stage_controller(h.w);
    ASSERT_EQ(stage->animal_name, animal);
    EXPECT_EQ(h.g().source_from_coloring_frame, "repaint");
    const auto parts = *game::get_parts_list(animal);
    const int n = static_cast<int>(parts.size());

    for (int k = 0; k < n; ++k) {
      SCOPED_TRACE("part " + std::to_string(k) + " " + parts[static_cast<size_t>(k)][0]);
      ASSERT_TRUE(robot.wait_for([&] { return robot.part_ready(k); }, 600)) << "ready to paint";
      part_record rec;
      rec.slot = parts[static_cast<size_t>(k)][0];
      rec.plan = plan_for(a, k, n);
      auto paint_with = [&](const std::string& tool, int item) {
        ASSERT_TRUE(robot.choose_tool(tool)) << tool;
        const auto colour = robot.choose_item(item);
        ASSERT_TRUE(colour) << tool << " item " << item;
        // The rainbow item paints changing hues, not its marker colour.
        if (*colour >= 0 && *colour != game::RAINBOW_COLOR) rec.colours.push_back(*colour);
      };
      switch (rec.plan) {
        case tool_plan::felt_tip_and_sticker:
        case tool_plan::felt_tip:
          // Felt-tip item 0 is the rainbow, taken on the last but one part of every fourth animal; the others
          // are plain colours.
          paint_with("felt_tip", rec.plan == tool_plan::felt_tip && a % 4 == 3 ? 0 : 1 + (a * 3 + k) % 10);
          robot.set_width(rec.plan == tool_plan::felt_tip ? 1.0 : 0.7);
          h.drag(robot.covering_stroke());
          if (rec.plan == tool_plan::felt_tip_and_sticker) {
            ASSERT_TRUE(robot.choose_tool("sticker"));
            ASSERT_TRUE(robot.choose_item(a % 6));
            ASSERT_TRUE(robot.drop_sticker()) << "a sticker dragged onto the part";
          }
          break;
        case tool_plan::pencil:
          paint_with("pencil", 1 + (a + k * 5) % 10);
          robot.set_width(1.0);
          h.drag(robot.covering_stroke());
          break;
        case tool_plan::pencil_and_eraser: {
          paint_with("pencil", 1 + (a + k * 5) % 10);
          robot.set_width(1.0);
          h.drag(robot.covering_stroke(0));
          // Rub the dots out once, then put the pencil back (a second tap on the eraser) and colour again.
          auto* eraser = robot.one<game::obj_vemba_eraser>();
          ASSERT_TRUE(eraser && robot.tap_on(*eraser));
          h.frames(10);
          ASSERT_EQ(robot.picker()->active_type_brush, "eraser");
          h.drag(robot.covering_stroke(0));
          EXPECT_GT(robot.unpainted_dots(), robot.canvas()->dots_in_part() / 2) << "the eraser unmarks dots";
          ASSERT_TRUE(robot.tap_on(*eraser));
          h.frames(10);
          ASSERT_EQ(robot.picker()->active_type_brush, "pencil") << "the eraser is off again";
          h.drag(robot.covering_stroke());
          break;
        }
        case tool_plan::roller:
          ASSERT_TRUE(robot.choose_tool("roller_patterns"));
          ASSERT_TRUE(robot.choose_item((a + k) % 7));
          h.drag(robot.covering_stroke());
          break;
        case tool_plan::bucket: {
          paint_with("bucket", 1 + (a + k) % 7);
          const point inside = robot.inside_point();
          h.tap(inside.first, inside.second);
          break;
        }
      }
      h.frames(1);
      auto* next = robot.one<game::obj_btn_next>();
      ASSERT_TRUE(next);
      ASSERT_FALSE(next->locked) << robot.unpainted_dots() << " of " << robot.canvas()->dots_in_part()
                                 << " dots unpainted";
      if (a == 0 && k == 0) robot.shot("painting_first_part.png");
      if (a == 0 && k == 1) robot.shot("painting_pencil.png");
      painted[animal].push_back(rec);
      if (a == 2 && k == 2) {
        // Once, the child steps back a part: it comes back with its paint, and forward again with this one's.
        auto* prev = robot.one<game::obj_btn_prev>();
        ASSERT_TRUE(prev && !prev->locked && robot.tap_on(*prev)) << "the previous-part button";
        ASSERT_TRUE(robot.wait_for([&] { return robot.part_ready(1); }, 120)) << "back on part 1";
        const engine::gfx::pixmap* mask = h.gfx.target_pixels(robot.canvas()->paint_layer());
        ASSERT_TRUE(mask);
        for (int c : painted[animal][1].colours) {
          EXPECT_GT(pixels_near(*mask, c, 40), 30) << "part 1's paint is back";
        }
        h.frames(2);
        EXPECT_FALSE(next->locked) << "its dots kept their painted state";
        ASSERT_TRUE(robot.tap_on(*next));
        ASSERT_TRUE(robot.wait_for([&] { return robot.part_ready(2); }, 120)) << "forward to part 2";
        mask = h.gfx.target_pixels(robot.canvas()->paint_layer());
        ASSERT_TRUE(mask);
        EXPECT_GT(opaque_pixels(*mask), 0) << "part 2's paint is back";
        h.frames(2);
        ASSERT_FALSE(next->locked);
      }
      // Part 1 of every other animal is left by waiting for the auto-advance (after its voice-over), the other
      // parts by the next button.
      const bool wait_for_auto = k == 1 && a % 2 == 0;
      if (!wait_for_auto) {
        const auto at = robot.free_point(*next);
        ASSERT_TRUE(at) << "the next button";
        h.tap(at->first, at->second);
        // Now and then the child taps twice: one part change only.
        if (k == 2) h.tap(at->first, at->second);
      }
      ASSERT_TRUE(robot.wait_for([&] { return stage->part_index() == k + 1; }, wait_for_auto ? 900 : 60))
          << (wait_for_auto ? "the auto-advance" : "the next button advances");
      if (k == 2 && k + 1 < n) {
        ASSERT_TRUE(robot.wait_for([&] { return robot.part_ready(k + 1); }, 600));
        EXPECT_EQ(stage->part_index(), k + 1) << "a double tap on next moves one part";
      }
    }

    // --- the dance ---
    ASSERT_TRUE(robot.wait_for([&] { return stage->level_ended && robot.canvas() && robot.canvas()->dancing(); },
                               900))
        << "the colouring ends";
    auto* animal_rig = robot.canvas();
    ASSERT_TRUE(robot.wait_for(
        [&] { return animal_rig->image.rig && animal_rig->image.rig->animation_name() == stage->dance[2]; }, 600))
        << "the middle dance starts by itself";
    expect_saved(h.data, animal, painted[animal]);
    if (a == 0) {
      h.frames(20);
      robot.shot("first_dance.png");
    }
    const bool last = game::all_candidates_painted(h.w);
    EXPECT_EQ(last, a == 15);
    if (last) {
      // The last animal painted: its first dance ends in the closing burst, which leads to the menu.
      ASSERT_TRUE(robot.wait_for([&] { return h.w.count<game::obj_win_end>() > 0; }, 900)) << "the finale";
      h.frames(20);
      robot.shot("finale.png");
      ASSERT_TRUE(robot.wait_for([&] { return robot.scene() == "rm_menu"; }, 600)) << "the finale leads to the menu";
      arrived_by_next_picture = false;
    } else {
      // The child taps the first dance while the second plays.
      game::obj_btn_dance* first_dance = nullptr;
      for (auto d : h.w.all<game::obj_btn_dance>())
        if (d->num == 0) first_dance = d.get();
      ASSERT_TRUE(first_dance);
      ASSERT_TRUE(robot.wait_for([&] { return first_dance->mt_enable; }, 120)) << "the first dance button arrived";
      ASSERT_TRUE(robot.tap_on(*first_dance));
      ASSERT_TRUE(robot.wait_for([&] { return animal_rig->image.rig->animation_name() == stage->dance[1]; }, 30));
      engine::handle<game::obj_btn_next_animal> next_animal;
      ASSERT_TRUE(robot.wait_for(
          [&] { return (next_animal = h.w.first<game::obj_btn_next_animal>()) && next_animal->image_alpha >= 1; },
          300));
      EXPECT_EQ(next_animal->name_animal, order[static_cast<size_t>(a + 1)]) << "the first never painted";
      EXPECT_EQ(next_animal->mode, "repaint");
      // Odd animals go on by the next-animal picture; even ones back to the menu, where the next one is tapped.
      arrived_by_next_picture = a % 2 == 1;
      if (arrived_by_next_picture) {
        // A double tap: the scene changes once (the scene counts at the end tell).
        const auto at = robot.free_point(*next_animal);
        ASSERT_TRUE(at) << "the next-animal picture";
        h.tap(at->first, at->second);
        h.tap(at->first, at->second);
        ASSERT_TRUE(robot.wait_for([&] { return robot.scene() == "rm_free_res"; }, 60));
      } else {
        if (a % 4 == 2) {
          // The device's Back key (Backspace) does what the back button does.
          h.key("Backspace");
        } else {
          auto* back = robot.one<game::obj_btnBack>();
          ASSERT_TRUE(back && robot.tap_on(*back)) << "the back button";
        }
        ASSERT_TRUE(robot.wait_for([&] { return robot.scene() == "rm_menu"; }, 300));
      }
    }
    if (robot.scene() == "rm_menu") {
      h.frames(20);
      // The painted animal's new still picture is made once its files are in (a few frames more on a busy machine).
      EXPECT_TRUE(robot.wait_for([&] { return menu_settled(h); }, 300)) << "the menu's pictures";
      std::printf("robot child: back in the menu, %zu cached images, %zu images, %zu targets\n",
                  game::live_sprite_count(h.w), h.live_images(), h.live_targets());
      EXPECT_GE(colours_on_menu_picture(robot, animal, painted[animal]), 2) << "the menu picture shows the paint";
      if (a == 0) robot.shot("menu_after_first.png");
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("robot child: %-11s %5ld frames, %5.1f s\n", animal.c_str(), h.frames_run - frames_before, s);
    std::fflush(stdout);
  }
  if (animals < 16) {
    GTEST_SKIP() << "CZ_ROBOT_ANIMALS=" << animals << ": the pop-up and the end checks need all sixteen";
  }

  // --- back in the menu with everything painted: the pop-up's repaint, then its play ---------------------------
  ASSERT_EQ(robot.scene(), "rm_menu");
  robot.shot("finale_over_menu.png");
  ASSERT_TRUE(robot.wait_for([&] { return h.w.count<game::obj_win_end>() == 0; }, 300)) << "the burst ends";
  h.frames(10);
  ASSERT_TRUE(robot.wait_for([&] { return menu_settled(h); }, 300)) << "the menu's pictures";
  robot.shot("menu_all_painted.png");
  for (const auto& animal : order) {
    EXPECT_GE(colours_on_menu_picture(robot, animal, painted[animal]), 2) << animal << "'s menu picture";
  }
  auto open_popup = [&](const std::string& animal) {
    engine::handle<game::obj_quennet_preview_animal> preview;
    for (auto p : h.w.all<game::obj_quennet_preview_animal>())
      if (p->anim_name == animal) preview = p;
    ASSERT_TRUE(preview && robot.tap_on(*preview));
    ASSERT_TRUE(robot.wait_for([&] { return h.w.count<game::obj_btn_repaint>() && h.w.count<game::obj_btn_play>(); },
                               60))
        << "a painted animal opens the pop-up";
    h.frames(15);
  };
  // The lion's saved files as the child left them: a repaint stage left by the back button must not touch them.
  auto lion_files = [&] {
    std::map<std::string, std::string> files;
    for (const auto& f : fs::directory_iterator(h.data / "images" / "lion")) {
      std::ifstream in(f.path(), std::ios::binary);
      files[f.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  };
  const auto lion_before = lion_files();
  open_popup("lion");
  robot.shot("popup.png");
  ASSERT_TRUE(robot.tap_on(*robot.one<game::obj_btn_repaint>()));
  ASSERT_TRUE(robot.wait_for([&] { return robot.scene() == "rm_quennet" && robot.part_ready(0); }, 300));
  EXPECT_EQ(game::stage_controller(h.w)->animal_name, "lion");
  EXPECT_EQ(h.g().source_from_coloring_frame, "repaint");
  robot.shot("repaint_lion.png");
  ASSERT_TRUE(robot.tap_on(*robot.one<game::obj_btnBack>()));
  ASSERT_TRUE(robot.wait_for([&] { return robot.scene() == "rm_menu"; }, 300));
  h.frames(20);
  EXPECT_TRUE(lion_files() == lion_before) << "the repaint stage left without a part done keeps the saved lion";
  EXPECT_GE(colours_on_menu_picture(robot, "lion", painted["lion"]), 2) << "and the menu still shows it";
  open_popup("lion");
  ASSERT_TRUE(robot.tap_on(*robot.one<game::obj_btn_play>()));
  ASSERT_TRUE(robot.wait_for([&] { return robot.scene() == "rm_quennet" && robot.canvas() && robot.canvas()->dancing(); },
                             300));
  EXPECT_EQ(h.g().source_from_coloring_frame, "play_dance");
  auto* lion = robot.canvas();
  ASSERT_TRUE(robot.wait_for([&] { return lion->image.rig->animation_name() == "final_action_2"; }, 300));
  h.frames(20);
  robot.shot("lion_dance.png");
  {
    const engine::gfx::pixmap& frame = h.gfx.window_frame();
    std::set<int> seen;
    for (const auto& rec : painted["lion"])
      for (int c : rec.colours)
        if (pixels_near(frame, c, 30) > 200) seen.insert(c);
    EXPECT_GE(seen.size(), 3u) << "the dancing lion wears its saved colours";
  }
  ASSERT_TRUE(robot.tap_on(*robot.one<game::obj_btnBack>()));
  ASSERT_TRUE(robot.wait_for([&] { return robot.scene() == "rm_menu"; }, 300));
  h.frames(30);
  robot.shot("menu_last.png");

  // --- what the run leaves ------------------------------------------------------------------------------------
  for (const char* fault : {"sprite load error", "CANT FIND FILE"}) {
    const auto lines = h.log_lines(fault);
    EXPECT_TRUE(lines.empty()) << lines.size() << " lines, the first: " << lines.front();
  }
  // A sanitizer report never reaches the log: it ends the process, and so this test (sanitizer_stop_test).

  // Scenes: menu and stage by turns, every change through the release scene, nothing else reached.
  const auto scenes = h.scenes();
  std::map<std::string, int> visits;
  for (const auto& sc : scenes) ++visits[sc];
  EXPECT_EQ(visits["rm_start"], 1);
  EXPECT_EQ(visits["rm_quennet"], 16 + 2) << "sixteen stages, the repaint and the play";
  EXPECT_EQ(visits["rm_menu"], 1 + 8 + 1 + 2) << "after the boot, 8 back buttons, the finale, the two backs";
  EXPECT_EQ(visits["rm_free_res"], visits["rm_quennet"] + visits["rm_menu"]) << "every change passes the release";
  EXPECT_EQ(visits.size(), 4u) << "no other scene";

  // Sounds started: voice-overs of every animal, the tools' clicks, progress and dance sounds, the menu music.
  std::map<std::string, int> started;
  for (const auto& r : h.mixer.recorded()) ++started[r.name];
  EXPECT_GT(started["snd_menu_bg"], 0) << "the menu music";
  EXPECT_GT(started["snd_click"], 16 * 4) << "clicks of tool icons, items and buttons";
  for (const auto& animal : order) {
    SCOPED_TRACE(animal);
    EXPECT_GT(started[game::get_intro_voiceover(animal)], 0) << "intro";
    EXPECT_GT(started[game::get_outro_voiceover(animal)], 0) << "outro";
    const auto parts = *game::get_parts_list(animal);
    for (int k = 0; k < static_cast<int>(parts.size()); ++k) {
      const std::string v = game::get_part_voiceover(animal, k);
      if (!v.empty()) {
        EXPECT_GT(started[v], 0) << "part " << k << " voice-over " << v;
      }
    }
    const auto progress = game::get_animation_list(animal).value_or(std::vector<std::string>{});
    for (const auto& anim : progress)
      if (!anim.empty()) {
        EXPECT_GT(started[animal + "_" + anim], 0) << "progress sound " << anim;
      }
    const auto dance = game::get_animal_dance(animal).value_or(std::vector<std::string>(5));
    EXPECT_GT(started[animal + "_" + dance[2]], 0) << "its own dance's music";
    if (animal != order.back()) {
      EXPECT_GT(started[animal + "_" + dance[1]], 0) << "the music of the dance tapped";
    }
  }

  // Images: back at the menu's count. What stays loaded beyond a scene is the cache's built-in images and what
  // the run-long entities hold; the menu's own are rebuilt at every entry.
  EXPECT_EQ(game::live_sprite_count(h.w), menu_images) << "cached images now against the menu at the start";
  // The rig player keeps one renderer image per atlas page file while a rig drawing from it lives, and lets it
  // go at a release after that; which pages are held follows which rigs were loaded last. Every other image of
  // the renderer is back at the menu's count.
  EXPECT_EQ(h.live_images() - h.rigs.pages_loaded(), menu_renderer_images - menu_rig_pages)
      << "all images of the renderer but the rig pages";
  EXPECT_EQ(h.live_targets(), menu_targets) << "render targets";
  std::printf("robot child: %ld frames in all, %.1f s\n", h.frames_run,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - run_started).count());
}

}  // namespace
