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
    p->set_custom_anim(p->anim_name);
    if (p->image.rig) p->image.rig->set_animation(p->standart_anim);
    p->image_index = 0;
    p->preview_img = p->get_preview_img();
    p->show_still();
    previews.push_back(p);
  }
  timer[0] = wd.seconds_to_frames(2);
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

namespace {

// Ordinary drawing into the main target with its view: the state the copy was taken in.
bool plain_state(const engine::gfx::renderer& gfx) {
  const engine::gfx::blend_state& b = gfx.blend();
  return gfx.current_target() == gfx.main_target() && gfx.main_target() >= 0 && b.enabled &&
         b.mode == engine::gfx::blend_mode::normal() && b.mask == engine::gfx::colour_mask{} &&
         gfx.shader_current().empty();
}

// Every texel opaque, and the picture placed at (x, y) covers the whole main target unrotated: then what it
// leaves in the main target does not depend on what lay there before.
bool covers_opaquely(const engine::gfx::renderer& gfx, int image, double x, double y) {
  const engine::gfx::image* img = gfx.image_get(image);
  const engine::gfx::pixmap* main = gfx.target_pixels(gfx.main_target());
  if (!img || img->frames.empty() || !main) return false;
  const engine::gfx::pixmap& f = img->frames[0];
  for (size_t i = 3; i < f.px.size(); i += 4)
    if (f.px[i] != 255) return false;
  const engine::gfx::affine t = gfx.current_transform();
  if (t.b != 0 || t.c != 0 || t.a <= 0 || t.d <= 0) return false;
  const double x0 = x - img->xorig, y0 = y - img->yorig;
  return t.px(x0, y0) <= 0 && t.py(x0, y0) <= 0 && t.px(x0 + img->w(), y0) >= main->w &&
         t.py(x0, y0 + img->h()) >= main->h;
}

}  // namespace

void obj_quennet_menu_ctr::on_draw() {
  engine::gfx::renderer* gfx = w().ctx().gfx;
  if (!gfx || spr_background.image < 0) return;
  // The picture is centred on the scene's centre (its origin is its centre, as the cache loads it).
  const game_globals& g = G(*this);
  const int main = gfx->main_target();
  const background_copy::key now{spr_background.image, main, gfx->target_w(main), gfx->target_h(main),
                                 gfx->current_transform(), gfx->filter()};
  const bool plain = plain_state(*gfx);
  background_copy& b = background;
  if (plain && b.covers && b.made_for == now && gfx->target_exists(b.target) && gfx->push_target(main)) {
    gfx->set_blend_enabled(false);
    gfx->draw_image(engine::gfx::tex_ref::of_target(b.target), 0, 0);
    gfx->set_blend_enabled(true);
    gfx->pop_target();
    return;
  }
  const double x = g.ref_width / 2, y = g.ref_height / 2;
  gfx->draw_image(engine::gfx::tex_ref::of_image(spr_background.image), static_cast<float>(x), static_cast<float>(y));
  if (!plain) return;
  // Whether the picture covers is worked out once for each key: a picture that does not is not scanned again.
  if (b.made_for != now) {
    b.made_for = now;
    b.covers = covers_opaquely(*gfx, spr_background.image, x, y);
  }
  if (!b.covers) return;
  if (!gfx->target_exists(b.target) || gfx->target_w(b.target) != now.main_w || gfx->target_h(b.target) != now.main_h) {
    gfx->target_free(b.target);
    b.target = gfx->target_create(now.main_w, now.main_h);
  }
  if (!gfx->push_target(b.target)) return;
  gfx->set_blend_enabled(false);
  gfx->draw_image(engine::gfx::tex_ref::of_target(main), 0, 0);
  gfx->set_blend_enabled(true);
  gfx->pop_target();
}

void obj_quennet_menu_ctr::on_destroy() {
  if (engine::gfx::renderer* gfx = w().ctx().gfx) gfx->target_free(background.target);
  background.target = -1;
}

}  // namespace game
