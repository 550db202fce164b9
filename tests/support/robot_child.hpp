// The robot child's driver: a child's fingers on the whole game through the touch pool, and what it looks at
// to know where it is (the scene, the part ready to paint, the picker's strip). The whole-game scenario
// (tests/scenarios/robot_child_test.cpp) and the whole-play benchmark (bench/game/whole_play_bench.cpp) play
// with it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/canvas/obj_vemba_animal.hpp"
#include "game/tools/obj_scroll_width.hpp"
#include "game/tools/obj_vemba_drag_sticker.hpp"
#include "game/tools/obj_vemba_mini_right_side.hpp"
#include "game/tools/obj_vemba_right_side.hpp"
#include "support/game_harness.hpp"

namespace test_support {

using point = std::pair<double, double>;

// What the robot paints a part with. Tool changes cost the picker's slides, so each animal changes tool four
// times: the felt-tip it starts with and a sticker on the first part, the pencil (with the eraser on every
// other animal), the roller or the felt-tip again on the last but one part, the bucket on the last.
enum class tool_plan { felt_tip_and_sticker, pencil, pencil_and_eraser, roller, felt_tip, bucket };

inline tool_plan plan_for(int animal, int part, int parts) {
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
  game_harness h;
  fs::path shots;

  // Frames to look at (and the whole log, at the end) go to `shots`, by default $CZ_TEST_TMP/robot-child/.
  explicit robot_child(harness_options o = options(), std::optional<fs::path> shots_dir = std::nullopt)
      : h(std::move(o)) {
    const char* root = std::getenv("CZ_TEST_TMP");
    shots = shots_dir ? *shots_dir : fs::path(root ? root : "/tmp/cz-test") / "robot-child";
    fs::remove_all(shots);
    fs::create_directories(shots);
  }
  ~robot_child() {
    // The whole log beside the frames, to read after a run.
    std::ofstream out(shots / "log.txt");
    for (const auto& l : h.log.lines()) out << l << "\n";
  }
  static harness_options options() {
    harness_options o;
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
    const double s = c->zoom();
    if (c->stored_turn() == 270) return {c->corner_x() - v * s, c->corner_y() + u * s};
    return {c->corner_x() + u * s, c->corner_y() + v * s};
  }
  // The silhouette's opaque pixel nearest to the canvas centre (a press there starts a stroke).
  point inside_point() {
    auto* c = canvas();
    const engine::gfx::pixmap* px = h.gfx.target_pixels(c->picture_layer());
    double su = c->part_width() / 2.0, sv = c->part_height() / 2.0, best = 1e18;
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
    for (const auto& d : c->dot_lists()[static_cast<size_t>(c->part_index())]) path.push_back(to_world(d.x, d.y));
    for (int r = 0; r <= rows; ++r) {
      const double v = c->part_height() * (r + 0.5) / (rows + 1);
      for (int k = 0; k <= 4; ++k) {
        const double u = c->part_width() * (r % 2 == 0 ? k : 4 - k) / 4.0;
        path.push_back(to_world(u, v));
      }
    }
    return path;
  }
  bool part_ready(int part) {
    auto* c = canvas();
    auto* p = picker();
    return c && c->painting() && c->part_index() == part && p && !p->is_show && !p->is_hide && c->tools().item.exists();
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
          return q && q->old_active_type_brush == tool && !q->is_show && !q->is_hide && canvas()->tools().item;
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
    if (!item->chosen() || canvas()->tools().item.get() != item.get()) return std::nullopt;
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
    for (const auto& d : c->dot_lists()[static_cast<size_t>(c->part_index())]) n += !d.painted;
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
    const engine::gfx::pixmap* mask = h.gfx.target_pixels(canvas()->paint_layer());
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
    mask = h.gfx.target_pixels(canvas()->paint_layer());
    if (!held || !mask || h.w.count<game::obj_vemba_drag_sticker>() > 0 || mask->px.size() != paint_before.size())
      return false;
    size_t changed = 0;
    for (size_t i = 0; i < paint_before.size(); i += 4) changed += std::memcmp(&paint_before[i], &mask->px[i], 4) != 0;
    return changed > 100;
  }
};

}  // namespace test_support
