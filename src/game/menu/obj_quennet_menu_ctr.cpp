#include "game/menu/obj_quennet_menu_ctr.hpp"

#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/shell/image_cache.hpp"

namespace game {

void obj_quennet_menu_ctr::on_create() {
  engine::world& wd = w();
  game_globals& g = G(wd);
  spr_background = loadSprite(wd, main_menu_folder + "bg_brivolo.png", "spr_main_menu");
  // The stores build the table at start-up; a world that skipped them (a tool, a test) still gets its menu.
  if (g.all_coloring_animal.empty()) build_menu_table(wd);

  const auto& table = g.all_coloring_animal;
  size_t missing = 0;
  const engine::ini placement = placement_now(wd);
  for (size_t i = 0; i < table.size(); ++i) {
    const menu_table_entry& e = table[i];
    auto p = wd.instance_create<obj_quennet_preview_animal>(e.x, e.y);
    if (!p) continue;
    // Later entries lie in front of earlier ones.
    p->depth = -5.0 - static_cast<double>(i);
    p->anim_name = e.name;
    p->xscale = e.xscale;
    p->yscale = e.yscale;
    p->image_xscale = e.xscale;
    p->image_yscale = e.yscale;
    p->standart_anim = "final_idle";
    previews.push_back(p);
    // The still picture kept from an earlier entry serves while nothing it shows has changed; one that is out
    // of date stands in until its new rendering, and an animal with none (the first start) shows up with its
    // own, one animal a frame (on_step), those with nothing to show first.
    bool fresh = false;
    p->preview_img = p->kept_preview_img(p->still_key(placement), fresh);
    p->show_still();
    if (p->preview_img.none())
      out_of_date.insert(out_of_date.begin() + static_cast<long>(missing++), p);
    else if (!fresh)
      out_of_date.push_back(p);
  }
  timer[0] = wd.seconds_to_frames(2);
}

void obj_quennet_menu_ctr::render_still(obj_quennet_preview_animal& p) {
  p.set_custom_anim(p.anim_name);
  if (p.image.rig) p.image.rig->set_animation(p.standart_anim);
  p.image_index = 0;
  const sprite_ref before = p.preview_img;
  p.preview_img = p.get_preview_img();
  p.show_still();
  if (!before.none() && before != p.preview_img) scr_sprite_delete(w(), before);
}

void obj_quennet_menu_ctr::on_step() {
  // One out-of-date still picture a frame, so a menu entry after painting never holds up a frame for all.
  while (!out_of_date.empty()) {
    auto p = out_of_date.front();
    out_of_date.erase(out_of_date.begin());
    if (!p) continue;
    // An animal alive now wears its dressing; it is rendered when it turns back into its picture.
    if (p->is_animated) {
      out_of_date.push_back(p);
      return;
    }
    render_still(*p);
    return;
  }
}

void obj_quennet_menu_ctr::on_timer(int n) {
  if (n == 0) bring_one_to_life();
}

void obj_quennet_menu_ctr::bring_one_to_life() {
  std::vector<obj_quennet_preview_animal*> live;
  size_t eligible = 0;
  for (const auto& h : previews) {
    if (!h) continue;
    live.push_back(h.get());
    if (h->anim_name != prev_animed_animal && !h->is_animated) ++eligible;
  }
  // With one animal left to pick from the draw would never end.
  if (eligible == 0) return;
  obj_quennet_preview_animal* p = nullptr;
  do {
    p = live[static_cast<size_t>(w().rng().irandom(static_cast<long>(live.size()) - 1))];
  } while (p->anim_name == prev_animed_animal || p->is_animated);

  prev_animed_animal = p->anim_name;
  p->set_custom_anim(p->anim_name);
  if (p->image.rig) p->image.rig->set_animation(p->standart_anim);
  p->image_index = 0;
  p->image_xscale = p->xscale;
  p->image_yscale = p->yscale;
  p->is_animated = true;
  p->timer[0] = w().seconds_to_frames(5);
}

void obj_quennet_menu_ctr::on_draw() {
  engine::gfx::renderer* gfx = w().ctx().gfx;
  if (!gfx || spr_background.image < 0) return;
  // The picture is centred on the scene's centre (its origin is its centre, as the cache loads it).
  const game_globals& g = G(*this);
  gfx->draw_backdrop(spr_background.image, static_cast<float>(g.ref_width / 2), static_cast<float>(g.ref_height / 2),
                     background);
}

void obj_quennet_menu_ctr::on_destroy() {
  if (engine::gfx::renderer* gfx = w().ctx().gfx) gfx->backdrop_free(background);
}

}  // namespace game
