// A colouring stage in a whole game: boots to the menu, enters rm_quennet for one animal and waits until the
// canvas paints. Strokes are driven through the canvas's own touch handlers (no touch pool in between), so a
// test states canvas and world points exactly.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/tools/stage_ports.hpp"
#include "game/canvas/obj_vemba_controller.hpp"
#include "game/shell/image_cache.hpp"
#include "game/stage/part_buttons.hpp"
#include "game/tools/obj_scroll_width.hpp"
#include "game/tools/obj_vemba_mini_right_side.hpp"
#include "../../support/game_harness.hpp"

namespace stage_test {

using game::obj_vemba_animal;
using game::obj_vemba_controller;

struct stage {
  test_support::game_harness h;

  explicit stage(const std::string& animal, const std::string& name, std::optional<std::filesystem::path> data = {},
                 const std::string& mode = "repaint")
      : h(make_options(name, data)) {
    h.until([&] { return h.w.room() == "rm_menu"; }, 600);
    h.g().coloring_animal = animal;
    h.g().source_from_coloring_frame = mode;
    h.w.room_goto("rm_quennet");
    if (mode == "repaint") wait_painting();
  }
  static test_support::harness_options make_options(const std::string& name, std::optional<std::filesystem::path> d) {
    test_support::harness_options o;
    o.name = name;
    o.data = d;
    return o;
  }

  obj_vemba_animal* canvas() { return h.w.first<obj_vemba_animal>().get(); }
  obj_vemba_controller* ctr() { return h.w.first<obj_vemba_controller>().get(); }
  game::obj_btn_next* next() { return h.w.first<game::obj_btn_next>().get(); }
  game::obj_btn_prev* prev() { return h.w.first<game::obj_btn_prev>().get(); }
  game::obj_vemba_mini_right_side* picker() { return h.w.first<game::obj_vemba_mini_right_side>().get(); }
  engine::gfx::renderer& gfx() { return h.gfx; }

  // Until the canvas is in painting mode and the picker has a chosen item standing still.
  bool wait_painting(int max = 600) {
    return h.until(
        [&] {
          auto* c = canvas();
          auto* p = picker();
          return c && c->painting() && p && !p->is_show && !p->is_hide && c->tools().item.exists() &&
                 h.w.first<game::obj_scroll_width>();
        },
        max);
  }

  // The world point that shows canvas pixel (u, v) of the current part.
  void canvas_to_world(double u, double v, double& wx, double& wy) {
    auto* c = canvas();
    const double s = c->zoom();
    if (c->stored_turn() == 270) {
      wx = c->corner_x() - v * s;
      wy = c->corner_y() + u * s;
    } else {
      wx = c->corner_x() + u * s;
      wy = c->corner_y() + v * s;
    }
  }
  void touch_at_world(double wx, double wy) {
    canvas()->mt_mouse_x = wx;
    canvas()->mt_mouse_y = wy;
  }
  void down_canvas(double u, double v) {
    double wx, wy;
    canvas_to_world(u, v, wx, wy);
    touch_at_world(wx, wy);
    canvas()->on_press();
  }
  void move_canvas(double u, double v) {
    double wx, wy;
    canvas_to_world(u, v, wx, wy);
    touch_at_world(wx, wy);
  }
  void up() {
    canvas()->on_release_anywhere();
    if (auto* n = next()) n->on_release_anywhere();
  }
  // A canvas pixel inside the silhouette, nearest the centre.
  bool opaque_point(double& u, double& v) {
    auto* c = canvas();
    const engine::gfx::pixmap* px = h.gfx.target_pixels(c->picture_layer());
    if (!px) return false;
    double best = 1e18;
    for (int j = 0; j < px->h; ++j)
      for (int i = 0; i < px->w; ++i) {
        if (px->at(i, j).a < 250) continue;
        const double d = std::hypot(i - px->w / 2.0, j - px->h / 2.0);
        if (d < best) best = d, u = i + 0.5, v = j + 0.5;
      }
    return best < 1e18;
  }
  // Makes the picked item one with this tool, colour and stamp (the picker's own items, retuned for the test).
  void use_tool(const std::string& tool, int colour, game::sprite_ref stamp = {}) {
    picker()->active_type_brush = tool;
    auto* item = canvas()->tools().item.get();
    item->color_item = colour;
    if (!stamp.none()) item->my_type_brush = stamp;
    game::push_tool_state(h.w);
  }
  void set_width(double w) {
    h.w.first<game::obj_scroll_width>()->current_scroll = w;
    game::push_tool_state(h.w);
  }
  int painted_dots() {
    int n = 0;
    if (const auto* dots = canvas()->current_dots())
      for (const auto& d : *dots) n += d.painted;
    return n;
  }
  // Presses next (as the child would, through the button's press and click).
  bool tap_next() {
    auto* n = next();
    if (!n || n->locked) return false;
    n->on_press();
    return true;
  }
};

}  // namespace stage_test
