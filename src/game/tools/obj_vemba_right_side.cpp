// The tool bar and its icons: layout by the bar's vertical scale, the tool choice, the hand-over from the old
// picker to the new one, and the bar's exit at the end of the stage.
#include "game/tools/obj_vemba_right_side.hpp"

#include <algorithm>

#include "game/shell/analytics.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/sound_calls.hpp"
#include "game/tools/obj_vemba_eraser.hpp"
#include "game/tools/obj_vemba_mini_right_side.hpp"
#include "game/tools/stage_ports.hpp"
#include "game/tools/tool_panel.hpp"
#include "game/tools/tool_tables.hpp"

namespace game {

// --- the bar -------------------------------------------------------------------------------------------------

void obj_vemba_right_side::on_create() {
  engine::world& wd = w();
  const std::string folder = stage_repaint_stage_folder(wd);
  spr_side_right = loadSprite(wd, folder + "right_side.png", "spr_side_right");
  set_sprite(*this, spr_side_right);
  const double bar_h = sprite_h(wd, spr_side_right);
  scale_height = bar_h > 0 ? G(wd).game_height / bar_h : 1;
  image_yscale = scale_height;

  // Icons grow with a tall screen only up to 1.2; beyond that they spread apart instead.
  const double icon_scale = std::clamp(scale_height, 1.0, 1.2);
  double iy = y - bar_h * scale_height / 2 + 50 * scale_height;
  // An icon grown past scale 1, and the eraser, would stand past the screen's right edge at their offsets from
  // the bar (14 and 37): each moves in just far enough to stand whole.
  const double view_right = G(wd).view_x + G(wd).game_width;
  const auto fitted = [&](double offset, double half_width) { return std::min(offset, view_right - half_width - x); };
  int i = 0;
  for (const auto& entry : tool_icons()) {
    const sprite_ref img = loadSprite(wd, folder + entry.image, "spr_paint_icon_" + std::to_string(i));
    const double link = fitted(14, sprite_w(wd, img) * icon_scale / 2);
    auto icon = wd.instance_create<obj_vemba_paint_icon>(x + link, iy);
    icon->point_link = link;
    icon->bar = engine::handle<obj_vemba_right_side>(this);
    icon->type_create_mini_rigth_side = entry.tool;
    set_sprite(*icon, img);
    icon->image_xscale = icon->image_yscale = icon_scale;
    icon->depth = depth - 10;
    icons.push_back(icon);
    iy += (10 + sprite_h(wd, img)) * scale_height;
    ++i;
  }
  auto er = wd.instance_create<obj_vemba_eraser>(x + 37, iy);
  er->x = er->xstart = x + fitted(37, sprite_w(wd, {er->image.sprite, -1}) * std::abs(er->image_xscale) / 2);
  er->depth = depth - 10;
  eraser = er;

  for (auto& icon : icons)
    if (icon && tool_kind_of(icon->type_create_mini_rigth_side) == tool_kind::felt_tip) {
      // The stage opens with the felt-tip picker, silently.
      icon->need_snd = false;
      icon->on_press();
    }
  start_move_by_curve_custom(*this, motion, move_curve, 10, {x + 250, y});
}

void obj_vemba_right_side::on_destroy() {
  for (auto& icon : icons)
    if (icon) icon->instance_destroy();
  icons.clear();
}

void obj_vemba_right_side::on_step() {
  engine::world& wd = w();
  // The controller sets the bar's depth after creating it: the icons and the eraser stay 10 in front.
  for (auto& icon : icons)
    if (icon) icon->depth = depth - 10;
  if (eraser && !eraser->is_animation_fall) eraser->depth = depth - 10;

  if (!is_end_level || wd.first<obj_vemba_mini_right_side>()) return;
  if (move_curve.curv_pos < 1) {
    move_by_curve(*this, move_curve, motion.st, motion.tr, {1, 1});
    return;
  }
  x = motion.tr[0];
  y = motion.tr[1];
  const game_globals& g = G(wd);
  stage_activate_button_dance(wd);
  stage_place_next_animal_button(wd, g.view_x + g.game_width - 100, g.view_y + g.game_height - 100, -100);
  instance_destroy();
}

// --- an icon ---------------------------------------------------------------------------------------------------

void obj_vemba_paint_icon::on_create() {
  mtObj::on_create();
  spr_select_icon = loadSprite(w(), stage_repaint_stage_folder(w()) + "right_side_icon/select_icon.png", "spr_select_icon");
}

bool obj_vemba_paint_icon::all_brush_no_active() const {
  for (const auto& it : w().all<obj_vemba_color_brush>())
    if (it->state != &obj_vemba_color_brush::follow) return false;
  return true;
}

void obj_vemba_paint_icon::hide_mini_side_bar() {
  is_need_delete_mini_side = true;
  for (auto& it : w().all<obj_vemba_color_brush>()) it->state = &obj_vemba_color_brush::move_return;
}

void obj_vemba_paint_icon::on_press() {
  engine::world& wd = w();
  if (stage_level_ended(wd) || is_end) return;
  // The open tool's icon stands out (selected) and an icon sliding back is not in line: both ignore taps,
  // but the program's own press (need_snd false) passes.
  if (state != &obj_vemba_paint_icon::follow && need_snd) return;
  if (bar && bar->is_end_level) return;
  auto picker = wd.first<obj_vemba_mini_right_side>();
  if (picker && picker->active_type_brush == type_create_mini_rigth_side) return;
  if (need_snd)
    play_click(wd);
  else
    need_snd = true;
  hide_mini_side_bar();
  send_event(wd, "gameconter", {type_create_mini_rigth_side});
}

void obj_vemba_paint_icon::on_step() {
  engine::world& wd = w();
  if (is_need_delete_mini_side && all_brush_no_active()) {
    if (auto picker = wd.first<obj_vemba_mini_right_side>()) picker->begin_hide();
    is_need_delete_mini_side = false;
    for (auto& icon : wd.all<obj_vemba_paint_icon>()) icon->state = &obj_vemba_paint_icon::unselected;
    if (!(bar && bar->is_end_level)) {
      is_need_new_mini_side = true;
      need_new_stamp = bar ? ++bar->tap_counter : 0;
    }
  }
  if (is_need_new_mini_side && !wd.first<obj_vemba_mini_right_side>() && bar) {
    // Two icons tapped during one closing both wait; the later tap is served and the earlier one dropped.
    bool latest = true;
    for (auto& icon : wd.all<obj_vemba_paint_icon>())
      if (icon.get() != this && icon->is_need_new_mini_side && icon->need_new_stamp > need_new_stamp) latest = false;
    if (latest) {
      auto picker = wd.instance_create<obj_vemba_mini_right_side>(bar->x + 20, bar->y);
      picker->depth = bar->depth + 5;
      picker->active_type_brush = picker->old_active_type_brush = type_create_mini_rigth_side;
      picker->begin_show();
      for (auto& icon : wd.all<obj_vemba_paint_icon>()) icon->is_need_new_mini_side = false;
      state = &obj_vemba_paint_icon::selected;
    }
  }
  (this->*state)();
}

void obj_vemba_paint_icon::selected() { x = std::max(xstart - 35, x - 5); }

void obj_vemba_paint_icon::unselected() {
  x = std::min(xstart, x + 5);
  if (x >= xstart) state = &obj_vemba_paint_icon::follow;
}

void obj_vemba_paint_icon::follow() {
  if (bar) x = bar->x + point_link;
}

void obj_vemba_paint_icon::on_draw() {
  if (state == &obj_vemba_paint_icon::selected) draw_sprite(w(), spr_select_icon, x + 15, y, 1, image_yscale);
  draw_sprite(w(), sprite_ref{image.sprite, -1}, x, y, image_xscale, image_yscale);
}

}  // namespace game
