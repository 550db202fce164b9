// Buttons: the press animation every button shares (click, squash to 95 % and back over 9 frames while the
// other buttons are off, then on_click), the base button obj_btn, the scene button family obj_btn_brivolo, and
// the common buttons (back, close, sound, music, the quiet text button) with the run-long background entity.
#pragma once

#include "engine/runtime/entity.hpp"
#include "game/globals.hpp"
#include "game/shell/hooks.hpp"
#include "game/shell/touch_pool.hpp"

namespace game {

// What obj_btn and obj_btn_brivolo share; never used on its own.
class button_base : public mtObj {
 public:
  double btn_pos = 0;
  bool btn_frozen = false;
  double btn_start_scale = 0;
  double btn_end_scale = 0;
  double btn_delta_pos = 0.1;
  bool btn_auto_align = true;
  int btn_align_type = 0;

  void on_press() override;
  void on_step() override;
  void on_destroy() override;
  // The button's action, run at the end of the press animation.
  virtual void on_click() {}

 protected:
  // Quiet buttons skip the click, the freezing and the switching of other buttons.
  bool quiet_ = false;
};

class obj_btn : public button_base {
 public:
  void on_scene_start() override;
};

// Buttons of the colouring stage and the menu's pop-up: placed by code, never aligned. A family of their own:
// their press switches off the obj_btn buttons, not each other.
class obj_btn_brivolo : public button_base {
 public:
  double point_link_y = -1;
  void on_create() override;
};

class obj_btn_text : public obj_btn {
 public:
  void on_create() override;
};

class obj_btnBack : public obj_btn, public back_key_taker {
 public:
  void on_create() override;
  void on_back_key() override { on_click(); }
  void on_click() override;
};

class obj_btn_close : public obj_btn {
 public:
  engine::handle<engine::entity> obj;
  int ev = 0;
  void on_create() override;
  void on_click() override { run_hook(obj, ev); }
};

class obj_btnSound : public obj_btn {
 public:
  void on_create() override;
  void on_click() override;
};

class obj_btnMusic : public obj_btn {
 public:
  void on_create() override;
  void on_click() override;
};

// Switches mt_enable on every obj_btn (and derived) button but `except`.
void set_buttons_enabled(engine::world& w, bool on, const engine::entity* except = nullptr);

class obj_bg : public engine::entity, public back_key_taker {
 public:
  void on_create() override;
  void on_scene_start() override;
  void on_draw() override;
  void on_back_key() override;
  sprite_ref background;
};

}  // namespace game
