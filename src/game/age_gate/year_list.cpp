/*
 * Scrolls a column of years under the finger, brings it to rest on a row and hands the chosen age
 * to the window. The pixel offset is the state behind it all: each step turns finger movement or
 * leftover speed into a new offset and derives the centre row from it, and drawing places the rows
 * around it. A release replaces the raw speed with one that ends on a row. OK is accepted only at
 * rest, while Cancel closes the list without touching the window.
 */
#include "game/age_gate/year_list.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gfx/renderer.hpp"
#include "game/age_gate/age_gate_draw.hpp"
#include "game/age_gate/age_gate_texts.hpp"
#include "game/age_gate/age_window.hpp"
#include "game/age_gate/year_list_motion.hpp"
#include "game/globals.hpp"
#include "game/locale/text_image.hpp"
#include "game/shell/image_cache.hpp"

namespace game {
namespace {

constexpr engine::gfx::rgba8 BLACK_INK{0, 0, 0, 255};
constexpr engine::gfx::rgba8 GREY_INK{128, 128, 128, 255};
constexpr engine::gfx::rgba8 BUTTON_INK{70, 179, 243, 255};
// The rows show through a window (x +- 90, y + 15 +- 90) whose last 20 pixels fade out.
constexpr double ROWS_HALF = 90, ROWS_DY = 15, ROWS_FADE = 20;
// The buttons stand below the rows; they take presses only this many frames after they appear, so the
// press that opened the list cannot land on one.
constexpr double BUTTON_DX = 85, BUTTON_DY = 155;
constexpr int BUTTON_ARM_FRAMES = 5;

}  // namespace

// --- the list ----------------------------------------------------------------------------------------------------

void obj_age_input_list::on_create() {
  mtObj::on_create();
  // This must equal AGE_ROW_SPACE: offsets are built with the field, while the motion functions
  // find rows with the constant.
  space = AGE_ROW_SPACE;
  wind_x_size = wind_y_size = 90;
  // This is the default form; open_year_list replaces it after creation when an age was chosen
  // before.
  age_list_set_start_year();
  set_sprite(*this, load_named_sprite(w(), "spr_age_grey_mask"));
  image_xscale = 900;
  image_yscale = 500;
  frame_ = load_named_sprite(w(), "spr_age_window");
  const age_gate_texts& t = age_gate_texts_for(G(*this).current_mod);
  text_year = _text_to_sprite(w().ctx(), t.list_title, 60, 5, 300);
  cancel_ = w().instance_create<obj_age_input_btn>(x - BUTTON_DX, y + BUTTON_DY);
  ok_ = w().instance_create<obj_age_input_btn>(x + BUTTON_DX, y + BUTTON_DY);
  for (auto* b : {cancel_.get(), ok_.get()}) {
    if (!b) continue;
    b->depth = -4;
    // The buttons hold a handle to the list, and on_press tests it before use.
    b->list = engine::handle<obj_age_input_list>(this);
  }
  if (cancel_) {
    cancel_->type = 0;
    cancel_->text = _text_to_sprite(w().ctx(), t.cancel, 30, 4, 300);
    text_sprite_align(w().ctx(), cancel_->text, 0, 1);
  }
  if (ok_) {
    ok_->type = 1;
    ok_->text = _text_to_sprite(w().ctx(), t.ok, 30, 5, 300);
    text_sprite_align(w().ctx(), ok_->text, 2, 1);
  }
}

// The buttons go with the list however it closes: by Cancel, by OK or with the window.
void obj_age_input_list::on_destroy() {
  if (cancel_) cancel_->instance_destroy();
  if (ok_) ok_->instance_destroy();
  release_age_text(w(), text_year);
  mtObj::on_destroy();
}

// Row 14 at the centre means offset 14 x 80 = 1120, within a range of 0 to 121 x 80 = 9680.
void obj_age_input_list::age_list_set_start_year() {
  first_choose = true;
  total_years = AGE_FIRST_TOTAL_YEARS;
  age = AGE_DASH_ROW;
  offset = AGE_DASH_ROW * space;
  min_offset = 0;
  max_offset = total_years * space;
  scr_spd = 0;
}

void obj_age_input_list::age_list_set_start_year(int chosen_age) {
  first_choose = false;
  total_years = AGE_TOTAL_YEARS;
  // Clamping keeps the offset inside 0 to 9600 even for an age outside the rows.
  age = std::clamp(chosen_age, 0, total_years);
  offset = age * space;
  min_offset = 0;
  max_offset = total_years * space;
  scr_spd = 0;
}

// The dash row takes up a place, so the rows after it are shifted back by one. If the current year
// is 2024, row 13 reads 2011, row 14 "----" and row 15 reads 2010; without the correction 2010
// would be skipped.
std::string obj_age_input_list::row_label(int row) const {
  const int year = current_year(w());
  if (!first_choose) return std::to_string(year - row);
  if (row == AGE_DASH_ROW) return "----";
  return std::to_string(row < AGE_DASH_ROW ? year - row : year - row + 1);
}

// Must mirror row_label, so that the current year minus this age is the year shown: row 13 gives
// 13 and row 15 gives 14. In the reopened form the row is the age.
int obj_age_input_list::chosen_age() const {
  if (!first_choose) return age;
  if (age == AGE_DASH_ROW) return -1;
  return age > AGE_DASH_ROW ? age - 1 : age;
}

void obj_age_input_list::on_press() {
  // The backdrop catches every press so nothing behind the list is touched; only the rows' area scrolls.
  if (md) return;
  // The rows' area reaches 100 pixels above and below the centre, ten more than its half-height field.
  if (std::abs(mt_mouse_x - x) > wind_x_size || std::abs(mt_mouse_y - y) > wind_y_size + 10) return;
  md = true;
  // Starting prev_y at the finger makes the next step's speed zero if the finger holds still, so a
  // press also halts a coasting list.
  prev_y = start_y = mt_mouse_y;
  start_x = mt_mouse_x;
  scroll = false;
}

void obj_age_input_list::on_release_anywhere() {
  // Releases arrive from anywhere on the screen; those whose press did not start on the rows are
  // ignored here.
  if (!md) return;
  md = false;
  const list_aim aim = scroll ? age_list_fling(offset, scr_spd) : age_list_tap(mt_mouse_y - y);
  age_list_calc_spd(aim.D, aim.T);
}

// Tapping 75 pixels below the centre at offset 1120 aims for D = 90, T = 10, which would miss row
// 15 by 10. The snap shifts the offset to 1128 and sets speed 18; coasting then adds 16 + 14 + ...
// + 2 = 72 and stops at 1200, exactly row 15.
void obj_age_input_list::age_list_calc_spd(double distance, double time) {
  const list_snap s = age_list_snap(offset, distance, time);
  offset = s.offset;
  scr_spd = s.scr_spd;
}

void obj_age_input_list::on_step() {
  if (md) {
    // Moving the finger up by 10 pixels gives speed 20; the coast below takes off 2 and moves the
    // list by 18. Upward movement raises the offset, towards earlier years.
    scr_spd = 2 * (prev_y - mt_mouse_y);
    // A finger pushing past an end moves nothing.
    if ((offset <= min_offset && scr_spd < 0) || (offset >= max_offset && scr_spd > 0)) scr_spd = 0;
    prev_y = mt_mouse_y;
    // Once set, this holds until the next press, so a drag that returns to its start is still
    // released as a fling.
    if (std::hypot(mt_mouse_x - start_x, mt_mouse_y - start_y) > AGE_DRAG_SLOP) scroll = true;
  }
  age_list_coast(offset, scr_spd, min_offset, max_offset);
  // Runs after the coast so the row matches the new offset: 1128 is 14.1 rows, hence row 14.
  age = age_list_row(offset);
}

void obj_age_input_list::cancel_year_list() { instance_destroy(); }

void obj_age_input_list::confirm_year() {
  // A held or moving list has no settled row yet, so the press is ignored and the list stays open,
  // as it does on the "----" row.
  if (md || scr_spd != 0) return;
  const int chosen = chosen_age();
  if (chosen < 0) return;
  if (auto win = w().first<obj_age_input_window>()) {
    win->age = chosen;
    // Clearing this flag makes the window show the year, and lets its confirm button finish the
    // gate.
    win->start = false;
  }
  instance_destroy();
}

void obj_age_input_list::on_draw() {
  draw_self();
  auto* r = w().ctx().gfx;
  if (!r) return;
  if (frame_.image >= 0 && r->image_exists(frame_.image))
    r->draw_image(engine::gfx::tex_ref::of_image(frame_.image), static_cast<float>(x), static_cast<float>(y));
  draw_age_text(w(), text_year, x, y - 180, engine::gfx::WHITE);

  if (const auto* font = age_font(w())) {
    // The cut-out works in the target's pixels: the rectangle goes through the view first.
    const engine::gfx::affine m = r->current_transform();
    const double left = x - ROWS_HALF, right = x + ROWS_HALF;
    const double top = y + ROWS_DY - ROWS_HALF, bottom = y + ROWS_DY + ROWS_HALF;
    // If the shader cannot be set, the rows are still drawn, only without the cut-out, and no
    // reset is made.
    const bool shaded = r->shader_set(SHD_RECT_CUT_OUT_SMOOTH);
    if (shaded) {
      r->shader_set_uniform("v_rect", {static_cast<float>(m.px(left, top)), static_cast<float>(m.py(left, top)),
                                       static_cast<float>(m.px(right, bottom)),
                                       static_cast<float>(m.py(right, bottom))});
      // The fade width is scaled like the rectangle: at a vertical scale of 2 the 20 pixels become
      // 40. The absolute value keeps it positive under a flipped view.
      r->shader_set_uniform("f_border", {static_cast<float>(ROWS_FADE * std::abs(m.d))});
    }
    // The offset may be up to 40 pixels off the centre row, so a row two places away can come
    // within 120 pixels of the centre. Rows beyond either end are skipped.
    for (int row = age - 2; row <= age + 2; ++row) {
      if (row < 0 || row > total_years) continue;
      const double ry = y + space * row - offset;
      font->draw(*r, static_cast<float>(x), static_cast<float>(ry), row_label(row), 1, 1,
                 row == age ? BLACK_INK : GREY_INK, 1, engine::gfx::halign::centre, engine::gfx::valign::middle);
    }
    if (shaded) r->shader_reset();
  }
  r->draw_line(static_cast<float>(x - 70), static_cast<float>(y - 41), static_cast<float>(x + 68),
               static_cast<float>(y - 41), 4, BLACK_INK);
  r->draw_line(static_cast<float>(x - 70), static_cast<float>(y + 40), static_cast<float>(x + 68),
               static_cast<float>(y + 40), 4, BLACK_INK);
}

// --- its buttons -------------------------------------------------------------------------------------------------

void obj_age_input_btn::on_create() {
  mtObj::on_create();
  set_sprite(*this, load_named_sprite(w(), "spr_age_ok_mask"));
  // Presses stay disabled until timer 0 fires.
  mt_enable = false;
  timer[0] = BUTTON_ARM_FRAMES;
}

void obj_age_input_btn::on_destroy() {
  release_age_text(w(), text);
  mtObj::on_destroy();
}

void obj_age_input_btn::on_timer(int n) {
  if (n == 0) mt_enable = true;
}

void obj_age_input_btn::on_press() {
  if (md) return;
  md = true;
  auto* l = list.get();
  if (!l) return;
  // Either call may destroy the list, and this button with it, so nothing follows them.
  if (type == 0)
    l->cancel_year_list();
  else
    l->confirm_year();
}

void obj_age_input_btn::on_draw() {
  // Cancel's label is drawn 45 pixels left of its button's centre and OK's 45 pixels right.
  draw_age_text(w(), text, x - 45 + 90 * type, y - 2, BUTTON_INK, image_alpha);
}

}  // namespace game
