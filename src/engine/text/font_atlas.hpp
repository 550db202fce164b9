// Glyph atlases for bitmap fonts, rasterised at start-up by the text renderer, so no font asset is needed.
// Owns: choosing, rasterising and packing the glyphs. Not here: the font's layout (gfx/bitmap_font.hpp).
#pragma once

#include <string>

#include "engine/gfx/bitmap_font.hpp"
#include "engine/text/text_renderer.hpp"

namespace engine::text {

// Digits, the signs of sums and dates, and the Latin letters.
inline constexpr const char* ATLAS_CHARACTERS =
    " 0123456789+-=?!.,:;/()%#*'\"_<>"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct font_atlas_options {
  std::string name;
  int size = 32;  // text size in pixels
  int style = 0;  // style bits of text_style.hpp
  std::string characters = ATLAS_CHARACTERS;
  int spacing = 2;  // empty pixels between glyphs, so bilinear filtering never picks up a neighbour
};

// Renders each of the characters on its own and packs them in rows into one atlas. Uses the renderer's
// current font family.
gfx::bitmap_font make_bitmap_font(text_renderer& renderer, const font_atlas_options& options);

}  // namespace engine::text
