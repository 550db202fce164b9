// A whole game parked in an empty scene of its own, with stand-ins for the stage controller and the canvas, so
// the tool panel runs by itself. Touches are set by hand for each frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <array>
#include <string>
#include <vector>

#include "game/tools/obj_scroll_width.hpp"
#include "game/tools/obj_vemba_drag_sticker.hpp"
#include "game/tools/obj_vemba_eraser.hpp"
#include "game/tools/obj_vemba_mini_right_side.hpp"
#include "game/tools/obj_vemba_right_side.hpp"
#include "game/tools/stage_ports.hpp"
#include "game/tools/tool_panel.hpp"
#include "support/game_harness.hpp"

namespace tools_test {

struct fake_controller : engine::entity, game::tools_controller_port {
  bool level_ended = false;
  std::vector<std::string> calls;  // in order: "dance", "next_animal x y depth"
  bool tools_level_ended() const override { return level_ended; }
  std::string tools_repaint_stage_folder() const override { return "coloring_animal/repaint_stage/"; }
  void activate_button_dance() override { calls.push_back("dance"); }
  void tools_place_next_animal_button(double x, double y, double depth) override {
    calls.push_back(engine::str("next_animal ", x, " ", y, " ", depth));
  }
  void on_draw() override {}
};

struct sticker_entry {
  game::sprite_ref image;
  double scroll, cx, cy;
};

// Canvas coordinates: the world shifted by (-100, -100) at scale 1, a 400 × 300 paint layer.
struct fake_canvas : engine::entity, game::tools_canvas_port {
  game::tool_state state;  // what the tools pushed last
  int pushes = 0;
  int surf_mask = -1;
  std::vector<sticker_entry> arr_pbu;
  std::vector<std::array<double, 3>> dots;  // x, y, painted
  int restores = 0, rule_runs = 0;
  // One list shared by the sticker log, the dot marking, the button rule and the restore, so a
  // test can check the order between them and not just their counts.
  std::vector<std::string> order;

  // Keeps the latest state alone; pushes tells a repeated push of the same state from none at all.
  void tools_set_state(const game::tool_state& s) override {
    state = s;
    ++pushes;
  }
  // World (250, 180) becomes canvas (150, 80). The result is true even for points beyond the paint
  // layer, so the caller gets no bounds check here.
  bool tools_to_canvas(double wx, double wy, double& cx, double& cy) const override {
    cx = wx - 100;
    cy = wy - 100;
    return true;
  }
  void tools_log_sticker(game::sprite_ref image, double scroll, double cx, double cy, game::sprite_ref) override {
    arr_pbu.push_back({image, scroll, cx, cy});
    order.push_back("log");
  }
  // Counts the dots within reach, including ones painted by an earlier call, so the same spot
  // marked twice returns the same number twice. A dot exactly at the radius is left out.
  int tools_mark_dots(double cx, double cy, double radius) override {
    int n = 0;
    for (auto& d : dots)
      if (std::hypot(d[0] - cx, d[1] - cy) < radius) d[2] = 1, ++n;
    order.push_back("dots");
    return n;
  }
  void tools_apply_next_button_rule() override {
    ++rule_runs;
    order.push_back("rule");
  }
  void restore_canvas() override {
    ++restores;
    order.push_back("restore");
  }
  int tools_surf_mask() const override { return surf_mask; }
  void on_draw() override {}
};

class tools_world : public ::testing::Test {
 protected:
  tools_world() : h(options()) {}
  // Static because it runs in the constructor's initialiser list, before the harness it configures
  // exists.
  static test_support::harness_options options() {
    test_support::harness_options o;
    // A data folder per test, so tests running side by side never share one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    o.name = info ? std::string("tools_") + info->test_suite_name() + "_" + info->name() : "tools";
    return o;
  }
  void SetUp() override {
    ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu" || h.w.room() == "rm_langSel"; }, 3000))
        << "the boot never left for a scene; is the asset tree built (CZ_ASSETS=ON)?";
    h.w.add_scene({"rm_tools_test", nullptr, nullptr});
    h.w.room_goto("rm_tools_test");
    h.frames(3);
    // Hooked up after the boot and the scene change, so their events stay out of the list. An
    // entry holds the name and the first value, as in "gameconter felt_tip"; further values are
    // dropped.
    h.g().event_sink = [this](const std::string& name, const std::vector<std::string>& v) {
      events.push_back(name + (v.empty() ? "" : " " + v[0]));
    };
    h.mixer.clear_recorded();
  }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // The frame runs before begin_frame, so it still sees the pressed or released flag that
      // down() or up() has just set.
      h.w.run_frame(h.loop);
      h.w.input().begin_frame();
    }
  }
  void down(double x, double y, int k = 0) {
    auto& t = h.w.input().touches[static_cast<size_t>(k)];
    // A press counts as new when the finger was up; calling down() on a held finger just moves it.
    t.pressed = !t.down;
    t.down = true;
    t.x = x, t.y = y;
    step();
  }
  void move(double x, double y, int k = 0) {
    auto& t = h.w.input().touches[static_cast<size_t>(k)];
    t.x = x, t.y = y;
    step();
  }
  void up(int k = 0) {
    auto& t = h.w.input().touches[static_cast<size_t>(k)];
    // Lifting a finger that is not down gives no release. The position stays where the last down()
    // or move() put it.
    t.released = t.down;
    t.down = false;
    step();
  }
  void tap(double x, double y) {
    down(x, y);
    up();
  }
  int clicks() const {
    return static_cast<int>(std::count_if(h.mixer.recorded().begin(), h.mixer.recorded().end(),
                                          [](const auto& r) { return r.name == "snd_click"; }));
  }

  engine::handle<game::obj_vemba_mini_right_side> picker() { return h.w.first<game::obj_vemba_mini_right_side>(); }
  engine::handle<game::obj_vemba_paint_icon> icon(const std::string& tool) {
    for (auto& i : h.w.all<game::obj_vemba_paint_icon>())
      if (i->type_create_mini_rigth_side == tool) return i;
    return {};
  }
  std::vector<engine::handle<game::obj_vemba_color_brush>> chosen_items() {
    std::vector<engine::handle<game::obj_vemba_color_brush>> out;
    for (auto& i : h.w.all<game::obj_vemba_color_brush>())
      if (i->chosen()) out.push_back(i);
    return out;
  }
  // Runs until the picker of `tool` has slid out and chosen its item.
  bool open_settled(const std::string& tool, int max = 200) {
    return h.until(
        [&] {
          auto p = picker();
          // The name check keeps the outgoing picker from passing for the new one, and the two
          // slide flags rule out a strip still in motion.
          return p && p->old_active_type_brush == tool && !p->is_show && !p->is_hide && !chosen_items().empty();
        },
        max);
  }
  // Runs frames with step() (no front-end input) until pred holds.
  bool steps_until(const std::function<bool()>& pred, int max = 300) {
    // The condition is tested before each step, so one that already holds costs no frame. With max
    // 300 the last test comes after the 300th step.
    for (int i = 0; i < max; ++i) {
      if (pred()) return true;
      step();
    }
    return pred();
  }

  test_support::game_harness h;
  std::vector<std::string> events;
};

}  // namespace tools_test
