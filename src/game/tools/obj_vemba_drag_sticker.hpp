// The dragged sticker: a copy of the chosen sticker made under the finger, held while the finger is down,
// kept inside the drop area, and stamped into the canvas's paint where the finger lifts.
#pragma once

#include "game/globals.hpp"
#include "game/shell/touch_pool.hpp"

namespace game {

class obj_vemba_mini_right_side;

class obj_vemba_drag_sticker : public mtObj {
 public:
  sprite_ref spr_sticker;
  bool is_click = false;
  bool dropped = false;
  engine::handle<obj_vemba_mini_right_side> picker;

  void on_create() override;
  void on_press() override { is_click = true; }
  void on_step() override;
  void on_release_anywhere() override;
  void on_timer(int n) override;
  void on_draw() override;

 private:
  // Centres the sticker on the touch, kept whole inside the drop area.
  void follow_touch();
};

// The rectangle a sticker may be dropped in: the view without its top 85 units and its right 240 units.
struct drop_area {
  double x1, y1, x2, y2;
  bool contains(double x, double y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};
drop_area sticker_drop_area(const engine::world& w);

}  // namespace game
