/*
 * Runs the age question from the pause at its start to the move to the menu. The window creates
 * its button and link and keeps two values the year list writes back: the chosen age and whether a
 * choice is still due. Pressing the year box opens the list, and so does the confirm button while
 * no year is chosen. Once one is, the button reports the age, resumes the sound, changes the room
 * and destroys the window, which takes the other entities with it.
 */
#include "game/age_gate/age_window.hpp"

#include <cmath>

#include "engine/audio/mixer.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/services/host.hpp"
#include "game/age_gate/age_gate_draw.hpp"
#include "game/age_gate/age_gate_entities.hpp"
#include "game/age_gate/age_gate_texts.hpp"
#include "game/age_gate/year_list.hpp"
#include "game/build_settings.hpp"
#include "game/globals.hpp"
#include "game/locale/text_image.hpp"
#include "game/shell/analytics.hpp"
#include "game/shell/image_cache.hpp"

namespace game {
namespace {

constexpr engine::gfx::rgba8 BLACK_INK{0, 0, 0, 255};
constexpr double WINDOW_X = 512, WINDOW_Y = 287;
// Grown-ups are 14 and over: the "----" row sits between 13 and 14.
constexpr int ADULT_AGE = 14;

void line(engine::gfx::renderer& r, double x1, double y1, double x2, double y2, double width) {
  r.draw_line(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
              static_cast<float>(width), BLACK_INK);
}

}  // namespace

// The shaders are registered before the window exists, and so before a list can be opened from it.
// The depths step down from here: window -1, confirm button -2, year list -3, the list's buttons
// -4, which puts the list in front of the window.
void create_age_input(engine::world& w) {
  register_age_gate_shaders(w);
  if (auto win = w.instance_create<obj_age_input_window>(WINDOW_X, WINDOW_Y)) win->depth = -1;
}

// The count check keeps one list at a time, since both the year box and the confirm button lead
// here.
void open_year_list(engine::world& w, const obj_age_input_window& window) {
  if (w.count<obj_age_input_list>() > 0) return;
  auto list = w.instance_create<obj_age_input_list>(window.x, window.y);
  if (!list) return;
  list->depth = -3;
  // The list's own creation leaves it in the first-opening form, so only a reopening needs this
  // call. An age of 30 then starts it at offset 30 x 80 = 2400.
  if (!window.start) list->age_list_set_start_year(window.age);
}

// --- the window --------------------------------------------------------------------------------------------------

void obj_age_input_window::on_create() {
  // The pause is undone by the confirm button's click handler; another way out of the gate would
  // have to resume the sound itself.
  mtObj::on_create();
  // The gate stands still and silent until the grown-up has answered.
  if (auto* a = w().ctx().audio) a->pause_all();
  send_event(w(), "ads_counter", {"age_gate", "age_request"});

  start = true;
  age = 0;
  press = false;
  blink_c = 0;
  wind_x_size = 150;
  wind_y_size = 100;
  set_sprite(*this, load_named_sprite(w(), "spr_age_white_mask"));
  image_xscale = 900;
  image_yscale = 500;
  marker_ = load_named_sprite(w(), "spr_age_select");

  const age_gate_texts& t = age_gate_texts_for(G(*this).current_mod);
  // The window owns this rendered image and releases it in on_destroy; the button and the link do
  // the same with theirs.
  text_str = _text_to_sprite(w().ctx(), t.explanation, 30, 6, 800);
  confirm_ = w().instance_create<obj_age_input_confirm>(x, y + 140);
  if (confirm_) {
    confirm_->depth = -2;
    confirm_->text = _text_to_sprite(w().ctx(), t.confirm, 30, 6, 300);
  }
  // The link starts at (0, 0) because its place depends on its width, known only once link_init
  // has rendered the label. A label 200 pixels wide puts x at view_x + 20 + 100.
  link_ = w().instance_create<obj_age_input_link>(0, 0);
  if (link_) {
    link_->link_init(std::string(t.privacy_link));
    const game_globals& g = G(*this);
    const sprite_ref img{link_->image.sprite, -1};
    link_->x = g.view_x + 20 + sprite_width(w(), img) / 2.0;
    link_->y = g.view_y + 20;
  }
}

// An open list is closed too, as its choice would have no window to go to. The handles are tested
// because creation may have given nothing.
void obj_age_input_window::on_destroy() {
  for (auto l : w().all<obj_age_input_list>()) l->instance_destroy();
  if (confirm_) confirm_->instance_destroy();
  if (link_) link_->instance_destroy();
  release_age_text(w(), text_str);
  mtObj::on_destroy();
}

void obj_age_input_window::on_press() {
  if (press) return;
  // The sizes are half-extents: with the window at (512, 287) the box spans 362 to 662 across and
  // 187 to 387 down. A press outside leaves the latch unset.
  if (std::abs(mt_mouse_x - x) > wind_x_size || std::abs(mt_mouse_y - y) > wind_y_size) return;
  press = true;
  open_year_list(w(), *this);
}

void obj_age_input_window::on_draw() {
  draw_self();
  auto* r = w().ctx().gfx;
  if (!r) return;
  line(*r, x - 80, y - 51, x + 78, y - 51, 5);
  line(*r, x - 80, y + 50, x + 78, y + 50, 5);
  if (marker_.image >= 0 && r->image_exists(marker_.image)) {
    engine::gfx::draw_params p;
    // Until a year is chosen the marker pulses between alpha 0 and 1. The phase grows by 0.2 a
    // step, so one pulse takes about 31 steps; afterwards it stays opaque.
    p.alpha = static_cast<float>(start ? 0.5 + 0.5 * std::sin(blink_c) : 1.0);
    r->draw_image(engine::gfx::tex_ref::of_image(marker_.image), static_cast<float>(x), static_cast<float>(y), p);
  }
  draw_age_text(w(), text_str, x, y - 180, BLACK_INK);
  if (const auto* font = age_font(w()))
    font->draw(*r, static_cast<float>(x), static_cast<float>(y),
               start ? std::string("----") : std::to_string(current_year(w()) - age), 1, 1, BLACK_INK, 1,
               engine::gfx::halign::centre, engine::gfx::valign::middle);
}

// --- the confirm button ------------------------------------------------------------------------------------------

void obj_age_input_confirm::on_create() {
  obj_btn::on_create();
  // Placed by the window, not by the scene: it keeps its place at the scene's start.
  btn_auto_align = false;
  set_sprite(*this, load_named_sprite(w(), "spr_age_button"));
}

void obj_age_input_confirm::on_destroy() {
  release_age_text(w(), text);
  obj_btn::on_destroy();
}

// One button serves two stages: without a chosen year it only opens the list, and with one it
// finishes the gate.
void obj_age_input_confirm::on_click() {
  auto win = w().first<obj_age_input_window>();
  if (!win) return;
  if (win->start) {
    open_year_list(w(), *win);
    return;
  }
  const int age = win->age;
  if (auto* s = w().ctx().services) s->IronSource_setAge(age);
  send_event(w(), "ads_counter", {"age_gate", "age_input", std::to_string(age)});
  // The limit only sets the reported flag: 13 gives "false" and 14 gives "true", and both go on to
  // the menu.
  send_event(w(), "ads_counter", {"age_gate", "adult", age >= ADULT_AGE ? "true" : "false"});
  if (auto* a = w().ctx().audio) a->resume_all();
  auto ctr = w().first<obj_age_input_controller>();
  w().room_goto(ctr ? ctr->NameRoomMenu : std::string("rm_menu"));
  // This stays last because the window's teardown also destroys this button.
  win->instance_destroy();
}

void obj_age_input_confirm::on_draw() {
  draw_self();
  // The label follows the press animation's squash.
  draw_age_text(w(), text, x, y, engine::gfx::WHITE, image_alpha, image_xscale);
}

// --- the privacy link --------------------------------------------------------------------------------------------

void obj_age_input_link::on_create() {
  mtObj::on_create();
  namespace bs = build_settings;
  link = std::string(G(*this).os_type == "ios" ? bs::PRIVACY_POLICY_URL_IOS : bs::PRIVACY_POLICY_URL);
  // Packs 110, 199 and 255 from the high byte to the low, giving the header's 0x6EC7FF.
  color = (110u << 16) | (199u << 8) | 255u;
  image_blend = color;
  md = false;
}

// The previous image is released before the new one is rendered, so the label can be set again
// without leaving an image behind.
void obj_age_input_link::link_init(const std::string& label) {
  text = label;
  int img = image.sprite;
  release_age_text(w(), img);
  image.clear();
  image.sprite = _text_to_sprite(w().ctx(), text, 20, 22, 300);
}

void obj_age_input_link::on_destroy() {
  int img = image.sprite;
  release_age_text(w(), img);
  // The image is cleared before the base class's teardown, so that no longer sees the released
  // picture.
  image.clear();
  mtObj::on_destroy();
}

void obj_age_input_link::on_press() {
  // The latch allows one opening per press and is lifted on release.
  if (md) return;
  md = true;
  send_event(w(), "ads_counter", {"age_gate", "policy_link"});
  if (auto* s = w().ctx().services) s->open_url(link);
}

void obj_age_input_link::on_draw() { draw_self(); }

}  // namespace game
