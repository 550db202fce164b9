// The eraser button under the tool icons: a scene button that switches the eraser on (35 px out of the bar,
// tool "eraser") and off again (the item chosen before is chosen again), and falls off the bottom at the end.
#pragma once

#include "game/shell/buttons.hpp"
#include "game/shell/motion_curve.hpp"

namespace game {

class obj_vemba_color_brush;

class obj_vemba_eraser : public obj_btn_brivolo {
 public:
  using state_fn = void (obj_vemba_eraser::*)();

  engine::handle<obj_vemba_color_brush> last_use_element;
  state_fn state = &obj_vemba_eraser::move_return;
  AnimationCurve move_curve{1, 2};
  curve_motion motion;
  bool is_animation_fall = false;
  bool fall_started = false;

  void on_create() override;
  void on_step() override;
  void on_click() override;

  void move_active();
  void move_return();
};

}  // namespace game
