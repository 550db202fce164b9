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

namespace {

namespace fs = std::filesystem;
using point = std::pair<double, double>;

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

// What the robot paints a part with. Tool changes cost the picker's slides, so each animal changes tool four
// times: the felt-tip it starts with and a sticker on the first part, the pencil (with the eraser on every
// other animal), the roller or the felt-tip again on the last but one part, the bucket on the last.
enum class tool_plan { felt_tip_and_sticker, pencil, pencil_and_eraser, roller, felt_tip, bucket };

tool_plan plan_for(int animal, int part, int parts) {
  if (part == 0) return tool_plan::felt_tip_and_sticker;
  if (part == parts - 1) return tool_plan::bucket;
  if (part == parts - 2 && part >= 2) return animal % 2 == 0 ? tool_plan::roller : tool_plan::felt_tip;
  if (part == 1 && animal % 2 == 0) return tool_plan::pencil_and_eraser;
  return tool_plan::pencil;
}

struct part_record {
  std::string slot;
  tool_plan plan = tool_plan::pencil;
  std::vector<int> colours;  // plain colours laid (felt-tip, pencil, bucket), to find in the saved files
};

class robot_child {
 public:
  test_support::game_harness h;
  fs::path shots;

  robot_child() : h(options()) {
    const char* root = std::getenv("CZ_TEST_TMP");
    shots = fs::path(root ? root : "/tmp/cz-test") / "robot-child";
    fs::remove_all(shots);
    fs::create_directories(shots);
  }
  ~robot_child() {
    // The whole log beside the frames, to read after a run.
    std::ofstream out(shots / "log.txt");
    for (const auto& l : h.log.lines()) out << l << "\n";
  }
  static test_support::harness_options options() {
    test_support::harness_options o;
    o.name = "robot-child-data";
    // The full device path: the logo and its waits, as on a phone.
    o.system = "android";
    return o;
  }

  // --- the driver ---------------------------------------------------------------------------------------------
  std::string scene() { return h.w.room(); }
  bool wait_for(const std::function<bool()>& pred, int max_frames) { return h.until(pred, max_frames); }
  void shot(const std::string& name) { h.shot(shots / name); }

  template <class T>
  T* one() {
    auto e = h.w.first<T>();
    return e ? e.get() : nullptr;
  }

  // Where a finger on `target` reaches it and no touch target in front of it: the point of its hit area nearest
  // to its position (the front-most touch target under a finger takes the press).
  std::optional<point> free_point(const game::mtObj& target, double radius = 160, double step = 5) {
    std::vector<const game::mtObj*> front;
    for (auto e : h.w.all<game::mtObj>())
      if (e.get() != &target && e->mt_enable && e->depth <= target.depth) front.push_back(e.get());
    std::vector<point> candidates;
    for (double dy = -radius; dy <= radius; dy += step)
      for (double dx = -radius; dx <= radius; dx += step) candidates.push_back({dx, dy});
    std::sort(candidates.begin(), candidates.end(), [](const point& a, const point& b) {
      return a.first * a.first + a.second * a.second < b.first * b.first + b.second * b.second;
    });
    for (const auto& [dx, dy] : candidates) {
      const double px = target.x + dx, py = target.y + dy;
      if (!target.mt_hit(px, py)) continue;
      bool covered = false;
      for (const auto* f : front) covered = covered || f->mt_hit(px, py);
      if (!covered) return point{px, py};
    }
    return std::nullopt;
  }
  // A tap where the child sees `target`; false when no part of it is free to touch.
  bool tap_on(const game::mtObj& target) {
    const auto p = free_point(target);
    if (!p) return false;
    h.tap(p->first, p->second);
    return true;
  }

  // --- the stage ------------------------------------------------------------------------------------------------
  game::obj_vemba_animal* canvas() { return one<game::obj_vemba_animal>(); }
  game::obj_vemba_mini_right_side* picker() { return one<game::obj_vemba_mini_right_side>(); }

