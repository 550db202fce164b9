// The part's trace dots as the canvas uses them (lists from the committed table), the dots image drawn from a
// list, and the white silhouette of a part image (alpha squared).
#include "engine/gfx/renderer.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/canvas/trackdots_table.hpp"
#include "game/shell/image_cache.hpp"

namespace game {

trace_dot_list get_trackdots(const std::string& animal, const std::string& slot) {
  trace_dot_list out;
  for (const trackdots_entry& e : trackdots_table()) {
    if (e.animal != animal || e.slot != slot) continue;
    for (size_t i = 0; i + 1 < e.points.size(); i += 2) out.push_back({e.points[i], e.points[i + 1], false});
    break;
  }
  return out;
}

int obj_vemba_animal::create_siluet_sprite(int source) {
  engine::gfx::renderer* gfx = w().ctx().gfx;
  const engine::gfx::image* img = gfx ? gfx->image_get(source) : nullptr;
  if (!img || img->w() <= 0) return -1;
  const int iw = img->w(), ih = img->h();
  const int target = gfx->target_create(iw, ih);
  if (target < 0 || !gfx->push_target(target)) return -1;
  const engine::gfx::blend_mode before = gfx->get_blend_mode();
  gfx->clear(engine::gfx::WHITE, 0);
  // Colour stays white; alpha becomes the source alpha times itself.
  using engine::gfx::blend_factor;
  gfx->set_blend_mode({blend_factor::zero, blend_factor::one, blend_factor::src_alpha, blend_factor::src_alpha});
  const float ox = img->xorig, oy = img->yorig;
  // Centred whatever the image's origin.
  gfx->draw_image(engine::gfx::tex_ref::of_image(source), ox, oy);
  gfx->set_blend_mode(before);
  gfx->pop_target();
  const int out = gfx->image_from_target(target, 0, 0, iw, ih, 0, 0);
  gfx->target_free(target);
  return out;
}

int obj_vemba_animal::create_trackdots_sprite(int source, const trace_dot_list& dots) {
  engine::world& wd = w();
  engine::gfx::renderer* gfx = wd.ctx().gfx;
  const engine::gfx::image* img = gfx ? gfx->image_get(source) : nullptr;
  if (!img || img->w() <= 0) return -1;
  const int iw = img->w(), ih = img->h();
  if (spr_vemba_dot.none() || !sprite_exists(wd, spr_vemba_dot))
    spr_vemba_dot = loadSprite(wd, "coloring_animal/trackdot.png", "spr_vemba_dot");
  const int target = gfx->target_create(iw, ih);
  if (target < 0 || !gfx->push_target(target)) return -1;
  const engine::gfx::blend_mode before = gfx->get_blend_mode();
  gfx->clear(engine::gfx::WHITE, 0);
  gfx->set_blend_mode(engine::gfx::blend_mode::normal());
  const engine::gfx::image* dot = gfx->image_get(spr_vemba_dot.image);
  if (dot)
    for (const trace_dot& d : dots) {
      // Centred on the point whatever origin the cache gave the dot image.
      const float dx = static_cast<float>(d.x) - dot->w() / 2.0f + dot->xorig;
      const float dy = static_cast<float>(d.y) - dot->h() / 2.0f + dot->yorig;
      gfx->draw_image(engine::gfx::tex_ref::of_image(spr_vemba_dot.image), dx, dy);
    }
  gfx->set_blend_mode(before);
  gfx->pop_target();
  const int out = gfx->image_from_target(target, 0, 0, iw, ih, 0, 0);
  gfx->target_free(target);
  return out;
}

}  // namespace game
