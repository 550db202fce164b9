#include "game/menu/menu_scene.hpp"

#include "game/menu/obj_quennet_menu_ctr.hpp"
#include "game/parental/captcha.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/shell/stores.hpp"

namespace game {

void obj_btnParental::on_create() {
  obj_btn::on_create();
  depth = -20;
  set_sprite(*this, load_named_sprite(w(), "spr_btn_parental"));
}

void obj_btnParental::on_press() {
  obj_btn::on_press();
  set_metrica_flag(w(), "first_action_menu");
}

void obj_btnParental::on_click() { captcha(w(), *this, ON_GATE_PASSED); }

void obj_btnParental::on_gate_passed() { room_goto_ext(w(), "rm_parental", 0, true); }

void obj_btnParental::run_hook(int n) {
  if (n == ON_GATE_PASSED) on_gate_passed();
}

void create_menu(engine::world& w) {
  // The consent service asked for the age gate: it comes first, once per run, and returns here when it is done.
  // A plain change, so the menu's cached images stay loaded for the return.
  game_globals& g = G(w);
  if (g.show_age_window == 1) {
    g.show_age_window = 2;
    w.room_goto("rm_age_input");
    return;
  }
  if (auto b = w.instance_create<obj_btnParental>(60, 50)) b->image_xscale = b->image_yscale = 1.3;
  if (auto c = w.instance_create<obj_quennet_menu_ctr>(-32, -160)) c->depth = 0;
}

}  // namespace game
