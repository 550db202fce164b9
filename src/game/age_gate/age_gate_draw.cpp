/*
 * Supplies the age gate with the current year, a cached font, text-image drawing and release, and
 * a soft-edged clipping shader. The font lives in the game's globals and is built once, while text
 * images are integer handles kept by the caller, with -1 for none. Registering the shader only
 * stores a callback, which reads its rectangle and border from uniforms for each fragment.
 */
#include "game/age_gate/age_gate_draw.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

#include "engine/gfx/renderer.hpp"
#include "game/globals.hpp"
#include "game/locale/fonts.hpp"

namespace game {

int current_year(const engine::world& w) {
  // Floor before the cast, which alone would truncate towards zero: -0.5 must land in 1969, not
  // 1970.
  const auto t = static_cast<std::time_t>(std::floor(w.now()));
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return 1970;
  return tm.tm_year + 1900;
}

const engine::gfx::bitmap_font* age_font(engine::world& w) {
  game_globals& g = G(w);
  auto* r = w.ctx().gfx;
  if (!r) return nullptr;
  if (!g.fnt_age) {
    // The text renderer is needed only for the first build; a cached font is returned without it.
    if (!w.ctx().text) return nullptr;
    g.fnt_age = std::make_shared<engine::gfx::bitmap_font>(make_fnt_age(*w.ctx().text));
  }
  // Upload happens once; later calls give the same atlas image.
  g.fnt_age->upload(*r);
  return g.fnt_age.get();
}

void draw_age_text(engine::world& w, int image, double x, double y, engine::gfx::rgba8 tint, double alpha,
                   double scale) {
  auto* r = w.ctx().gfx;
  if (!r || image < 0 || !r->image_exists(image)) return;
  engine::gfx::draw_params p;
  p.xscale = p.yscale = static_cast<float>(scale);
  p.tint = tint;
  p.alpha = static_cast<float>(alpha);
  r->draw_image(engine::gfx::tex_ref::of_image(image), static_cast<float>(x), static_cast<float>(y), p);
}

void release_age_text(engine::world& w, int& image) {
  if (image >= 0 && w.ctx().gfx) w.ctx().gfx->image_delete(image);
  // Reset even without a renderer, so a second release does nothing.
  image = -1;
}

void register_age_gate_shaders(engine::world& w) {
  auto* r = w.ctx().gfx;
  if (!r || r->shader_exists(SHD_RECT_CUT_OUT_SMOOTH)) return;
  r->shader_register(SHD_RECT_CUT_OUT_SMOOTH, [](const engine::gfx::fragment& f,
                                                 const engine::gfx::shader_inputs& in) {
    const float left = in.uniform("v_rect", 0), top = in.uniform("v_rect", 1);
    const float right = in.uniform("v_rect", 2), bottom = in.uniform("v_rect", 3);
    const float border = in.uniform("f_border");
    // Distance to the nearest edge, positive inside.
    const float d = std::min({f.x - left, right - f.x, f.y - top, bottom - f.y});
    // A border of 0 gives a hard edge and avoids dividing by zero.
    float k = border > 0 ? std::clamp(d / border, 0.f, 1.f) : (d >= 0 ? 1.f : 0.f);
    // Smoothstep flattens both ends of the fade: with border 10 and d 2.5, k goes from 0.25 to
    // 0.15625.
    k = k * k * (3 - 2 * k);
    engine::gfx::float4 c{f.texel.r * f.colour.r, f.texel.g * f.colour.g, f.texel.b * f.colour.b,
                          f.texel.a * f.colour.a * k};
    return c;
  });
}

}  // namespace game
