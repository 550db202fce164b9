// Style bits of the text renderer: one integer, passed unchanged from the game to the renderer.
// Owns: the meaning of each bit and its decoding. Not here: layout and rasterising (text_renderer.cpp).
// The game uses four values: 6 ordinary texts, 22 links, 5 the age gate's title and "OK", 4 its "Cancel".
//   4 = centred                      regular face
//   5 = centred + bold               bold face
//   6 = centred + heavy              regular face thickened by a stroke of its own outline
//   22 = 6 + underline               the same heavy text, underlined (differs from 6 in bit 16 only)
#pragma once

namespace engine::text {

// Bit values. Bits not listed are ignored, so an unknown style still renders.
enum style_bit : int {
  STYLE_BOLD = 1,       // the font's bold face (synthesised by the font machinery where a script has none)
  STYLE_HEAVY = 2,      // outline stroked at 6% of the size: rounder, chunkier letters in every script
  STYLE_CENTRED = 4,    // each line centred in the text's box; without it lines start at the paragraph's
                        // start side (left for left-to-right scripts, right for Arabic, Persian, Hebrew)
  STYLE_ITALIC = 8,     // the italic (or oblique) face
  STYLE_UNDERLINE = 16  // a single underline under every line (links)
};

struct text_style {
  bool bold = false;
  bool heavy = false;
  bool centred = false;
  bool italic = false;
  bool underline = false;

  static constexpr text_style from_bits(int bits) {
    text_style s;
    s.bold = (bits & STYLE_BOLD) != 0;
    s.heavy = (bits & STYLE_HEAVY) != 0;
    s.centred = (bits & STYLE_CENTRED) != 0;
    s.italic = (bits & STYLE_ITALIC) != 0;
    s.underline = (bits & STYLE_UNDERLINE) != 0;
    return s;
  }
};

// Stroke width of the heavy style, as a fraction of the text size.
inline constexpr double HEAVY_STROKE = 0.06;

}  // namespace engine::text
