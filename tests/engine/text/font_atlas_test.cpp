// The bitmap font the text renderer makes: every character of the atlas present, its own glyph, inked, and
// packed without overlap, white ink on transparent white; figures of one advance. (Measuring, layout and
// drawing of any bitmap font are tested in tests/engine/gfx with a hand-made atlas.)
#include <gtest/gtest.h>

#include "engine/gfx/bitmap_font.hpp"
#include "engine/text/font_atlas.hpp"

namespace {

using engine::gfx::bitmap_font;

const bitmap_font& font() {
  static const bitmap_font f = [] {
    engine::text::text_renderer r;
    return engine::text::make_bitmap_font(r, {"fnt_test", 40, 5});
  }();
  return f;
}

TEST(FontAtlas, HoldsEveryCharacterWithoutOverlap) {
  const bitmap_font& f = font();
  const std::u32string codes = engine::gfx::decode_utf8(engine::text::ATLAS_CHARACTERS);
  std::vector<const engine::gfx::font_glyph*> inked;
  for (char32_t c : codes) {
    const auto* g = f.find(c);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->code, c) << "character " << static_cast<unsigned>(c) << " fell back";
    EXPECT_GT(g->advance, 0);
    if (c == U' ') {
      EXPECT_EQ(g->width, 0);
      continue;
    }
    ASSERT_GT(g->width, 0) << static_cast<char>(c);
    EXPECT_LE(g->atlas_x + g->width, f.atlas_width());
    EXPECT_LE(g->atlas_y + g->height, f.atlas_height());
    inked.push_back(g);
  }
  for (std::size_t i = 0; i < inked.size(); ++i) {
    for (std::size_t j = i + 1; j < inked.size(); ++j) {
      const auto* a = inked[i];
      const auto* b = inked[j];
      const bool apart = a->atlas_x + a->width <= b->atlas_x || b->atlas_x + b->width <= a->atlas_x ||
                         a->atlas_y + a->height <= b->atlas_y || b->atlas_y + b->height <= a->atlas_y;
      EXPECT_TRUE(apart) << static_cast<char>(a->code) << " overlaps " << static_cast<char>(b->code);
    }
  }
  // White ink on transparent white, straight alpha.
  const auto& px = f.atlas_rgba();
  ASSERT_EQ(px.size(), static_cast<std::size_t>(f.atlas_width()) * f.atlas_height() * 4);
  long ink = 0;
  for (std::size_t i = 0; i < px.size(); i += 4) {
    ASSERT_EQ(px[i] & px[i + 1] & px[i + 2], 255);
    ink += px[i + 3] > 0;
  }
  EXPECT_GT(ink, 1000);
}

TEST(FontAtlas, FiguresShareOneAdvance) {
  // So a year or a sum keeps its width whatever the digits.
  EXPECT_DOUBLE_EQ(font().string_width("2011"), font().string_width("1988"));
}

}  // namespace
