#include "game/shell/transition.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gfx/renderer.hpp"
#include "game/shell/hooks.hpp"
#include "game/shell/image_cache.hpp"

namespace game {
namespace gfx = engine::gfx;

namespace {

gfx::renderer* gfx_of(engine::world& w) { return w.ctx().gfx; }

}  // namespace

void register_shell_shaders(engine::world& w) {
  gfx::renderer* r = gfx_of(w);
  if (!r) return;
  // A nine-tap binomial blur along "v_ps" (a step in texture coordinates); symmetric, so two passes make a
  // round blur.
  r->shader_register("shd_hrz_blur", [](const gfx::fragment& f, const gfx::shader_inputs& in) {
    static constexpr float weights[5] = {70.f / 256, 56.f / 256, 28.f / 256, 8.f / 256, 1.f / 256};
    const float sx = in.uniform("v_ps", 0), sy = in.uniform("v_ps", 1);
    gfx::float4 sum;
    for (int i = -4; i <= 4; ++i) {
      const gfx::float4 t = in.sample_base(f.u + sx * i, f.v + sy * i);
      const float k = weights[std::abs(i)];
      // Premultiplied sums keep transparent texels from darkening the colour.
      sum.r += t.r * t.a * k;
      sum.g += t.g * t.a * k;
      sum.b += t.b * t.a * k;
      sum.a += t.a * k;
    }
    if (sum.a > 0) {
      sum.r /= sum.a;
      sum.g /= sum.a;
      sum.b /= sum.a;
    }
    sum.r *= f.colour.r;
    sum.g *= f.colour.g;
    sum.b *= f.colour.b;
    sum.a *= f.colour.a;
    return sum;
  });
}

sprite_ref screen_to_sprite(engine::world& w) {
  gfx::renderer* r = gfx_of(w);
  if (!r || !r->target_exists(r->main_target())) return {};
  const int main = r->main_target();
  const int tw = r->target_w(main), th = r->target_h(main);
  // The main target's pixels as they are.
  const int img = r->image_from_target(main, 0, 0, tw, th, tw / 2.0f, th / 2.0f);
  sprite_ref s{img, -1};
  queue_release(w, s);
  return s;
}

sprite_ref get_blur_back(engine::world& w, int width) {
  gfx::renderer* r = gfx_of(w);
  if (!r || !r->target_exists(r->main_target())) return {};
  const int main = r->main_target();
  const int bw = std::max(1, width);
  const int bh = std::max(1, static_cast<int>(std::lround(bw * (double(r->target_h(main)) / r->target_w(main)))));
  const int a = r->target_create(bw, bh), b = r->target_create(bw, bh);
  if (a < 0 || b < 0) {
    r->target_free(a);
    r->target_free(b);
    return {};
  }
  r->push_target(a);
  r->clear(gfx::WHITE, 1);
  r->set_blend_enabled(false);
  r->set_colour_mask({true, true, true, false});
  r->draw_image_stretched(gfx::tex_ref::of_target(main), 0, 0, static_cast<float>(bw), static_cast<float>(bh));
  r->set_colour_mask({true, true, true, true});
  r->pop_target();
  r->shader_set("shd_hrz_blur");
  const float step = 1.0f / bw;
  for (int pass = 0; pass < 2; ++pass) {
    r->push_target(b);
    r->shader_set_uniform("v_ps", {step, 0});
    r->draw_image_stretched(gfx::tex_ref::of_target(a), 0, 0, static_cast<float>(bw), static_cast<float>(bh));
    r->pop_target();
    r->push_target(a);
    // The vertical pass uses the same step, 1 / width, as the horizontal one.
    r->shader_set_uniform("v_ps", {0, step});
    r->draw_image_stretched(gfx::tex_ref::of_target(b), 0, 0, static_cast<float>(bw), static_cast<float>(bh));
    r->pop_target();
  }
  r->shader_reset();
  r->set_blend_enabled(true);
  const int img = r->image_from_target(a, 0, 0, bw, bh, 0, 0);
  r->target_free(a);
  r->target_free(b);
  return {img, -1};
}

// --- the cross-fade ---------------------------------------------------------------------------------------------

void obj_swap_room::on_create() { persistent = true; }

void obj_swap_room::start_transition() {
  if (type == -1) {
    instance_destroy();
    return;
  }
  capture_ = screen_to_sprite(w());
  pos = 0;
  if (auto* r = gfx_of(w())) r->set_auto_present(false);
}

void obj_swap_room::on_post_draw() {
  gfx::renderer* r = gfx_of(w());
  if (!r) return;
  const int window = r->window_target();
  if (r->push_target(window)) {
    const float dx = static_cast<float>(r->frame_dx()), dy = static_cast<float>(r->frame_dy());
    const int main = r->main_target();
    const float dw = static_cast<float>(r->target_w(main)), dh = static_cast<float>(r->target_h(main));
    r->clear(gfx::BLACK, 1);
    r->set_blend_enabled(false);
    if (capture_.image >= 0) r->draw_image_stretched(gfx::tex_ref::of_image(capture_.image), dx, dy, dw, dh);
    r->set_blend_enabled(true);
    // At opacity 0 (the fade's first frame) the new scene would leave every pixel as it is; drawing it anyway
    // costs a filtered copy of the whole main target.
    if (pos > 0)
      r->draw_image_stretched(gfx::tex_ref::of_target(main), dx, dy, dw, dh, gfx::WHITE, static_cast<float>(pos));
    r->pop_target();
  }
  pos = std::min(1.0, pos + anim_sped);
  if (pos >= 1 - 1e-9) end_transition();
}

void obj_swap_room::end_transition() {
  scr_sprite_delete(w(), capture_);
  capture_ = {};
  if (auto* r = gfx_of(w())) r->set_auto_present(true);
  instance_destroy();
}

void obj_swap_room::on_destroy() {
  // Ended early (the game closing): the platform presents again.
  if (auto* r = gfx_of(w()); r && !r->auto_present()) r->set_auto_present(true);
}

// --- the pop-up's blurred backdrop ---------------------------------------------------------------------------------

void obj_blur::on_create() {
  mtObj::on_create();
  mt_global = true;
  spr_back_blur = get_blur_back(w(), 138);
  set_sprite(*this, spr_back_blur);
  const game_globals& g = G(*this);
  x = g.view_x;
  y = g.view_y;
  const int bw = sprite_width(w(), spr_back_blur), bh = sprite_height(w(), spr_back_blur);
  if (bw > 0 && bh > 0) {
    image_xscale = g.game_width / bw;
    image_yscale = g.game_height / bh;
  }
  if (set_previews_enabled) set_previews_enabled(false);
}

void obj_blur::on_press_anywhere() {
  for (auto e : w().all<mtObj>()) {
    if (e.get() == this || !e->mt_enable) continue;
    for (const auto& accepts : collision_objects)
      if (accepts(*e) && e->mt_hit(mt_mouse_x, mt_mouse_y)) return;
  }
  timer[0] = 1;
}

void obj_blur::on_timer(int n) {
  if (n != 0) return;
  if (close_popups) close_popups();
  instance_destroy();
}

void obj_blur::on_destroy() {
  if (set_previews_enabled) set_previews_enabled(true);
  scr_sprite_delete(w(), spr_back_blur);
  mtObj::on_destroy();
}

void obj_blur::on_back_key() {
  if (close_popups) close_popups();
  instance_destroy();
}

bool obj_blur::mt_hit(double px, double py) const {
  const game_globals& g = G(*this);
  return px >= g.view_x && py >= g.view_y && px < g.view_x + g.game_width && py < g.view_y + g.game_height;
}

void obj_blur::on_draw() { draw_self(); }

// --- the dimmer ----------------------------------------------------------------------------------------------------

void obj_screen_locker::on_create() {
  mtObj::on_create();
  const game_globals& g = G(*this);
  x = g.view_x;
  y = g.view_y;
  set_sprite(*this, load_named_sprite(w(), "spr_mask_scr"));
  image_xscale = g.game_width;
  image_yscale = g.game_height;
  double front = 0;
  bool any = false;
  for (auto e : w().all<engine::entity>()) {
    if (e.get() == this) continue;
    if (!any || e->depth < front) front = e->depth;
    any = true;
  }
  depth = (any ? front : 0) - 10;
}

bool obj_screen_locker::mt_hit(double px, double py) const {
  const game_globals& g = G(*this);
  return px >= g.view_x && py >= g.view_y && px < g.view_x + g.game_width && py < g.view_y + g.game_height;
}

void obj_screen_locker::on_press() { run_hook(obj, ev); }

void obj_screen_locker::on_draw() {
  if (auto* r = gfx_of(w())) {
    const game_globals& g = G(*this);
    // Darkens the colour only: the frame's alpha stays opaque, so captures of a dimmed screen are not see-through.
    const gfx::colour_mask mask = r->get_colour_mask();
    r->set_colour_mask({true, true, true, false});
    r->fill_rect(static_cast<float>(g.view_x), static_cast<float>(g.view_y), static_cast<float>(g.view_x + g.game_width),
                 static_cast<float>(g.view_y + g.game_height), gfx::BLACK, 0.6f);
    r->set_colour_mask(mask);
  }
}

}  // namespace game
