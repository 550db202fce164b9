// Renderer shortcuts: results of plain draws reached by a faster road, built on the renderer's own calls.
// Owns: the measured stamp (a white brush's alpha sampled once through the fast paths, then laid as a dab) and
// the backdrop copy (an opaque full-frame picture copied once and laid again while nothing it depends on changed).
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/gfx/renderer.hpp"

namespace engine::gfx {

namespace {

// The largest stamp measured in the scratch target; bigger ones (a bucket's) are drawn the plain way.
constexpr int MAX_MEASURED_SIDE = 512;

// The blends a measured stamp may be laid in: they keep the target where the stamp's alpha is 0.
bool stamp_blend(const blend_mode& m) {
  return m.src_colour == blend_factor::src_alpha && m.dst_colour == blend_factor::inv_src_alpha &&
         m.dst_alpha == blend_factor::inv_src_alpha &&
         (m.src_alpha == blend_factor::src_alpha || m.src_alpha == blend_factor::one);
}

}  // namespace

bool renderer::draw_stamp(int alpha_picture, float fx, float fy, float scale, rgba8 tint, int& scratch) {
  const image* img = image_get(alpha_picture);
  if (!img || img->w() <= 0 || !(scale > 0)) return false;
  if (current_target() < 0 || current_transform() != affine{} || !blend_.enabled || !stamp_blend(blend_.mode))
    return false;
  if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > 1e6f || std::fabs(fy) > 1e6f) return false;
  // The stamp's box with a pixel to spare on each side.
  const int x0 = static_cast<int>(std::floor(fx - img->xorig * scale)) - 1;
  const int y0 = static_cast<int>(std::floor(fy - img->yorig * scale)) - 1;
  const int sw = static_cast<int>(std::ceil(img->w() * scale)) + 3;
  const int sh = static_cast<int>(std::ceil(img->h() * scale)) + 3;
  if (sw > MAX_MEASURED_SIDE || sh > MAX_MEASURED_SIDE) return false;
  if (!target_exists(scratch) || target_w(scratch) != sw || target_h(scratch) != sh) {
    target_free(scratch);
    scratch = target_create(sw, sh);
  }
  if (!push_target(scratch)) return false;
  const blend_state was = blend_;
  clear(BLACK, 0);
  blend_.enabled = false;
  blend_.mask = {};
  draw_params p;
  p.xscale = p.yscale = scale;
  // Whole-pixel shifts of a float below 2^24 are exact, so every pixel samples the brush where the stamp would.
  draw_image(tex_ref::of_image(alpha_picture), fx - static_cast<float>(x0), fy - static_cast<float>(y0), p);
  blend_ = was;
  pop_target();
  const pixmap* measured = target_pixels(scratch);
  if (!measured) return false;
  // Only the box of pixels the stamp covers is laid: where its alpha is 0 the blends keep the target as it is.
  int bx0 = sw, bx1 = -1, by0 = sh, by1 = -1;
  for (int j = 0; j < sh; ++j) {
    const uint8_t* row = measured->row(j);
    for (int i = 0; i < sw; ++i)
      if (row[size_t(i) * 4] != 0) {
        bx0 = std::min(bx0, i), bx1 = std::max(bx1, i);
        by0 = std::min(by0, j), by1 = j;
      }
  }
  if (bx1 < 0) return true;
  pixmap dab(bx1 - bx0 + 1, by1 - by0 + 1);
  for (int j = 0; j < dab.h; ++j) {
    const uint8_t* from = measured->row(by0 + j) + size_t(bx0) * 4;
    uint8_t* to = dab.row(j);
    for (int i = 0; i < dab.w; ++i) {
      to[i * 4] = tint.r;
      to[i * 4 + 1] = tint.g;
      to[i * 4 + 2] = tint.b;
      to[i * 4 + 3] = from[i * 4];
    }
  }
  std::vector<pixmap> frames;
  frames.push_back(std::move(dab));
  const int id = image_create(std::move(frames));
  if (id < 0) return false;
  draw_image(tex_ref::of_image(id), static_cast<float>(x0 + bx0), static_cast<float>(y0 + by0));
  image_delete(id);
  return true;
}

