// The age-gate scene rm_age_input: the window that asks a grown-up for a birth year, its confirm button and
// the privacy link. The window holds the chosen age; the confirm button hands it on and returns to the menu.
// Not here: the year list (year_list.hpp), the consent messages that ask for the gate (age_gate_entities.hpp).
#pragma once

#include <string>

#include "engine/runtime/entity.hpp"
#include "engine/runtime/world.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/touch_pool.hpp"

namespace game {

class obj_age_input_confirm;
class obj_age_input_link;

class obj_age_input_window : public mtObj {
 public:
  bool start = true;  // no year chosen yet
  int age = 0;        // the chosen age in years
  bool press = false;
  double blink_c = 0;
  double wind_x_size = 150, wind_y_size = 100;  // half-size of the year box that opens the list
  int text_str = -1;  // the explanatory text image

  void on_create() override;
  void on_destroy() override;
  void on_press() override;
  void on_release_anywhere() override { press = false; }
  void on_step() override { blink_c += 0.2; }
  void on_draw() override;

 private:
  sprite_ref marker_;  // spr_age_select
  engine::handle<obj_age_input_confirm> confirm_;
  engine::handle<obj_age_input_link> link_;
};

class obj_age_input_confirm : public obj_btn {
 public:
  int text = -1;  // label image

  void on_create() override;
  void on_destroy() override;
  void on_click() override;
  void on_draw() override;
};

class obj_age_input_link : public mtObj {
 public:
  std::string text;
  std::string link;                  // the privacy-policy address of this system
  uint32_t color = 0x6EC7FF;         // (110, 199, 255)
  bool md = false;

  void on_create() override;
  void on_destroy() override;
  void on_press() override;
  void on_release_anywhere() override { md = false; }
  void on_draw() override;
  // Keeps the text and renders the link's image from it.
  void link_init(const std::string& label);
};

// Opens the year list at the window, unless one is open: the first-opened form, or at the chosen age.
void open_year_list(engine::world& w, const obj_age_input_window& window);

// The creation step of rm_age_input after setup_view: the window at (512, 287), depth -1.
void create_age_input(engine::world& w);

}  // namespace game
