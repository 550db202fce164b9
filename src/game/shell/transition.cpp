#include "game/shell/transition.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gfx/blend.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/gfx/sampler.hpp"
#include "game/shell/hooks.hpp"
#include "game/shell/image_cache.hpp"

namespace game {
namespace gfx = engine::gfx;

namespace {

gfx::renderer* gfx_of(engine::world& w) { return w.ctx().gfx; }

// The blur's nine taps: binomial weights, premultiplied sums (transparent texels do not darken the colour),
// divided back to straight colour. `sample(i)` is the texel i steps along the blur from the pixel.
template <class Sample>
gfx::float4 blur_taps(Sample&& sample) {
  static constexpr float weights[5] = {70.f / 256, 56.f / 256, 28.f / 256, 8.f / 256, 1.f / 256};
  gfx::float4 sum;
  for (int i = -4; i <= 4; ++i) {
    const gfx::float4 t = sample(i);
    const float k = weights[std::abs(i)];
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
  return sum;
}

// A tap's coordinate along one axis as the exact sampler resolves it: clamped, then the texel left of the
// sample point and the 8-bit weight of the next one. Two coordinates with the same key sample the same.
int tap_key(float c01, int size) {
  int i, f;
  gfx::subtexel(std::clamp(double(c01) * size, -1.0, double(size) + 1), i, f);
  return i * 256 + f;
}

// The distinct keys of a table of taps, each tap replaced by its key's index.
std::vector<int> index_keys(std::vector<int>& taps) {
  std::vector<int> keys(taps);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (int& t : taps) t = int(std::lower_bound(keys.begin(), keys.end(), t) - keys.begin());
  return keys;
}

}  // namespace

void register_shell_shaders(engine::world& w) {
  gfx::renderer* r = gfx_of(w);
  if (!r) return;
  // A nine-tap binomial blur along "v_ps" (a step in texture coordinates); symmetric, so two passes make a
  // round blur. get_blur_back runs the same taps without the renderer (blur_pass).
  r->shader_register("shd_hrz_blur", [](const gfx::fragment& f, const gfx::shader_inputs& in) {
    const float sx = in.uniform("v_ps", 0), sy = in.uniform("v_ps", 1);
    gfx::float4 sum = blur_taps([&](int i) { return in.sample_base(f.u + sx * i, f.v + sy * i); });
    sum.r *= f.colour.r;
    sum.g *= f.colour.g;
    sum.b *= f.colour.b;
    sum.a *= f.colour.a;
    return sum;
  });
}

void blur_pass(const gfx::pixmap& src, gfx::pixmap& dst, float sx, float sy) {
  if (src.empty()) return;
  const int w = src.w, h = src.h;
  if (dst.w != w || dst.h != h) dst = gfx::pixmap(w, h);
  // What the draw hands the shader: the pixel centre in texture coordinates, computed as the rasteriser does
  // for a texture drawn at its own size; then each tap's coordinate as the shader forms it, reduced to the key
  // the sampler quantises it to.
  std::vector<int> ku(size_t(w) * 9), kv(size_t(h) * 9);
  for (int x = 0; x < w; ++x) {
    const float fu = float(x + 0.5) / float(w);
    for (int i = -4; i <= 4; ++i) ku[size_t(x) * 9 + size_t(i + 4)] = tap_key(fu + sx * i, w);
  }
  for (int y = 0; y < h; ++y) {
    const float fv = float(y + 0.5) / float(h);
    for (int i = -4; i <= 4; ++i) kv[size_t(y) * 9 + size_t(i + 4)] = tap_key(fv + sy * i, h);
  }
  const std::vector<int> us = index_keys(ku), vs = index_keys(kv);
  const gfx::exact_sampler exact(src);
  // A key is the texel times 256 plus the weight of the next one (see tap_key).
  auto at = [&](int ui, int vi) {
    const int ku = us[size_t(ui)], kv = vs[size_t(vi)];
    return exact.at(ku >> 8, ku & 255, kv >> 8, kv & 255);
  };
  // A pass along the texel grid lands its taps on few points, each sampled once and kept; a pass whose taps
  // fall between texels hardly repeats one, and samples each where it falls (a table as large as the taps
  // would only cost its fresh pages).
  const size_t points = us.size() * vs.size(), taps = size_t(w) * size_t(h) * 9;
  const bool keep = points * 4 <= taps;
  std::vector<gfx::float4> samples(keep ? points : 0);
  std::vector<uint8_t> made(samples.size(), 0);
  auto sample = [&](int ui, int vi) -> gfx::float4 {
    if (!keep) return at(ui, vi);
    const size_t k = size_t(vi) * us.size() + size_t(ui);
    if (!made[k]) {
      samples[k] = at(ui, vi);
      made[k] = 1;
    }
    return samples[k];
  };
  // Written as an unblended draw writes a shader's colours.
  gfx::blend_state copy;
  copy.enabled = false;
  std::vector<gfx::float4> out(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    const int* rv = &kv[size_t(y) * 9];
    for (int x = 0; x < w; ++x) {
      const int* ru = &ku[size_t(x) * 9];
      out[size_t(x)] = blur_taps([&](int i) { return sample(ru[i + 4], rv[i + 4]); });
    }
    gfx::blend_span_float(copy, out.data(), dst.row(y), w);
  }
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
  const float step = 1.0f / bw;
  // The vertical pass uses the same step, 1 / width, as the horizontal one.
  const float steps[2][2] = {{step, 0}, {0, step}};
  const bool shaded = r->shader_set("shd_hrz_blur");
  int img = -1;
  if (shaded && r->filter() && r->target_pixels(a)) {
    // The passes drawn through the shader, run here without the renderer: the same taps on the same texels,
    // pixel for pixel what the draws give, without a program call and four exact samples a tap per pixel.
    std::vector<gfx::pixmap> frames(1);
    gfx::pixmap& pa = frames[0];
    pa = *r->target_pixels(a);
    gfx::pixmap pb;
    for (int pass = 0; pass < 2; ++pass) {
      blur_pass(pa, pb, steps[0][0], steps[0][1]);
      blur_pass(pb, pa, steps[1][0], steps[1][1]);
    }
    // The shader is left as the draws leave it.
    r->shader_set_uniform("v_ps", {steps[1][0], steps[1][1]});
    img = r->image_create(std::move(frames), 0, 0, 1);
  } else {
    for (int pass = 0; pass < 2; ++pass) {
      r->push_target(b);
      r->shader_set_uniform("v_ps", {steps[0][0], steps[0][1]});
      r->draw_image_stretched(gfx::tex_ref::of_target(a), 0, 0, static_cast<float>(bw), static_cast<float>(bh));
      r->pop_target();
      r->push_target(a);
      r->shader_set_uniform("v_ps", {steps[1][0], steps[1][1]});
      r->draw_image_stretched(gfx::tex_ref::of_target(b), 0, 0, static_cast<float>(bw), static_cast<float>(bh));
      r->pop_target();
    }
    img = r->image_from_target(a, 0, 0, bw, bh, 0, 0);
  }
  r->shader_reset();
  r->set_blend_enabled(true);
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