  // Canvas pixel (u, v) of the part on screen, as the canvas draws it.
  point to_world(double u, double v) {
    auto* c = canvas();
    const double s = c->scale_end;
    if (c->part_angle == 270) return {c->scppx - v * s, c->scppy + u * s};
    return {c->scppx + u * s, c->scppy + v * s};
  }
  // The silhouette's opaque pixel nearest to the canvas centre (a press there starts a stroke).
  point inside_point() {
    auto* c = canvas();
    const engine::gfx::pixmap* px = h.gfx.target_pixels(c->surf_part);
    double su = c->ws / 2.0, sv = c->hs / 2.0, best = 1e18;
    for (int j = 0; j < px->h; j += 2)
      for (int i = 0; i < px->w; i += 2)
        if (px->at(i, j).a > 250) {
          const double d = std::hypot(i - px->w / 2.0, j - px->h / 2.0);
          if (d < best) best = d, su = i + 0.5, sv = j + 0.5;
        }
    return to_world(su, sv);
  }
  // A stroke that starts inside the part, runs along its trace dots and then zig-zags over it.
  std::vector<point> covering_stroke(int rows = 2) {
    auto* c = canvas();
    std::vector<point> path{inside_point()};
    for (const auto& d : c->lst_trackdots[static_cast<size_t>(c->cur_part)]) path.push_back(to_world(d.x, d.y));
    for (int r = 0; r <= rows; ++r) {
      const double v = c->hs * (r + 0.5) / (rows + 1);
      for (int k = 0; k <= 4; ++k) {
        const double u = c->ws * (r % 2 == 0 ? k : 4 - k) / 4.0;
        path.push_back(to_world(u, v));
      }
    }
    return path;
  }
  bool part_ready(int part) {
    auto* c = canvas();
    auto* p = picker();
    return c && c->mode == 0 && c->cur_part == part && p && !p->is_show && !p->is_hide && c->active_element.exists();
  }
  game::obj_vemba_paint_icon* icon(const std::string& tool) {
    for (auto e : h.w.all<game::obj_vemba_paint_icon>())
      if (e->type_create_mini_rigth_side == tool) return e.get();
    return nullptr;
  }
  // Taps the tool's icon unless its picker is open, and waits until the new strip has slid out.
  bool choose_tool(const std::string& tool) {
    auto* p = picker();
    if (p && p->old_active_type_brush == tool && !p->is_show && !p->is_hide) return true;
    auto* i = icon(tool);
    if (!i || !tap_on(*i)) return false;
    return wait_for(
        [&] {
          auto* q = picker();
          return q && q->old_active_type_brush == tool && !q->is_show && !q->is_hide && canvas()->active_element;
        },
        300);
  }
  // Taps the strip's item `index`; the colour it paints with (-1 for patterns and stickers).
  std::optional<int> choose_item(int index) {
    auto* p = picker();
    if (!p || index >= static_cast<int>(p->items.size())) return std::nullopt;
    auto item = p->items[static_cast<size_t>(index)];
    if (!item->chosen()) {
      if (!tap_on(*item)) return std::nullopt;
      h.frames(1);
    }
    if (!item->chosen() || canvas()->active_element.get() != item.get()) return std::nullopt;
    return item->color_item;
  }
  // The width slider's knob dragged to a share (0 left .. 1 right) of its travel.
  void set_width(double share) {
    auto* s = one<game::obj_scroll_width>();
    if (!s || !s->is_can_use) return;
    const double to = s->limit_left_x + share * s->length_of_scroll;
    const auto from = free_point(*s, 30, 2);
    if (!from) return;
    std::vector<point> path{*from};
    for (int k = 1; k <= 6; ++k) path.push_back({from->first + (to - from->first) * k / 6.0, from->second});
    h.drag(path);
  }
  int unpainted_dots() {
    auto* c = canvas();
    int n = 0;
    for (const auto& d : c->lst_trackdots[static_cast<size_t>(c->cur_part)]) n += !d.painted;
    return n;
  }
  // A sticker dragged from left of the strip onto the part's centre.
  bool drop_sticker() {
    const point target = inside_point();
    const point start{std::max(40.0, target.first - 120), std::max(120.0, target.second - 60)};
    std::vector<point> path{start};
    for (int k = 1; k <= 8; ++k)
      path.push_back({start.first + (target.first - start.first) * k / 8.0,
                      start.second + (target.second - start.second) * k / 8.0});
    // The paint before, to see the sticker land in it (the stroke log may be cut to a checkpoint meanwhile).
    const engine::gfx::pixmap* mask = h.gfx.target_pixels(canvas()->surf_mask);
    if (!mask) return false;
    const std::vector<uint8_t> paint_before = mask->px;
    h.fe.down(0, path.front().first, path.front().second);
    h.frames(1);
    const bool held = h.w.count<game::obj_vemba_drag_sticker>() > 0;
    for (size_t i = 1; i < path.size(); ++i) {
      h.fe.move(0, path[i].first, path[i].second);
      h.frames(1);
    }
    h.fe.up(0);
    h.frames(2);
    mask = h.gfx.target_pixels(canvas()->surf_mask);
    if (!held || !mask || h.w.count<game::obj_vemba_drag_sticker>() > 0 || mask->px.size() != paint_before.size())
      return false;
    size_t changed = 0;
    for (size_t i = 0; i < paint_before.size(); i += 4) changed += std::memcmp(&paint_before[i], &mask->px[i], 4) != 0;
    return changed > 100;
  }
};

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
  robot.shot("menu_first.png");
  const size_t menu_images = game::live_sprite_count(h.w);
  const size_t menu_renderer_images = h.live_images(), menu_targets = h.live_targets();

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
          EXPECT_GT(robot.unpainted_dots(), robot.canvas()->full_progress / 2) << "the eraser unmarks dots";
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
      ASSERT_FALSE(next->locked) << robot.unpainted_dots() << " of " << robot.canvas()->full_progress
                                 << " dots unpainted";
      if (a == 0 && k == 0) robot.shot("painting_first_part.png");
      if (a == 0 && k == 1) robot.shot("painting_pencil.png");
      painted[animal].push_back(rec);
      if (a == 2 && k == 2) {
        // Once, the child steps back a part: it comes back with its paint, and forward again with this one's.
        auto* prev = robot.one<game::obj_btn_prev>();
        ASSERT_TRUE(prev && !prev->locked && robot.tap_on(*prev)) << "the previous-part button";
        ASSERT_TRUE(robot.wait_for([&] { return robot.part_ready(1); }, 120)) << "back on part 1";
        const engine::gfx::pixmap* mask = h.gfx.target_pixels(robot.canvas()->surf_mask);
        ASSERT_TRUE(mask);
        for (int c : painted[animal][1].colours) {
          EXPECT_GT(pixels_near(*mask, c, 40), 30) << "part 1's paint is back";
        }
        h.frames(2);
        EXPECT_FALSE(next->locked) << "its dots kept their painted state";
        ASSERT_TRUE(robot.tap_on(*next));
        ASSERT_TRUE(robot.wait_for([&] { return robot.part_ready(2); }, 120)) << "forward to part 2";
        mask = h.gfx.target_pixels(robot.canvas()->surf_mask);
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
      ASSERT_TRUE(robot.wait_for([&] { return stage->cur_part == k + 1; }, wait_for_auto ? 900 : 60))
          << (wait_for_auto ? "the auto-advance" : "the next button advances");
      if (k == 2 && k + 1 < n) {
        ASSERT_TRUE(robot.wait_for([&] { return robot.part_ready(k + 1); }, 600));
        EXPECT_EQ(stage->cur_part, k + 1) << "a double tap on next moves one part";
      }
    }

    // --- the dance ---
    ASSERT_TRUE(robot.wait_for([&] { return stage->level_ended && robot.canvas() && robot.canvas()->mode == 3; },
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
  ASSERT_TRUE(robot.wait_for([&] { return robot.scene() == "rm_quennet" && robot.canvas() && robot.canvas()->mode == 3; },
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
  // The rig player keeps one renderer image per atlas page file for the whole run (pages are read-only
  // assets; every menu visit loads the same rigs again). The menu had loaded every animal's page already; what
  // the run added since is the finale's page, loaded the first time the burst played.
  size_t finale_pages = 0;
  {
    std::ifstream atlas(fs::path(CZ_ASSETS_DIR) / "UI/win_end/zastavka.atlas");
    for (std::string line; std::getline(atlas, line);) finale_pages += line.size() > 4 && line.ends_with(".png");
  }
  EXPECT_EQ(finale_pages, 1u);
  EXPECT_EQ(h.live_images(), menu_renderer_images + finale_pages) << "all images of the renderer";
  EXPECT_EQ(h.live_targets(), menu_targets) << "render targets";
  std::printf("robot child: %ld frames in all, %.1f s\n", h.frames_run,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - run_started).count());
}

}  // namespace
