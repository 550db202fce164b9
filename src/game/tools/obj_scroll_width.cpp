// The width slider and its indicator: the knob's travel, the width curve, the fill up to the knob, the grey
// look while the tool takes no width, and the fly-off at the end that carries the part buttons.
#include "game/tools/obj_scroll_width.hpp"

#include <algorithm>

#include "engine/gfx/renderer.hpp"
#include "game/shell/image_cache.hpp"
#include "game/tools/obj_vemba_eraser.hpp"
#include "game/tools/obj_vemba_mini_right_side.hpp"
#include "game/tools/stage_ports.hpp"
#include "game/tools/tool_panel.hpp"
#include "game/tools/tool_tables.hpp"

namespace game {

namespace {
// The picture to show for s: its grey copy while the slider takes no width (made once, not a shader per frame).
sprite_ref shown(engine::world& w, sprite_ref s, bool grey) { return grey ? grey_sprite(w, s) : s; }
}  // namespace

double obj_scroll_width::knob_w() const { return sprite_w(w(), spr_scroll_width); }

void obj_scroll_width::on_create() {
  mtObj::on_create();
  mt_global = true;
  engine::world& wd = w();
  game_globals& g = G(wd);
  const std::string folder = stage_repaint_stage_folder(wd);
  spr_scroll_width = loadSprite(wd, folder + "bar_button_width.png", "spr_scroll_width");
  spr_base_width_bar = loadSprite(wd, folder + "base_width_bar.png", "spr_base_width_bar");
  spr_fill_width_bar = loadSprite(wd, folder + "fill_width_bar.png", "spr_fill_width_bar");
  set_sprite(*this, spr_scroll_width);
  const double bar_w = sprite_w(wd, spr_base_width_bar);
  limit_left_x = xstart - 1;
  limit_right_x = xstart + bar_w - knob_w();
  length_of_scroll = limit_right_x - limit_left_x;
  if (g.scroll_width < 0) g.scroll_width = limit_left_x + length_of_scroll / 2;
  // The width chosen in an earlier stage, kept on the travel should the view have changed since.
  x = std::clamp(g.scroll_width, std::min(limit_left_x, limit_right_x), std::max(limit_left_x, limit_right_x));

  auto ind = wd.instance_create<ob_indicate_width>(xstart + 327, ystart - 4);
  ind->depth = depth;
  ind->point_link_y = -4;
  ind->slider = engine::handle<obj_scroll_width>(this);
  indicator = ind;

  for (auto& b : wd.all<obj_btn_brivolo>()) {
    b->point_link_y = b->ystart - y;
    if (!dynamic_cast<obj_vemba_eraser*>(b.get())) carried.push_back(b);
  }
  start_move_by_curve_custom(*this, motion, move_curve, 5, {x, G(wd).view_y - 100});
}

void obj_scroll_width::on_destroy() {
  mtObj::on_destroy();
  push_tool_state(w());
}

void obj_scroll_width::on_press() {
  if (is_can_use) is_press = true;
}

void obj_scroll_width::on_step() {
  engine::world& wd = w();
  if (auto picker = wd.first<obj_vemba_mini_right_side>()) {
    const std::string& t = picker->active_type_brush;
    const tool_kind k = tool_kind_of(t);
    is_can_use = k == tool_kind::pencil || k == tool_kind::felt_tip || k == tool_kind::eraser;
    if (!is_can_use) is_press = false;
  }
  if (is_press) {
    x = std::clamp(mt_mouse_x, std::min(limit_left_x, limit_right_x), std::max(limit_left_x, limit_right_x));
    G(wd).scroll_width = x;
  }
  const double pos = length_of_scroll != 0 ? (x - limit_left_x) / length_of_scroll : 0;
  const double before = current_scroll;
  current_scroll = width_curve.evaluate(2, pos);
  // A new width reaches the canvas in the step it is set, before this frame's stroke.
  if (current_scroll != before || !pushed_) {
    pushed_ = true;
    push_tool_state(wd);
  }
  if (indicator) indicator->depth = depth;

  if (!is_animation_fall) return;
  if (!fall_started) {
    // Off from where the knob stands now, so the knob does not jump back to where the stage began.
    fall_started = true;
    motion.st[0] = motion.tr[0] = x;
  }
  if (move_curve.curv_pos < 1) {
    move_by_curve(*this, move_curve, motion.st, motion.tr, {3, 3});
  } else {
    // The curve is done: rest exactly at its end.
    x = motion.tr[0];
    y = motion.tr[1];
  }
  for (auto& b : carried)
    if (b) b->y = y + b->point_link_y;
}

void obj_scroll_width::on_draw() {
  engine::world& wd = w();
  const bool grey = !is_can_use;
  const double bar_w = sprite_w(wd, spr_base_width_bar);
  const double kw = knob_w();
  const double bar_x = xstart - kw / 2 + bar_w / 2;
  draw_sprite(wd, shown(wd, spr_base_width_bar, grey), bar_x, y);
  // The fill reaches the knob's centre.
  const int fill_w = static_cast<int>(std::max(0.0, x - xstart + kw / 2));
  auto* gfx = wd.ctx().gfx;
  if (gfx && !spr_fill_width_bar.none() && fill_w > 0) {
    const double fh = sprite_h(wd, spr_fill_width_bar);
    gfx->draw_image_part(engine::gfx::tex_ref::of_image(shown(wd, spr_fill_width_bar, grey).image), 0, 0, fill_w,
                         static_cast<int>(fh), static_cast<float>(bar_x - bar_w / 2), static_cast<float>(y - fh / 2));
  }
  draw_sprite(wd, shown(wd, spr_scroll_width, grey), x, y, image_xscale, image_yscale);
}

// --- the indicator -----------------------------------------------------------------------------------------------

void ob_indicate_width::on_create() {
  const std::string folder = stage_repaint_stage_folder(w());
  spr_border_indicate_width = loadSprite(w(), folder + "border_indicate_width.png", "spr_border_indicate_width");
  spr_indicate_width = loadSprite(w(), folder + "indicate_width.png", "spr_indicate_width");
}

void ob_indicate_width::on_step() {
  if (!slider) return;
  image_xscale = image_yscale = slider->current_scroll;
  y = slider->y + point_link_y;
}

void ob_indicate_width::on_draw() {
  const bool grey = slider && !slider->is_can_use;
  draw_sprite(w(), shown(w(), spr_border_indicate_width, grey), x + 0.5, y + 0.5);
  draw_sprite(w(), shown(w(), spr_indicate_width, grey), x, y, image_xscale, image_yscale);
}

}  // namespace game
