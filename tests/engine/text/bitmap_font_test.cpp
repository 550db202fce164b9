// Bitmap fonts built from the text renderer: a complete atlas, measuring, box fitting and alignment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/gfx/bitmap_font.hpp"
#include "engine/text/font_atlas.hpp"

namespace {

using engine::gfx::bitmap_font;
using engine::gfx::glyph_quad;
using engine::gfx::halign;
using engine::gfx::valign;

const bitmap_font& font() {
  static const bitmap_font f = [] {
    engine::text::text_renderer r;
    return engine::text::make_bitmap_font(r, {"fnt_test", 40, 5});
  }();
  return f;
}

TEST(BitmapFont, AtlasHoldsEveryCharacterWithoutOverlap) {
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

TEST(BitmapFont, WidthIsTheSumOfAdvancesOfTheWidestLine) {
  const bitmap_font& f = font();
  double sum = 0;
  for (char c : std::string("10 + 0 = ?")) sum += f.find(static_cast<char32_t>(c))->advance;
  EXPECT_DOUBLE_EQ(f.string_width("10 + 0 = ?"), sum);
  EXPECT_DOUBLE_EQ(f.string_width("7\n10 + 0 = ?\n1"), sum);
  EXPECT_DOUBLE_EQ(f.string_height("1\n2\n3"), 3 * f.line_height());
  // Figures share one advance, so a year or a sum keeps its width whatever the digits.
  EXPECT_DOUBLE_EQ(f.string_width("2011"), f.string_width("1988"));
}

TEST(BitmapFont, TextScaleBoxFitsTheBoxAndTouchesOneSide) {
  const bitmap_font& f = font();
  struct box_case {
    double w, h;
    const char* text;
  };
  const box_case cases[] = {{300, 40, "10 + 0 = ?"}, {80, 400, "10 + 0 = ?"}, {120, 90, "7"}, {50, 50, "2\n3"}};
  for (const box_case& c : cases) {
    const double s = f.text_scale_box(c.w, c.h, c.text);
    const double w = f.string_width(c.text) * s, h = f.string_height(c.text) * s;
    EXPECT_LE(w, c.w + 1e-9) << c.text;
    EXPECT_LE(h, c.h + 1e-9) << c.text;
    EXPECT_TRUE(std::abs(w - c.w) < 1e-9 || std::abs(h - c.h) < 1e-9) << c.text;
  }
  EXPECT_EQ(f.text_scale_box(100, 100, ""), 0);
  EXPECT_EQ(f.text_scale_box(0, 100, "1"), 0);
}

struct span {
  double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
};

span pen_span(const bitmap_font& f, const char* text, double x, double y, double s, halign h, valign v) {
  // Where the ink lands, relative to the left/top-aligned layout of the same text at the same point.
  span out;
  for (const glyph_quad& q : f.layout(text, x, y, s, s, h, v)) {
    out.left = std::min(out.left, q.x);
    out.right = std::max(out.right, q.x + q.w);
    out.top = std::min(out.top, q.y);
    out.bottom = std::max(out.bottom, q.y + q.h);
  }
  return out;
}

TEST(BitmapFont, AlignmentShiftsByTheScaledSize) {
  const bitmap_font& f = font();
  const char* text = "10 + 0 = ?";
  const double s = 1.7, w = f.string_width(text) * s, h = f.string_height(text) * s;
  const span base = pen_span(f, text, 100, 50, s, halign::left, valign::top);
  const struct {
    halign h;
    valign v;
    double dx, dy;
  } cases[] = {{halign::centre, valign::middle, -w / 2, -h / 2},
               {halign::right, valign::bottom, -w, -h},
               {halign::centre, valign::top, -w / 2, 0},
               {halign::left, valign::bottom, 0, -h}};
  for (const auto& c : cases) {
    const span got = pen_span(f, text, 100, 50, s, c.h, c.v);
    EXPECT_NEAR(got.left - base.left, c.dx, 1e-9);
    EXPECT_NEAR(got.top - base.top, c.dy, 1e-9);
  }
}

TEST(BitmapFont, EachLineIsCentredOnItsOwn) {
  const bitmap_font& f = font();
  const auto lines = f.layout("1\n111", 0, 0, 1, 1, halign::centre, valign::top);
  ASSERT_EQ(lines.size(), 4u);
  const double one = f.find(U'1')->advance;
  // The single figure of line 1 sits where the middle figure of line 2 sits.
  EXPECT_NEAR(lines[0].x, lines[2].x, 1e-9);
  EXPECT_NEAR(lines[1].x + one, lines[2].x, 1e-9);
  EXPECT_NEAR(lines[1].y, lines[0].y + f.line_height(), 1e-9);
}

TEST(BitmapFont, UnknownCharactersDrawAsQuestionMarks) {
  const bitmap_font& f = font();
  const auto unknown = f.layout("\xE2\x82\xAC", 0, 0, 1, 1, halign::left, valign::top);  // euro sign
  const auto question = f.layout("?", 0, 0, 1, 1, halign::left, valign::top);
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0].atlas_x, question[0].atlas_x);
  EXPECT_EQ(unknown[0].atlas_y, question[0].atlas_y);
}

TEST(BitmapFont, DecodesUtf8AndReplacesBrokenBytes) {
  EXPECT_EQ(engine::gfx::decode_utf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), U"a\u00e9\u20ac\U0001F600");
  EXPECT_EQ(engine::gfx::decode_utf8("\xff" "a"), U"\ufffda");
  EXPECT_EQ(engine::gfx::decode_utf8("a\xE2\x82"), U"a\ufffd\ufffd");  // cut short at the end
  EXPECT_EQ(engine::gfx::decode_utf8("\xC3" "b"), U"\ufffdb");
}

}  // namespace
