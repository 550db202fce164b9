// The platform text renderer: lays out and rasterises one text of any of the game's scripts.
// Owns: Pango layout (HarfBuzz shaping, bidirectional text, line breaking of Thai, Korean and Chinese, wrapping),
// the font-family setting and the fontconfig look-up behind it, and rasterising with Cairo into RGBA8 buffers.
// In the browser the page's canvas does the same with the same fonts (text_renderer_web.cpp, text_renderer.js).
// Not here: images and render targets (gfx), what the game does with the pixels (game/locale).
// Output is white ink with straight (not premultiplied) alpha; fully transparent pixels are white with alpha 0,
// so bilinear filtering of the image never pulls a dark fringe into the tinted text.
// Use: create() lays out, width()/height() report the box, make() fills a buffer of width × height × 4 bytes.
// One renderer per thread: Pango objects are not shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/text_style.hpp"

namespace engine::text {

class text_renderer {
 public:
  // The family when none is set: Noto Sans for Latin, Cyrillic, Greek; fontconfig adds the Noto fonts of
  // the other scripts by coverage, Han in its simplified Chinese forms.
  static constexpr const char* DEFAULT_FAMILY = "Noto Sans";
  // Sizes and boxes are clamped so that a bad caller cannot ask for a gigantic surface.
  static constexpr int MAX_SIZE = 1000;
  static constexpr int MAX_SIDE = 4096;  // 64 MiB of RGBA at most; a game text is a few hundred pixels

  text_renderer();
  ~text_renderer();
  text_renderer(const text_renderer&) = delete;
  text_renderer& operator=(const text_renderer&) = delete;

  // Font family for every later create(); "" restores the default. A family that fontconfig does not have is
  // logged once (per family) and the text falls back to the Noto fonts.
  void set_font_family(std::string_view family);
  const std::string& font_family() const { return family_; }
  // True when fontconfig has a font of that family name (not merely a substitute).
  static bool family_installed(std::string_view family);

  // TextRender_create: lays out `text` at `size` pixels with the style bits (text_style.hpp), wrapping lines at
  // `max_width` pixels (0 or less: no limit). "\n" starts a new line. Invalid UTF-8 is replaced, never fatal.
  void create(std::string_view text, int size, int style, int max_width);
  // TextRender_getWidth / TextRender_getHeight: the box of the laid-out text in pixels.
  int width() const { return width_; }
  int height() const { return height_; }
  // TextRender_make: draws the laid-out text into `rgba` (rows top to bottom, 4 bytes a pixel), which must be
  // exactly width() × height(); anything else is logged and leaves the buffer untouched (returns false).
  bool make(std::uint8_t* rgba, int buffer_width, int buffer_height) const;
  std::vector<std::uint8_t> make() const;

  // What the layout found, for tests and the contact sheet.
  int line_count() const;
  // Glyphs that no installed font could draw (drawn as hex boxes, "tofu").
  int unknown_glyph_count() const;
  // Horizontal position in pixels, within the box, of the leading edge of the character at `byte_index`.
  int cursor_x(std::size_t byte_index) const;
  // True when the first paragraph runs right to left.
  bool right_to_left() const;
  const std::string& text() const { return text_; }
  // Where the layout's own top-left lands in the box (the box also holds overhanging ink and the heavy
  // style's stroke), and the layout's logical size: the pen advance and line height that glyph atlases use.
  int layout_x() const { return layout_x_; }
  int layout_y() const { return layout_y_; }
  int logical_width() const { return logical_width_; }
  int logical_height() const { return logical_height_; }

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
  std::string family_;
  std::string text_;
  int width_ = 0;
  int height_ = 0;
  int layout_x_ = 0, layout_y_ = 0;
  int logical_width_ = 0, logical_height_ = 0;
};

}  // namespace engine::text
