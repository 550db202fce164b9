// The part's trace dots as the canvas uses them (lists from the committed table), the dots image drawn from a
// list, and the white silhouette of a part image (alpha squared).
#include <utility>
#include <vector>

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
  // The picture a texel-for-texel draw of the source gives on transparent white with colour kept and alpha
  // becoming the source alpha times itself, worked out here: the renderer has no fast path for that blend, and
  // this runs for every part shown and for every part of a finished animal.
  const engine::gfx::pixmap& src = img->frames[0];
  engine::gfx::pixmap out(src.w, src.h, engine::gfx::TRANSPARENT_WHITE);
  if (out.empty()) return -1;
  const size_t n = static_cast<size_t>(src.w) * static_cast<size_t>(src.h);
  const uint8_t* in = src.px.data();
  uint8_t* to = out.px.data();
  // round(a * a / 255), as the blend rounds.
  for (size_t i = 0; i < n; ++i) {
    const uint32_t a = in[i * 4 + 3];
    to[i * 4 + 3] = static_cast<uint8_t>((2 * a * a + 255) / 510);
  }
  std::vector<engine::gfx::pixmap> frames;
  frames.push_back(std::move(out));
  return gfx->image_create(std::move(frames), 0, 0);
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
