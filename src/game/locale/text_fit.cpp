// Rendering a text to pixels, finding its ink and fitting it into a box (see text_image.hpp).
// Kept apart from the image side so that the fitting rules can be checked without a renderer.
#include <algorithm>

#include "engine/runtime/log.hpp"
#include "engine/text/text_renderer.hpp"
#include "game/locale/text_image.hpp"

namespace game {

bool find_ink(const std::uint8_t* rgba, int width, int height, ink_box& out) {
  // The box starts inside out, so the first inked pixel sets all four edges through min and max. A
  // right edge still at -1 after the scan means that no pixel had ink.
  ink_box box{width, height, -1, -1};
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      // Even the faintest alpha counts as ink, so soft glyph edges widen the box.
      if (row[x * 4 + 3] == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  // On failure `out` keeps the caller's values, and each caller supplies its own fallback.
  if (box.right < 0) return false;
  out = box;
  return true;
}

void ink_centre(const std::uint8_t* rgba, int width, int height, float& x, float& y) {
  ink_box box;
  if (!find_ink(rgba, width, height, box)) {
    x = width / 2.0f;
    y = height / 2.0f;
    return;
  }
  // The edges are inclusive indices: ink in columns 2 to 5 gives 3.5, and the float divisor keeps
  // that half.
  x = (box.left + box.right) / 2.0f;
  y = (box.top + box.bottom) / 2.0f;
}

text_pixels render_text_pixels(engine::text::text_renderer& renderer, std::string_view text, int size, int style,
                               int max_width) {
  renderer.create(text, size, style, std::max(0, max_width));
  text_pixels out;
  out.width = renderer.width();
  out.height = renderer.height();
  // A text with no box returns here with empty rgba, which to_image later turns into -1.
  if (out.width <= 0 || out.height <= 0) return out;
  out.rgba = renderer.make();
  ink_centre(out.rgba.data(), out.width, out.height, out.xorig, out.yorig);
  return out;
}

fit_result fit_text(const std::function<text_pixels(int size)>& render, int size, int max_width, int max_height) {
  fit_result r;
  r.size = size;
  r.pixels = render(size);
  r.renders = 1;
  const auto too_big = [&](const text_pixels& p) {
    // An exact fit passes. Height is tested even when max_width is 0, which switches off only the
    // width test.
    return (max_width > 0 && p.width > max_width) || p.height > max_height;
  };
  while (too_big(r.pixels)) {
    // Testing before lowering keeps the loop from going under the floor: 8 can fall through 6 and
    // 4 to 2, while 7 stops at 3 because 1 is too small.
    if (r.size - 2 < UMS_RESIZE_MIN_SIZE) {
      engine::log_warn(engine::str("locale: text does not fit ", max_width, "x", max_height,
                                   " even at size ", r.size, "; kept at that size"));
      break;
    }
    r.size -= 2;
    r.pixels = render(r.size);
    ++r.renders;
  }
  return r;
}

}  // namespace game
