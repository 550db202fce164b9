// Text images: a localised text rendered once into an image that screens draw, scale and tint.
// Owns: `_text_to_sprite`, `ums_resize` (shrink until the text fits a box), `text_sprite_align`, and the
// origin rule: an image's origin is the centre of the rectangle enclosing its non-transparent pixels.
// Not here: laying out and rasterising (engine/text/text_renderer.hpp), the texts (text_tables.cpp).
// Images are white on transparent, straight alpha: callers tint them when drawing. The caller owns each image
// and deletes it with the renderer's image_delete. No text is ever rendered per frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/runtime/context.hpp"

namespace engine::text {
class text_renderer;
}

namespace game {

// Rendered pixels of one text before they become an image.
struct text_pixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width × height × 4, straight alpha
  float xorig = 0, yorig = 0;      // centre of the ink
};

// The ink rectangle of straight-alpha pixels (inclusive pixel indices); false when no pixel has alpha.
struct ink_box {
  int left = 0, top = 0, right = -1, bottom = -1;
};
bool find_ink(const std::uint8_t* rgba, int width, int height, ink_box& out);
// Centre of the ink, ((left + right) / 2, (top + bottom) / 2); the box centre when there is no ink.
void ink_centre(const std::uint8_t* rgba, int width, int height, float& x, float& y);

// Lays out and rasterises one text; a negative maximum width means no limit.
text_pixels render_text_pixels(engine::text::text_renderer& renderer, std::string_view text, int size, int style,
                               int max_width);

// The smallest size ums_resize goes down to; at the floor it keeps the last image even if it does not fit.
inline constexpr int UMS_RESIZE_MIN_SIZE = 2;
// One attempt of the fitting loop: renders at `size` and reports the image's width and height.
struct fit_result {
  text_pixels pixels;
  int size = 0;     // the size of the image kept
  int renders = 0;  // how many times the text was rendered
};
// The fitting loop of ums_resize: render at `size`, and while wider than `max_width` (0: no width test) or
// taller than `max_height`, lower the size by 2 and render again.
fit_result fit_text(const std::function<text_pixels(int size)>& render, int size, int max_width, int max_height);

// `_text_to_sprite(text, size, style, max_width)`: a new image of the text, origin on its ink's centre.
// -1 when the context lacks a renderer, or for a text with no box. The size has no default: a call with the
// text alone does not compile, so it can make nothing.
int _text_to_sprite(const engine::context& ctx, std::string_view text, int size, int style = 0, int max_width = 0);

// `ums_resize(size, text, style, max_width, max_height)`: the text at the largest size (from `size` down in
// steps of 2) whose image fits max_width × max_height. With three arguments: rendered once, no width limit.
// Note the order: size first, then text (the reverse of _text_to_sprite).
int ums_resize(const engine::context& ctx, int size, std::string_view text, int style);
int ums_resize(const engine::context& ctx, int size, std::string_view text, int style, int max_width,
               int max_height = 1000);

// Moves the image's origin within its ink rectangle: horizontal 0 left, 1 centre, 2 right; vertical 0 top,
// 1 middle, 2 bottom. With (1, 1) it keeps the ink-centred origin _text_to_sprite gave. False for an unknown
// image or code.
bool text_sprite_align(const engine::context& ctx, int image, int halign, int valign);

}  // namespace game
