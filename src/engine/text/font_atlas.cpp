// Glyph atlas building (see font_atlas.hpp).
#include "engine/text/font_atlas.hpp"

#include <algorithm>
#include <cstring>

namespace engine::text {

namespace {

// One rendered character, held until all are measured, because the atlas width depends on the
// widest. Without ink, as for a space, it takes no room in the atlas but keeps its advance.
struct raster {
  char32_t code;
  std::string utf8;
  int width, height, layout_x, layout_y, advance;
  bool ink;
  std::vector<std::uint8_t> rgba;
};

// Splits the code into groups of six bits behind a lead byte that tells the length: U+20AC becomes
// e2 82 ac.
std::string encode_utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xc0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xe0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    s += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    s += static_cast<char>(0xf0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    s += static_cast<char>(0x80 | (c & 0x3f));
  }
  return s;
}

}  // namespace

gfx::bitmap_font make_bitmap_font(text_renderer& renderer, const font_atlas_options& options) {
  std::vector<raster> glyphs;
  std::u32string codes = gfx::decode_utf8(options.characters);
  // Sorting comes first because unique drops only neighbouring repeats.
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  for (char32_t c : codes) {
    if (c == U'\n' || c == U'\r' || c == 0xfffd) continue;
    raster r{c, encode_utf8(c), 0, 0, 0, 0, 0, false, {}};
    // The one renderer is reused for each character, so its measures and pixels must be taken
    // before the next create.
    renderer.create(r.utf8, options.size, options.style, 0);
    r.width = renderer.width();
    r.height = renderer.height();
    r.layout_x = renderer.layout_x();
    r.layout_y = renderer.layout_y();
    r.advance = renderer.logical_width();
    r.rgba = renderer.make();
    // Looks at the alpha bytes alone, every fourth from index 3.
    for (std::size_t i = 3; i < r.rgba.size(); i += 4) {
      if (r.rgba[i] != 0) {
        r.ink = true;
        break;
      }
    }
    glyphs.push_back(std::move(r));
  }
  // The line height is the layout's, not the tallest glyph's, so lines stack the same way as rendered text.
  renderer.create("0", options.size, options.style, 0);
  const double line_height = renderer.logical_height();

  // Shelf packing: glyphs left to right in rows of a fixed width, each row as tall as its tallest glyph.
  const int gap = std::max(0, options.spacing);
  int atlas_width = std::max(64, options.size * 12);
  // The widest glyph with a gap on both sides must fit, or it would overrun even a fresh row.
  for (const raster& r : glyphs) atlas_width = std::max(atlas_width, r.width + 2 * gap);
  int pen_x = gap, pen_y = gap, row_h = 0;
  std::vector<gfx::font_glyph> placed;
  for (const raster& r : glyphs) {
    gfx::font_glyph g;
    g.code = r.code;
    g.advance = r.advance;
    g.xoffset = -r.layout_x;
    g.yoffset = -r.layout_y;
    if (r.ink) {
      // With a gap of 1 and a width of 64, a glyph 14 wide at pen_x 50 needs 65 and starts a new
      // row.
      if (pen_x + r.width + gap > atlas_width) {
        pen_x = gap;
        pen_y += row_h + gap;
        row_h = 0;
      }
      g.atlas_x = pen_x;
      g.atlas_y = pen_y;
      g.width = r.width;
      g.height = r.height;
      pen_x += r.width + gap;
      row_h = std::max(row_h, r.height);
    }
    // Glyphs without ink are added too, so placed[i] and glyphs[i] stay the same character for the
    // copy below.
    placed.push_back(g);
  }
  // pen_y is the top of the last row, whose height is not yet counted in it.
  const int atlas_height = pen_y + row_h + gap;
  // Transparent white, as the text renderer's own empty pixels.
  std::vector<std::uint8_t> atlas(static_cast<std::size_t>(atlas_width) * atlas_height * 4, 255);
  for (std::size_t i = 3; i < atlas.size(); i += 4) atlas[i] = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const gfx::font_glyph& g = placed[i];
    for (int y = 0; y < g.height; ++y) {
      // Copied row by row, since a row of the atlas is longer than a row of the glyph.
      std::memcpy(&atlas[(static_cast<std::size_t>(g.atlas_y + y) * atlas_width + g.atlas_x) * 4],
                  &glyphs[i].rgba[static_cast<std::size_t>(y) * g.width * 4], static_cast<std::size_t>(g.width) * 4);
    }
  }
  return gfx::bitmap_font(options.name, atlas_width, atlas_height, std::move(atlas), std::move(placed), line_height);
}

}  // namespace engine::text
