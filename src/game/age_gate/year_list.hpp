// The year list of the age gate: a scrolling column of birth years over a grey backdrop, moved by dragging
// and tapping and always coming to rest on a row, with its Cancel and OK buttons.
// Owns: the rows (and the "----" row of a first opening), the gestures, the snap (arithmetic in
// year_list_motion.hpp), drawing the rows through the soft cut-out. Not here: the window that opens it and
// takes the chosen age (age_window.hpp).
#pragma once

#include <string>

#include "engine/runtime/entity.hpp"
#include "game/globals.hpp"
#include "game/shell/touch_pool.hpp"

namespace game {

class obj_age_input_btn;

// Rows of a list opened for the first time: 0..121 with "----" at row 14; opened again: 0..120.
inline constexpr int AGE_FIRST_TOTAL_YEARS = 121;
inline constexpr int AGE_TOTAL_YEARS = 120;
inline constexpr int AGE_DASH_ROW = 14;

class obj_age_input_list : public mtObj {
 public:
  double space = 80;
  bool first_choose = true;
  int total_years = AGE_FIRST_TOTAL_YEARS;
  int age = AGE_DASH_ROW;  // the row at the centre
  double offset = 0;
  double min_offset = 0, max_offset = 0;
  double scr_spd = 0;
  bool md = false;
  bool scroll = false;
  double prev_y = 0, start_x = 0, start_y = 0;
  double wind_x_size = 90, wind_y_size = 90;
  int text_year = -1;  // the title image

  void on_create() override;
  void on_destroy() override;
  void on_press() override;
  void on_release_anywhere() override;
  void on_step() override;
  void on_draw() override;

  // First opening: "----" at the centre, 122 rows.
  void age_list_set_start_year();
  // Opened again at a chosen age: 121 rows of years, that age at the centre.
  void age_list_set_start_year(int chosen_age);
  // Snaps a release of D pixels at a speed of 2T so the list stops exactly on a row.
  void age_list_calc_spd(double distance, double time);
  void cancel_year_list();  // hook 0 of the buttons
  void confirm_year();      // hook 1

  // What row r shows: a year as text, or "----".
  std::string row_label(int row) const;
  // The age a confirmation of the centre row gives, or -1 on the "----" row.
  int chosen_age() const;

 private:
  engine::handle<obj_age_input_btn> cancel_, ok_;
  sprite_ref frame_;  // spr_age_window
};

// Cancel (type 0) and OK (type 1). Their image is only the touch area; they draw their label alone.
class obj_age_input_btn : public mtObj {
 public:
  int type = 0;
  int text = -1;  // label image
  bool md = false;
  engine::handle<obj_age_input_list> list;

  void on_create() override;
  void on_destroy() override;
  void on_timer(int n) override;
  void on_press() override;
  void on_release_anywhere() override { md = false; }
  void on_draw() override;
};

}  // namespace game
