// Text images (see text_image.hpp).
// The pixels go straight from the text renderer's buffer into a new image: our renderer is in software, so
// the render target the pixels would otherwise pass through would only be a copy.
#include "game/locale/text_image.hpp"

#include <algorithm>

#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"
#include "engine/text/text_renderer.hpp"

namespace game {

namespace {

bool renderers_ready(const engine::context& ctx) {
  // Both are checked here because the callers go on to dereference ctx.text and ctx.gfx without
  // another test.
  if (ctx.text && ctx.gfx) return true;
  engine::log_error("locale: a text image was asked for before the text renderer and the renderer were set");
  return false;
}

int to_image(const engine::context& ctx, const text_pixels& p) {
  // No image is created in this case, so the caller has nothing to delete.
  if (p.width <= 0 || p.height <= 0) return -1;
  return ctx.gfx->image_create_from_pixels(p.width, p.height, p.rgba.data(), p.xorig, p.yorig);
}

}  // namespace

int _text_to_sprite(const engine::context& ctx, std::string_view text, int size, int style, int max_width) {
  if (!renderers_ready(ctx)) return -1;
  return to_image(ctx, render_text_pixels(*ctx.text, text, size, style, max_width));
}

int ums_resize(const engine::context& ctx, int size, std::string_view text, int style) {
  // No fitting happens in this overload: the size is used as given, and 0 lifts the width limit.
  return _text_to_sprite(ctx, text, size, style, 0);
}

int ums_resize(const engine::context& ctx, int size, std::string_view text, int style, int max_width,
               int max_height) {
  if (!renderers_ready(ctx)) return -1;
  // The same max_width limits the layout and the fit test. Attempts stay plain pixels, so only the
  // size finally kept becomes an image and rejected ones leave nothing to delete.
  const fit_result fit = fit_text(
      [&](int s) { return render_text_pixels(*ctx.text, text, s, style, max_width); }, size, max_width,
      max_height);
  return to_image(ctx, fit.pixels);
}

bool text_sprite_align(const engine::context& ctx, int image, int halign, int valign) {
  if (!ctx.gfx || halign < 0 || halign > 2 || valign < 0 || valign > 2) return false;
  const engine::gfx::image* img = ctx.gfx->image_get(image);
  if (!img || img->frames.empty()) return false;
  // The ink is measured on the first frame alone.
  const engine::gfx::pixmap& px = img->frames[0];
  ink_box box;
  // A fully transparent image is aligned by its whole box, with w - 1 and h - 1 because the edges
  // are inclusive.
  if (!find_ink(px.px.data(), px.w, px.h, box)) box = {0, 0, px.w - 1, px.h - 1};
  // With ink in columns 4 to 9, the codes 0, 1 and 2 give 4, 6.5 and 9.
  const float x = halign == 0 ? box.left : halign == 1 ? (box.left + box.right) / 2.0f : box.right;
  const float y = valign == 0 ? box.top : valign == 1 ? (box.top + box.bottom) / 2.0f : box.bottom;
  return ctx.gfx->image_set_origin(image, x, y);
}

}  // namespace game
