/*
 * Builds the pop-up from separate entities and wires the blur overlay to the menu through
 * callbacks. The overlay is made first and told which taps pass through it, then the previews'
 * touches go off, and last the two buttons are placed in front. Each button writes its mode into
 * the shared game state, where the next scene can read it. Destroying the pop-up takes the buttons
 * along but leaves the overlay alone.
 */
#include "game/menu/obj_quennet_sub_frame.hpp"

#include "game/menu/obj_quennet_menu_ctr.hpp"
#include "game/menu/obj_quennet_preview_animal.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/scene_flow.hpp"

namespace game {
namespace {

// Without a menu controller the default folder serves, so the buttons can also be created on their
// own.
std::string sub_menu_folder(engine::world& w) {
  if (auto ctr = w.first<obj_quennet_menu_ctr>()) return ctr->sub_menu_folder;
  return "coloring_animal/sub_menu/";
}

// The mode is stored before the scene change is asked for, so it is in place whenever the new
// scene looks.
void go_colouring(engine::world& w, const char* mode) {
  G(w).source_from_coloring_frame = mode;
  room_goto_ext(w, "rm_quennet", 0, true);
}

}  // namespace

// Reaches only the previews that exist at the time of the call.
void set_previews_enabled(engine::world& w, bool on) {
  for (auto p : w.all<obj_quennet_preview_animal>()) p->mt_enable = on;
}

void obj_btn_repaint::on_create() {
  obj_btn_brivolo::on_create();
  set_sprite(*this, loadSprite(w(), sub_menu_folder(w()) + "btn_repaint.png", "spr_obj_btn_repaint"));
}

void obj_btn_repaint::on_click() { go_colouring(w(), "repaint"); }

void obj_btn_play::on_create() {
  obj_btn_brivolo::on_create();
  set_sprite(*this, loadSprite(w(), sub_menu_folder(w()) + "btn_dance.png", "spr_obj_btn_dance"));
}

void obj_btn_play::on_click() { go_colouring(w(), "play_dance"); }

void obj_quennet_sub_frame::on_create() {
  engine::world& wd = w();
  const game_globals& g = G(wd);
  const double cx = g.view_x + g.game_width / 2, cy = g.view_y + g.game_height / 2;

  blur = wd.instance_create<obj_blur>(cx, cy);
  if (blur) {
    // A smaller depth is nearer the front: the buttons at -1000 stand before the overlay at -999.
    blur->depth = -999;
    blur->collision_objects = {
        [](const engine::entity& e) { return dynamic_cast<const obj_btn_play*>(&e) != nullptr; },
        [](const engine::entity& e) { return dynamic_cast<const obj_btn_repaint*>(&e) != nullptr; },
    };
    // The callbacks outlive this function, so they hold a copied pointer to the world and nothing
    // of the pop-up, which may be gone when they run.
    engine::world* wp = &wd;
    blur->set_previews_enabled = [wp](bool on) { set_previews_enabled(*wp, on); };
    blur->close_popups = [wp] {
      for (auto f : wp->all<obj_quennet_sub_frame>()) f->instance_destroy();
    };
    // The overlay's own create ran before these were set: the previews go quiet here.
    set_previews_enabled(wd, false);
  }
  // For a centre at x 512 the buttons stand at 332 and 692.
  repaint = wd.instance_create<obj_btn_repaint>(cx - 180, cy);
  if (repaint) repaint->depth = -1000;
  play = wd.instance_create<obj_btn_play>(cx + 180, cy);
  if (play) play->depth = -1000;
}

void obj_quennet_sub_frame::on_destroy() {
  if (repaint) repaint->instance_destroy();
  if (play) play->instance_destroy();
}

}  // namespace game