namespace {

// Ordinary drawing into the main target with its view: the state a backdrop copy is taken in.
bool plain_state(const renderer& gfx) {
  const blend_state& b = gfx.blend();
  return gfx.current_target() == gfx.main_target() && gfx.main_target() >= 0 && b.enabled &&
         b.mode == blend_mode::normal() && b.mask == colour_mask{} && gfx.shader_current().empty();
}

// Every texel opaque, and the picture placed at (x, y) covers the whole main target unrotated: then what it
// leaves in the main target does not depend on what lay there before.
bool covers_opaquely(const renderer& gfx, int image, double x, double y) {
  const engine::gfx::image* img = gfx.image_get(image);
  const pixmap* main = gfx.target_pixels(gfx.main_target());
  if (!img || img->frames.empty() || !main) return false;
  const pixmap& f = img->frames[0];
  for (size_t i = 3; i < f.px.size(); i += 4)
    if (f.px[i] != 255) return false;
  const affine t = gfx.current_transform();
  if (t.b != 0 || t.c != 0 || t.a <= 0 || t.d <= 0) return false;
  const double x0 = x - img->xorig, y0 = y - img->yorig;
  return t.px(x0, y0) <= 0 && t.py(x0, y0) <= 0 && t.px(x0 + img->w(), y0) >= main->w &&
         t.py(x0, y0 + img->h()) >= main->h;
}

}  // namespace

void renderer::draw_backdrop(int image, float x, float y, backdrop_copy& b) {
  const int main = main_target();
  const backdrop_copy::key now{image, main, target_w(main), target_h(main), current_transform(), filter()};
  const bool plain = plain_state(*this);
  if (plain && b.covers && b.made_for == now && target_exists(b.target) && push_target(main)) {
    const bool was = blend_.enabled;
    blend_.enabled = false;
    draw_image(tex_ref::of_target(b.target), 0, 0);
    blend_.enabled = was;
    pop_target();
    return;
  }
  draw_image(tex_ref::of_image(image), x, y);
  if (!plain) return;
  // The first frame of a key only draws the picture (that frame already makes its premultiplied copy and draws it
  // scaled, the first frame of a scene): whether it covers, and the copy, wait for the next frame with the same
  // key. Whether it covers is worked out once for each key: a picture that does not is not scanned again.
  if (b.made_for != now) {
    b.made_for = now;
    b.covers = false;
    b.scanned = false;
    return;
  }
  if (!b.scanned) {
    b.scanned = true;
    b.covers = covers_opaquely(*this, image, x, y);
  }
  // Memory made ahead for the copy is taken once, or let go: it is of another size, or no copy is made.
  const auto let_go_of_buffer = [&b] {
    b.buffer = {};
    b.buffer_coming = false;
  };
  if (!b.covers) {
    let_go_of_buffer();
    return;
  }
  if (!target_exists(b.target) || target_w(b.target) != now.main_w || target_h(b.target) != now.main_h) {
    target_free(b.target);
    b.target = -1;
    if (b.buffer.w == now.main_w && b.buffer.h == now.main_h) b.target = target_adopt(std::exchange(b.buffer, {}));
    if (b.target >= 0 || !b.buffer.empty()) let_go_of_buffer();
    if (b.buffer_coming) return;
    if (b.target < 0) b.target = target_create(now.main_w, now.main_h);
  }
  if (!push_target(b.target)) return;
  const bool was = blend_.enabled;
  blend_.enabled = false;
  draw_image(tex_ref::of_target(main), 0, 0);
  blend_.enabled = was;
  pop_target();
  // Later frames lay the copy: the picture's own premultiplied copy (twice its size) would only wait for the
  // next change of the key.
  image_drop_copies(image);
}

void renderer::backdrop_free(backdrop_copy& b) {
  target_free(b.target);
  b.target = -1;
  b.made_for = {};
  b.covers = false;
  b.scanned = false;
  b.buffer = {};
  b.buffer_coming = false;
}

}  // namespace engine::gfx
