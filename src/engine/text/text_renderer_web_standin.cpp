// STAND-IN for the browser build until the canvas text back end (text_renderer_web.cpp) is there: every text
// lays out as an invisible box of roughly its size (half the pixel size per character, one line per "\n"), so
// layouts keep their shape and nothing is drawn. Delete this file once text_renderer_web.cpp exists (the build
// prefers it).
#include <algorithm>
#include <cstring>

#include "engine/runtime/log.hpp"
#include "engine/text/text_renderer.hpp"

namespace engine::text {

struct text_renderer::impl {
  int lines = 0;
};

text_renderer::text_renderer() : impl_(std::make_unique<impl>()) {}
text_renderer::~text_renderer() = default;

bool text_renderer::family_installed(std::string_view) { return false; }

void text_renderer::set_font_family(std::string_view family) { family_ = std::string(family); }

void text_renderer::create(std::string_view text, int size, int, int max_width) {
  text_ = std::string(text);
  size = std::clamp(size, 1, MAX_SIZE);
  int lines = 1, longest = 0, run = 0;
  for (unsigned char c : text) {
    if (c == '\n') {
      ++lines;
      run = 0;
      continue;
    }
    if ((c & 0xc0) != 0x80) longest = std::max(longest, ++run);  // characters, not bytes
  }
  int w = std::max(1, longest * size / 2);
  if (max_width > 0 && w > max_width) {
    lines += w / max_width;
    w = max_width;
  }
  impl_->lines = lines;
  width_ = logical_width_ = std::min(w, MAX_SIDE);
  height_ = logical_height_ = std::min(lines * size * 5 / 4, MAX_SIDE);
  layout_x_ = layout_y_ = 0;
}

bool text_renderer::make(std::uint8_t* rgba, int buffer_width, int buffer_height) const {
  if (!rgba || buffer_width != width_ || buffer_height != height_) {
    log_warn("text: buffer does not match the laid-out box");
    return false;
  }
  // White ink with alpha 0: transparent and fringe-free, as the real renderer's background.
  for (size_t i = 0; i < size_t(width_) * size_t(height_); ++i) {
    rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
    rgba[i * 4 + 3] = 0;
  }
  return true;
}

std::vector<std::uint8_t> text_renderer::make() const {
  std::vector<std::uint8_t> out(size_t(width_) * size_t(height_) * 4);
  if (!out.empty()) make(out.data(), width_, height_);
  return out;
}

int text_renderer::line_count() const { return impl_->lines; }
int text_renderer::unknown_glyph_count() const { return 0; }
int text_renderer::cursor_x(std::size_t) const { return 0; }
bool text_renderer::right_to_left() const { return false; }

}  // namespace engine::text
