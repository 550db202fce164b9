// The picker: the strip obj_vemba_mini_right_side that slides out left of the tool bar with the items of one
// tool, and its items obj_vemba_color_brush (colour pencils, felt-tip pens, paint buttons, pattern swatches,
// stickers). The picker owns the current tool name and the chosen item (active_element); every change of them
// is pushed into the canvas (push_tool_state).
// Not here: the strip tables (tool_tables.cpp), the dragged sticker (obj_vemba_drag_sticker.cpp).
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/entity.hpp"
#include "game/globals.hpp"
#include "game/shell/motion_curve.hpp"
#include "game/shell/touch_pool.hpp"
#include "game/tools/tool_tables.hpp"

namespace game {

class obj_vemba_color_brush;
class obj_vemba_drag_sticker;

class obj_vemba_mini_right_side : public engine::entity {
 public:
  std::string active_type_brush;
  std::string old_active_type_brush;
  sprite_ref active_sprite_pattern;
  int rainbow_color = RAINBOW_COLOR;
  bool is_show = false, is_hide = false;
  AnimationCurve move_curve{1, 5};
  curve_motion motion;
  double goal_x = 0;
  double scale_height = 1;
  sprite_ref spr_strip;
  bool strip_drawn = true;
  std::vector<engine::handle<obj_vemba_color_brush>> items;
  // The item chosen last: it stays the brush while the eraser is on.
  engine::handle<obj_vemba_color_brush> active_element;
  engine::handle<obj_vemba_drag_sticker> drag_sticker;

  void on_create() override;
  void on_destroy() override;
  void on_step() override;
  void on_draw() override;

  void generate_coloring_brushes(const std::string& tool);
  void begin_show();
  void begin_hide();
  void set_start_position_of_brush();
  void try_select_rnd_paint_item();
  // The strip's left edge in world units (stickers start only left of it).
  double left_edge() const;
};

class obj_vemba_color_brush : public mtObj {
 public:
  using state_fn = void (obj_vemba_color_brush::*)();

  int color_item = NO_COLOR;
  sprite_ref my_type_brush;
  sprite_ref spr_item;  // the item's own image (also its touch area)
  sprite_ref spr_overlay, spr_active_border;
  int order_create = 0;
  double x_binding_bar_offset = 0;
  double click_x = 0;
  double start_scale = 1;
  double down_limit_xsc = 0.75, up_limit_xsc = 1;
  bool is_grow = false;
  bool need_snd = true;
  bool rainbow_item = false;
  engine::handle<obj_vemba_mini_right_side> picker;
  state_fn state = &obj_vemba_color_brush::follow;

  void on_create() override;
  void on_step() override;
  void on_draw() override;
  void on_press() override;
  void on_press_anywhere() override;

  void follow();
  void move_active();
  void move_return();
  void animation_zoom();
  void create_drag_sticker();
  bool chosen() const { return state == &obj_vemba_color_brush::move_active; }
};

}  // namespace game
