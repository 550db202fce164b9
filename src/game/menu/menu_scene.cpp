#include "game/menu/menu_scene.hpp"

#include "engine/runtime/log.hpp"
#include "game/menu/obj_quennet_menu_ctr.hpp"
#include "game/shell/image_cache.hpp"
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

void obj_btnParental::on_click() {
  engine::log_info("grown-up button: the parental gate is not in the game yet; the click does nothing");
}

void create_menu(engine::world& w) {
  // The age-gate detour comes first once the consent service can ask for it; until then the menu is built at once.
  if (auto b = w.instance_create<obj_btnParental>(60, 50)) b->image_xscale = b->image_yscale = 1.3;
  if (auto c = w.instance_create<obj_quennet_menu_ctr>(-32, -160)) c->depth = 0;
}

}  // namespace game
