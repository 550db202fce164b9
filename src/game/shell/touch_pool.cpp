#include "game/shell/touch_pool.hpp"

#include <cmath>
#include <limits>

#include "engine/gfx/renderer.hpp"

namespace game {

bool mtObj::mt_hit(double px, double py) const {
  if (image.sprite < 0 || !w().ctx().gfx) return false;
  const engine::gfx::image* img = w().ctx().gfx->image_get(image.sprite);
  if (!img || img->w() <= 0) return false;
  if (image_xscale == 0 || image_yscale == 0) return false;
  // Into the image's own pixels: undo the move, the rotation (counter-clockwise on a y-down screen), the scale.
  const double a = image_angle * M_PI / 180.0;
  const double dx = px - x, dy = py - y;
  const double rx = dx * std::cos(a) - dy * std::sin(a);
  const double ry = dx * std::sin(a) + dy * std::cos(a);
  const double ix = rx / image_xscale + img->xorig;
  const double iy = ry / image_yscale + img->yorig;
  if (!(ix >= 0 && iy >= 0 && ix < img->w() && iy < img->h())) return false;
  if (!mt_prec) return true;
  const size_t frame = img->frames.size() > 1 ? static_cast<size_t>(std::fmod(std::floor(image_index), static_cast<double>(img->frames.size()))) : 0;
  return img->frames[frame].at(static_cast<int>(ix), static_cast<int>(iy)).a > 0;
}

void obj_mtPool::on_create() {
  persistent = true;
}

void obj_mtPool::route_back_key() {
  auto& keys = w().input().keys_pressed;
  // One pass however many presses queued up (a script may hold a million): erasing them one by one was quadratic.
  const bool back = std::erase(keys, "Backspace") > 0;
  if (!back) return;
  engine::entity* taker = nullptr;
  for (auto e : w().all<engine::entity>()) {
    auto* t = dynamic_cast<back_key_taker*>(e.get());
    if (!t || !t->track_back_key || e->depth >= 99999) continue;
    if (!taker || e->depth < taker->depth) taker = e.get();
  }
  if (taker) taker->on_back_key();
}

void obj_mtPool::input_pass() {
  const engine::input_state& in = w().input();
  for (int k = 0; k < 5; ++k) {
    pressed[static_cast<size_t>(k)] = in.touches[static_cast<size_t>(k)].pressed;
    released[static_cast<size_t>(k)] = in.touches[static_cast<size_t>(k)].released;
  }
  route_back_key();

  mtObj* best = nullptr;
  int best_touch = -1;
  double best_depth = std::ldexp(1.0, 32);
  for (auto h : w().all<mtObj>()) {
    mtObj* e = h.get();
    if (!e || !e->mt_enable) continue;
    if (e->mt_global) {
      for (int k = 0; k < 5 && e->exists(); ++k) {
        const auto& t = in.touches[static_cast<size_t>(k)];
        if (pressed[static_cast<size_t>(k)]) {
          e->mt_globalDevId = k;
          e->mt_mouse_x = t.x;
          e->mt_mouse_y = t.y;
          e->on_press_anywhere();
        }
        if (released[static_cast<size_t>(k)] && e->exists()) {
          e->mt_mouse_x = t.x;
          e->mt_mouse_y = t.y;
          e->on_release_anywhere();
        }
        if (k == e->mt_globalDevId) {
          e->mt_mouse_x = t.x;
          e->mt_mouse_y = t.y;
        }
      }
    }
    for (int k = 0; k < 5 && e->exists() && e->mt_enable; ++k) {
      const auto& t = in.touches[static_cast<size_t>(k)];
      const bool hit = e->mt_hit(t.x, t.y);
      if (k == e->mt_devId_p) {
        e->mt_mouse_xprev = e->mt_mouse_x;
        e->mt_mouse_yprev = e->mt_mouse_y;
        e->mt_mouse_x = t.x;
        e->mt_mouse_y = t.y;
        e->mt_over = hit;
      }
      // Ties go to the later target: equal depths draw in creation order, so the later one is in front.
      if (pressed[static_cast<size_t>(k)] && hit && (e->depth < best_depth || (e->depth == best_depth && e != best))) {
        best = e;
        best_touch = k;
        best_depth = e->depth;
      }
      if (released[static_cast<size_t>(k)] && k == e->mt_devId_p) {
        if (hit) e->on_release();
        if (e->exists()) e->on_release_anywhere();
        e->mt_over = false;
        e->mt_devId_p = -1;
      }
    }
  }
  // The press goes out last, after every press anywhere of this frame; the target may have gone meanwhile.
  if (best && best->exists() && best->mt_enable) {
    const auto& t = in.touches[static_cast<size_t>(best_touch)];
    best->mt_devId_p = best_touch;
    best->mt_mouse_xprev = best->mt_mouse_x;
    best->mt_mouse_yprev = best->mt_mouse_y;
    best->mt_mouse_x = t.x;
    best->mt_mouse_y = t.y;
    best->mt_over = true;
    best->on_press();
  }
}

}  // namespace game
