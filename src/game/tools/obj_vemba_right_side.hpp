// The tool bar obj_vemba_right_side at the right edge of the colouring stage and its tool icons
// obj_vemba_paint_icon. A tap on an icon closes the open picker and opens the chosen tool's; at the end of
// the stage the bar waits for the picker to close, slides away and hands over to the dance buttons.
#pragma once

#include <string>
#include <vector>

#include "game/globals.hpp"
#include "game/shell/motion_curve.hpp"
#include "game/shell/touch_pool.hpp"

namespace game {

class obj_vemba_paint_icon;
class obj_vemba_eraser;

class obj_vemba_right_side : public engine::entity {
 public:
  bool is_end_level = false;
  AnimationCurve move_curve{1, 2};
  curve_motion motion;
  double scale_height = 1;
  sprite_ref spr_side_right;
  std::vector<engine::handle<obj_vemba_paint_icon>> icons;
  engine::handle<obj_vemba_eraser> eraser;
  // Stamps of the icons' open requests, so the latest tap is served first.
  long tap_counter = 0;

  void on_create() override;
  void on_destroy() override;
  void on_step() override;
};

class obj_vemba_paint_icon : public mtObj {
 public:
  using state_fn = void (obj_vemba_paint_icon::*)();

  std::string type_create_mini_rigth_side;
  double point_link = 14;
  bool is_need_delete_mini_side = false;
  bool is_need_new_mini_side = false;
  long need_new_stamp = 0;  // when the open request was made (bar's tap counter)
  bool need_snd = true;
  bool is_end = false;
  sprite_ref spr_select_icon;
  engine::handle<obj_vemba_right_side> bar;
  state_fn state = &obj_vemba_paint_icon::unselected;

  void on_create() override;
  void on_step() override;
  void on_draw() override;
  void on_press() override;

  void hide_mini_side_bar();
  bool all_brush_no_active() const;

  void selected();
  void unselected();
  void follow();
};

}  // namespace game
