// Bitmap fonts: a glyph atlas and the metrics to lay a string out with it.
// Owns: the atlas pixels (white glyphs, straight alpha), per-glyph placement, string measuring, alignment,
// scaling and the box-fitting scale `text_scale_box`. Not here: making the atlas (engine/text/font_atlas.hpp
// rasterises it with the text renderer), localised texts (those are rendered once into images instead).
// Limits: one glyph per code point, no kerning, no shaping: meant for digits, signs and Latin letters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/pixmap.hpp"

namespace engine::gfx {

class renderer;

// Alignment codes, as the game passes them: 0 left / top, 1 centre / middle, 2 right / bottom.
enum class halign : int { left = 0, centre = 1, right = 2 };
enum class valign : int { top = 0, middle = 1, bottom = 2 };

struct font_glyph {
  char32_t code = 0;
  int atlas_x = 0, atlas_y = 0, width = 0, height = 0;  // its pixels in the atlas
  int xoffset = 0, yoffset = 0;  // top-left of those pixels from the pen position at the line's top
  double advance = 0;            // how far the pen moves
};

// One glyph of a laid-out string: where its atlas pixels go, in destination units (already scaled).
struct glyph_quad {
  int atlas_x = 0, atlas_y = 0, width = 0, height = 0;
  double x = 0, y = 0, w = 0, h = 0;
};

class bitmap_font {
 public:
  bitmap_font() = default;
  bitmap_font(std::string name, int atlas_width, int atlas_height, std::vector<std::uint8_t> atlas_rgba,
              std::vector<font_glyph> glyphs, double line_height);

  const std::string& name() const { return name_; }
  int atlas_width() const { return atlas_width_; }
  int atlas_height() const { return atlas_height_; }
  const std::vector<std::uint8_t>& atlas_rgba() const { return atlas_; }
  double line_height() const { return line_height_; }
  bool empty() const { return glyphs_.empty(); }
  // The glyph drawn for `code`: its own, else '?', else nullptr (then the character only advances nothing).
  const font_glyph* find(char32_t code) const;

  // Unscaled size of a string: the widest line's advance, and the line height times the number of lines
  // ("\n" separates lines).
  double string_width(std::string_view text) const;
  double string_height(std::string_view text) const;
  // The scale at which `text` fits a box of `width` × `height`; callers apply it to both axes. 0 for a text
  // of no size (nothing to fit).
  double text_scale_box(double width, double height, std::string_view text) const;

  // Glyph placements for drawing `text` at (x, y) scaled by (xscale, yscale) and aligned to that point: every
  // line on its own horizontally, the block of lines as a whole vertically.
  std::vector<glyph_quad> layout(std::string_view text, double x, double y, double xscale, double yscale,
                                 halign h, valign v) const;

  // Makes the atlas an image of the renderer (once; later calls return the same id). The font does not own
  // the image: it lives as long as the renderer, like the fonts themselves, which last the whole run.
  int upload(renderer& r);
  int atlas_image() const { return atlas_image_; }
  // Draws `text` into the current target: aligned to (x, y), scaled, the white glyphs tinted by `colour`
  // (its alpha ignored) at opacity `alpha`. Draws nothing before upload().
  void draw(renderer& r, float x, float y, std::string_view text, float xscale = 1, float yscale = 1,
            rgba8 colour = WHITE, float alpha = 1, halign h = halign::left, valign v = valign::top) const;

 private:
  std::string name_;
  int atlas_width_ = 0, atlas_height_ = 0;
  std::vector<std::uint8_t> atlas_;
  std::vector<font_glyph> glyphs_;  // sorted by code
  double line_height_ = 0;
  int atlas_image_ = -1;
};

// UTF-8 to code points; a byte that starts no valid sequence becomes U+FFFD.
std::u32string decode_utf8(std::string_view text);

}  // namespace engine::gfx
