// Creating and closing the tool panel for the stage controller, the greying shader, and drawing helpers.
#include "game/tools/tool_panel.hpp"

#include <cmath>

#include "engine/gfx/renderer.hpp"
#include "game/shell/image_cache.hpp"
#include "game/tools/obj_scroll_width.hpp"
#include "game/tools/obj_vemba_eraser.hpp"
#include "game/tools/obj_vemba_right_side.hpp"

namespace game {

// Places the bar and the slider relative to the view's corner, retires the whole panel when the
// colouring is finished, and supplies the drawing helpers. Greying has two routes: a plain image
// under a neutral tint is drawn from its grey copy, anything else through the shader, which
// draw_self_grey registers when it first needs it. Both drawing routines return without effect
// when the context has no renderer.
engine::handle<obj_vemba_right_side> create_tool_bar(engine::world& w) {
  const game_globals& g = G(w);
  // Half the scene height: the view's centre, wherever a taller screen adds its extra height.
  auto bar = w.instance_create<obj_vemba_right_side>(g.view_x + g.game_width - 64, g.view_y + g.game_height / 2);
  if (bar) bar->depth = -1000;
  return bar;
}

engine::handle<obj_scroll_width> create_width_slider(engine::world& w) {
  const game_globals& g = G(w);
  auto s = w.instance_create<obj_scroll_width>(g.view_x + 152, g.view_y + 52);
  if (s) {
    s->depth = -1000;
    // The indicator carries a depth of its own, so it has to be given the slider's value as well.
    if (s->indicator) s->indicator->depth = -1000;
  }
  return s;
}

void tools_finish_coloring(engine::world& w) {
  if (auto bar = w.first<obj_vemba_right_side>()) bar->is_end_level = true;
  for (auto& icon : w.all<obj_vemba_paint_icon>()) {
    icon->hide_mini_side_bar();
    icon->mt_enable = false;
    icon->is_end = true;
  }
  for (auto& s : w.all<obj_scroll_width>()) s->is_animation_fall = true;
  for (auto& e : w.all<obj_vemba_eraser>()) e->is_animation_fall = true;
}

void register_desaturate_shader(engine::gfx::renderer& r) {
  // Lets callers repeat the call: draw_self_grey comes here on every draw that takes the shader
  // route.
  if (r.shader_exists("shd_desaturateL")) return;
  r.shader_register("shd_desaturateL", [](const engine::gfx::fragment& f, const engine::gfx::shader_inputs&) {
    // The tint is multiplied in before the luma is taken, so its colour affects the brightness: a
    // white texel under pure red gives l = 0.299 in all three channels.
    const float cr = f.texel.r * f.colour.r, cg = f.texel.g * f.colour.g, cb = f.texel.b * f.colour.b;
    // Rec. 601 luma: the grey a child's eye reads as "switched off".
    const float l = 0.299f * cr + 0.587f * cg + 0.114f * cb;
    return engine::gfx::float4{l, l, l, f.texel.a * f.colour.a};
  });
}

void draw_self_grey(engine::entity& e) {
  engine::gfx::renderer* gfx = e.w().ctx().gfx;
  if (!gfx) return;
  const int r = (e.image_blend >> 16) & 0xFF, g = (e.image_blend >> 8) & 0xFF, b = e.image_blend & 0xFF;
  // Grey copy times a grey tint is the luma of the tinted texel; a coloured tint is not.
  if (!e.image.rig && e.image.sprite >= 0 && r == g && g == b) {
    // A neutral tint factors out of the luma sum: 0x808080 scales all three channels by 128/255,
    // before or after greying. 0xFF8000 does not factor out and takes the shader route.
    const sprite_ref grey = grey_sprite(e.w(), {e.image.sprite, -1});
    engine::gfx::draw_params p;
    p.xscale = static_cast<float>(e.image_xscale);
    p.yscale = static_cast<float>(e.image_yscale);
    p.angle = static_cast<float>(e.image_angle);
    p.tint = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255};
    p.alpha = static_cast<float>(e.image_alpha);
    // image_index may be fractional and is rounded down: 2.7 draws frame 2.
    gfx->draw_image(engine::gfx::tex_ref::of_image(grey.image, static_cast<int>(std::floor(e.image_index))),
                    static_cast<float>(e.x), static_cast<float>(e.y), p);
    return;
  }
  register_desaturate_shader(*gfx);
  // The shader applies to the draws that follow, so the reset must come right after draw_self or
  // later images would turn grey too.
  gfx->shader_set("shd_desaturateL");
  e.draw_self();
  gfx->shader_reset();
}

void draw_sprite(engine::world& w, sprite_ref s, double x, double y, double xscale, double yscale, int tint,
                 double alpha) {
  auto* gfx = w.ctx().gfx;
  if (!gfx || s.image < 0) return;
  engine::gfx::draw_params p;
  p.xscale = static_cast<float>(xscale);
  p.yscale = static_cast<float>(yscale);
  // 0xFF8000 becomes {255, 128, 0}; the fourth component stays 255 because the opacity travels in
  // p.alpha.
  p.tint = {static_cast<uint8_t>((tint >> 16) & 0xFF), static_cast<uint8_t>((tint >> 8) & 0xFF),
            static_cast<uint8_t>(tint & 0xFF), 255};
  p.alpha = static_cast<float>(alpha);
  gfx->draw_image(engine::gfx::tex_ref::of_image(s.image), static_cast<float>(x), static_cast<float>(y), p);
}

double sprite_w(const engine::world& w, sprite_ref s) { return sprite_width(w, s); }
double sprite_h(const engine::world& w, sprite_ref s) { return sprite_height(w, s); }

}  // namespace game
