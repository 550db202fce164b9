// The width slider obj_scroll_width (its knob sets current_scroll, the stroke scale of pencil, felt-tip and
// eraser) and the width indicator ob_indicate_width beside it. Grey and inert while the tool takes no width.
// At the end of the stage the slider flies off the top and carries the part buttons with it.
#pragma once

#include <vector>

#include "game/globals.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/motion_curve.hpp"
#include "game/shell/touch_pool.hpp"

namespace game {

class ob_indicate_width;

class obj_scroll_width : public mtObj {
 public:
  sprite_ref spr_scroll_width, spr_base_width_bar, spr_fill_width_bar;
  double limit_left_x = 0, limit_right_x = 0, length_of_scroll = 1;
  double current_scroll = 0;
  bool is_can_use = false;
  bool is_press = false;
  AnimationCurve width_curve{1};  // channel 2: knob position 0..1 -> stroke scale
  AnimationCurve move_curve{1, 2};
  curve_motion motion;
  bool is_animation_fall = false;
  bool fall_started = false;
  engine::handle<ob_indicate_width> indicator;
  // The scene buttons standing when the slider was made, but the eraser: they ride along when it flies off.
  std::vector<engine::handle<obj_btn_brivolo>> carried;

  void on_create() override;
  void on_destroy() override;
  void on_step() override;
  void on_draw() override;
  void on_press() override;
  void on_press_anywhere() override { is_press = false; }
  void on_release_anywhere() override { is_press = false; }

  double knob_w() const;

 private:
  bool pushed_ = false;  // the width has reached the canvas once
};

class ob_indicate_width : public engine::entity {
 public:
  sprite_ref spr_border_indicate_width, spr_indicate_width;
  double point_link_y = -4;
  engine::handle<obj_scroll_width> slider;

  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

}  // namespace game
