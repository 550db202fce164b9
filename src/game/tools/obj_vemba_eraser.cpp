// The eraser button: on and off, its 35 px stand-out, and its fall at the end of the stage.
#include "game/tools/obj_vemba_eraser.hpp"

#include <algorithm>

#include "game/shell/image_cache.hpp"
#include "game/tools/obj_vemba_mini_right_side.hpp"
#include "game/tools/stage_ports.hpp"
#include "game/tools/tool_tables.hpp"

namespace game {

void obj_vemba_eraser::on_create() {
  obj_btn_brivolo::on_create();
  set_sprite(*this, loadSprite(w(), stage_repaint_stage_folder(w()) + "eraser.png", "spr_btn_eraser_off"));
}

void obj_vemba_eraser::on_click() {
  engine::world& wd = w();
  auto picker = wd.first<obj_vemba_mini_right_side>();
  if (picker && tool_kind_of(picker->active_type_brush) == tool_kind::eraser) {
    // Off: the item chosen before chooses itself again, which also puts the strip's tool back.
    if (auto item = last_use_element) {
      item->need_snd = true;
      item->on_press();
    }
    state = &obj_vemba_eraser::move_return;
    return;
  }
  if (picker) {
    picker->active_type_brush = "eraser";
    for (auto& it : picker->items)
      if (it && it->chosen()) {
        it->state = &obj_vemba_color_brush::move_return;
        last_use_element = it;
      }
    push_tool_state(wd);
  }
  state = &obj_vemba_eraser::move_active;
}

void obj_vemba_eraser::move_active() { x = std::max(xstart - 35, x - 5); }

void obj_vemba_eraser::move_return() { x = std::min(xstart, x + 5); }

void obj_vemba_eraser::on_step() {
  obj_btn_brivolo::on_step();
  if (!exists()) return;
  (this->*state)();
  if (!is_animation_fall) return;
  if (!fall_started) {
    fall_started = true;
    start_move_by_curve_custom(*this, motion, move_curve, 2, {xstart, G(*this).view_y + G(*this).game_height + 100});
    motion.st = {xstart, ystart};
  }
  if (move_curve.curv_pos < 1) {
    move_by_curve(*this, move_curve, motion.st, motion.tr, {3, 3});
  } else {
    x = motion.tr[0];
    y = motion.tr[1];
  }
}

}  // namespace game
