/*
 * Runs a button press as a short animation and calls the button's action at its end. on_press
 * stores the starting scale and turns off the other obj_btn buttons, on_step moves btn_pos towards
 * 1, and the last step restores the scale, turns the buttons on and calls on_click. btn_pos is 0
 * at rest, so it also tells whether an animation is running. The sound and music switches change
 * the shared settings, and obj_bg draws the background and answers the back key in the menu.
 */
#include "game/shell/buttons.hpp"

#include <cmath>

#include "engine/runtime/log.hpp"
#include "game/dialogs/open_dialog.hpp"
#include "game/globals.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/shell/sound_calls.hpp"
#include "game/shell/stores.hpp"
#include "game/shell/view.hpp"

namespace game {

void set_buttons_enabled(engine::world& w, bool on, const engine::entity* except) {
  for (auto b : w.all<obj_btn>())
    if (b.get() != except) b->mt_enable = on;
}

void button_base::on_press() {
  if (btn_frozen) return;
  if (btn_pos == 0) {
    if (!quiet_) play_click(w());
    btn_pos = btn_delta_pos;
    btn_start_scale = image_xscale;
    btn_end_scale = 0.95 * btn_start_scale;
    if (!quiet_) btn_frozen = true;
  }
  if (!quiet_) set_buttons_enabled(w(), false, this);
}

void button_base::on_step() {
  if (btn_pos == 0) return;
  btn_pos = std::min(1.0, btn_pos + btn_delta_pos);
  // p falls to 0 and rises again: with a starting scale of 1, btn_pos 0.2 gives p 0.6 and scale
  // 0.98, and 0.5 gives p 0 and scale 0.95.
  const double p = std::abs(2 * btn_pos - 1);
  image_xscale = image_yscale = btn_end_scale + (btn_start_scale - btn_end_scale) * p;
  // Ten additions of 0.1 fall a hair short of 1: the end is taken within rounding.
  if (btn_pos >= 1 - 1e-9) {
    // The state is put back before on_click runs, so buttons that the action switches off stay
    // off.
    btn_pos = 0;
    image_xscale = image_yscale = btn_start_scale;
    if (!quiet_) set_buttons_enabled(w(), true);
    btn_frozen = false;
    on_click();
  }
}

void button_base::on_destroy() {
  // A button destroyed in mid-press does not reach the last step, so the others are switched on
  // here.
  if (!quiet_) set_buttons_enabled(w(), true);
  mtObj::on_destroy();
}

void obj_btn::on_scene_start() {
  if (btn_auto_align) align_ui(*this, btn_align_type);
}

void obj_btn_brivolo::on_create() {
  button_base::on_create();
  btn_auto_align = false;
}

void obj_btn_text::on_create() {
  obj_btn::on_create();
  quiet_ = true;
}

void obj_btnBack::on_create() {
  obj_btn::on_create();
  depth = -1000;
  set_sprite(*this, load_named_sprite(w(), "spr_btn_back"));
}

void obj_btnBack::on_click() {
  game_globals& g = G(*this);
  if (w().room() == "rm_quennet") {
    g.room_after_inter = "rm_menu";
    room_goto_ext(w(), g.room_after_inter, 0, true);
  } else {
    room_goto_ext(w(), "rm_menu", 0, true);
  }
}

void obj_btn_close::on_create() {
  obj_btn::on_create();
  btn_auto_align = false;
  set_sprite(*this, load_named_sprite(w(), "spr_btn_close"));
}

void obj_btnSound::on_create() {
  obj_btn::on_create();
  set_sprite(*this, load_named_sprite(w(), "spr_btn_sound"));
  image_speed = 0;
  image_index = G(*this).sound ? 1 : 0;
}

void obj_btnSound::on_click() {
  game_globals& g = G(*this);
  g.sound = !g.sound;
  image_index = g.sound ? 1 : 0;
  set_setting(w());
  engine::log_info(g.sound ? "sound switch: on" : "sound switch: off");
}

void obj_btnMusic::on_create() {
  obj_btn::on_create();
  set_sprite(*this, load_named_sprite(w(), "spr_btn_music"));
  image_speed = 0;
  image_index = G(*this).music ? 1 : 0;
}

void obj_btnMusic::on_click() {
  game_globals& g = G(*this);
  g.music = !g.music;
  image_index = g.music ? 1 : 0;
  set_setting(w());
  engine::log_info(g.music ? "music switch: on" : "music switch: off");
  menu_music(w(), g.music);
}

void obj_bg::on_create() {
  depth = 2;
  persistent = true;
  x = 512;
  y = 287.5;
}

void obj_bg::on_scene_start() {
  const std::string& room = w().room();
  if (room == "rm_parental") background = loadSprite(w(), "background/bg_parental.png", "bg_parental");
  if (room == "rm_langSel") background = loadSprite(w(), "background/bg_parental.png", "spr_bg1");
}

void obj_bg::on_draw() {
  if (w().room() == "rm_menu" || !sprite_exists(w(), background)) return;
  engine::visual saved = image;
  set_sprite(*this, background);
  // The background covers the whole view, whatever its own size.
  const game_globals& g = G(*this);
  const int bw = sprite_width(w(), background), bh = sprite_height(w(), background);
  if (bw > 0 && bh > 0) {
    // The larger ratio fills both sides: a 600 x 600 picture in a 1200 x 600 view has ratios 2 and
    // 1, is drawn at 1200 x 1200 and overflows in height.
    image_xscale = std::max(g.game_width / bw, g.game_height / bh);
    image_yscale = image_xscale;
  }
  draw_self();
  image = saved;
}

void obj_bg::on_back_key() {
  // A frozen button is in its press animation and its action is still to come, so the back key is
  // ignored until then.
  for (auto b : w().all<obj_btn>())
    if (b->btn_frozen) return;
  if (!dialog_exists(w()) && w().room() == "rm_menu") open_dialog(w(), "exit");
}

}  // namespace game
