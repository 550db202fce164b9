// Bitmap fonts built from the text renderer: a complete atlas, measuring, box fitting, alignment, and drawing
// through the renderer with tint, opacity and scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/gfx/bitmap_font.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/text/font_atlas.hpp"

namespace {

using engine::gfx::bitmap_font;
using engine::gfx::glyph_quad;
using engine::gfx::halign;
using engine::gfx::valign;

// Built once and shared, since making the atlas is the costly part. The renderer that made it is
// gone after the lambda, so the font must own its atlas. It is const and never uploaded itself:
// drawing tests upload a copy, and NothingIsDrawnBeforeUpload relies on that.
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
    // find() answers an unknown character with a substitute glyph, so a non-null result proves
    // nothing; the glyph's own code must match.
    EXPECT_EQ(g->code, c) << "character " << static_cast<unsigned>(c) << " fell back";
    EXPECT_GT(g->advance, 0);
    // A space moves the pen but has no ink, so it takes no atlas area and stays out of the overlap
    // check.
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
      // Two rectangles are apart when one ends at or before the start of the other on either axis.
      // Touching edges are allowed: x 0 with width 10 and x 10 share no pixel.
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
    // The AND of the three colour bytes is 255 only if each of them is 255. Transparent pixels are
    // included, because filtering blends their colour into the glyph edges.
    ASSERT_EQ(px[i] & px[i + 1] & px[i + 2], 255);
    ink += px[i + 3] > 0;
  }
  EXPECT_GT(ink, 1000);
}

TEST(BitmapFont, WidthIsTheSumOfAdvancesOfTheWidestLine) {
  const bitmap_font& f = font();
  double sum = 0;
  // A plain sum matches only while the font applies no kerning between pairs.
  for (char c : std::string("10 + 0 = ?")) sum += f.find(static_cast<char32_t>(c))->advance;
  EXPECT_DOUBLE_EQ(f.string_width("10 + 0 = ?"), sum);
  // The widest line is in the middle, so taking the first or last line, or adding all three, would
  // fail.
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
    // Not exceeding either side while touching one leaves a single answer, the smaller of the two
    // ratios. A text of 100 by 40 in a box of 300 by 40 would get min(3, 1) = 1.
    const double s = f.text_scale_box(c.w, c.h, c.text);
    const double w = f.string_width(c.text) * s, h = f.string_height(c.text) * s;
    EXPECT_LE(w, c.w + 1e-9) << c.text;
    EXPECT_LE(h, c.h + 1e-9) << c.text;
    EXPECT_TRUE(std::abs(w - c.w) < 1e-9 || std::abs(h - c.h) < 1e-9) << c.text;
  }
  // With no width there is nothing to divide by, so the scale is expected to be 0 and not
  // infinite.
  EXPECT_EQ(f.text_scale_box(100, 100, ""), 0);
  EXPECT_EQ(f.text_scale_box(0, 100, "1"), 0);
}

// Starts inverted so that the first quad replaces all four bounds.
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
  // Comparing with this layout cancels the side bearings, so the differences below are pure
  // alignment shifts.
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
  // Quads come in reading order: index 0 is the figure of the first line, 1 to 3 those of the
  // second. With an advance of a, the first line starts at -a/2 and the second at -3a/2, which
  // puts its middle figure at -a/2 as well.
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
  // Three bytes, one character: a single quad shows that the text was decoded before the lookup.
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0].atlas_x, question[0].atlas_x);
  EXPECT_EQ(unknown[0].atlas_y, question[0].atlas_y);
}

TEST(BitmapFont, DecodesUtf8AndReplacesBrokenBytes) {
  EXPECT_EQ(engine::gfx::decode_utf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), U"a\u00e9\u20ac\U0001F600");
  // The literal is split because a hex escape takes every hex digit that follows, and "a" is one.
  // The same goes for the "b" below.
  EXPECT_EQ(engine::gfx::decode_utf8("\xff" "a"), U"\ufffda");
  EXPECT_EQ(engine::gfx::decode_utf8("a\xE2\x82"), U"a\ufffd\ufffd");  // cut short at the end
  // The broken lead byte must not swallow the letter after it.
  EXPECT_EQ(engine::gfx::decode_utf8("\xC3" "b"), U"\ufffdb");
}

}  // namespace

// --- drawing through the renderer ---------------------------------------------------------------------------------

namespace {

// The bounds start inverted, and right stays -1 when no pixel was drawn, which callers use to
// detect an empty result.
struct drawn {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  int max_alpha = 0;
  bool tinted = true;  // every fully opaque pixel has the tint's colour
};

drawn draw_into_target(const bitmap_font& source, const char* text, float x, float y, float scale, float alpha,
                       halign h, valign v) {
  engine::gfx::renderer r;
  // The upload ties a font to this renderer, so a copy takes it and the shared font stays as it
  // was.
  bitmap_font f = source;
  f.upload(r);
  const int target = r.target_create(400, 200);
  r.push_target(target);
  // Cleared to zero alpha, so any pixel with alpha left afterwards came from the text.
  r.clear(engine::gfx::WHITE, 0);
  f.draw(r, x, y, text, scale, scale, {49, 144, 223, 255}, alpha, h, v);
  r.pop_target();
  drawn d;
  for (int py = 0; py < 200; ++py) {
    for (int px = 0; px < 400; ++px) {
      const engine::gfx::rgba8 c = r.target_get_pixel(target, px, py);
      if (c.a == 0) continue;
      d.left = std::min(d.left, px), d.right = std::max(d.right, px);
      d.top = std::min(d.top, py), d.bottom = std::max(d.bottom, py);
      d.max_alpha = std::max<int>(d.max_alpha, c.a);
      // Only fully opaque pixels are compared, since the colour of a blended edge pixel may be off
      // by rounding.
      if (c.a == 255 && !(c.r == 49 && c.g == 144 && c.b == 223)) d.tinted = false;
    }
  }
  return d;
}

TEST(BitmapFontDrawing, DrawsTintedGlyphsCentredOnThePoint) {
  const drawn d = draw_into_target(font(), "10 + 0 = ?", 200, 100, 0.8f, 1, halign::centre, valign::middle);
  ASSERT_GE(d.right, 0) << "nothing drawn";
  EXPECT_TRUE(d.tinted);
  EXPECT_EQ(d.max_alpha, 255);
  // The ink is centred on the point horizontally within a few pixels (side bearings differ), and its block of
  // one line height is centred vertically, so the ink lies inside it.
  EXPECT_NEAR((d.left + d.right) / 2.0, 200, 4);
  // Half the scaled line height, the distance from the point to the top and bottom of the text
  // block; the checks allow one pixel more for rounding.
  const double half_line = font().line_height() * 0.8 / 2;
  EXPECT_GE(d.top, 100 - half_line - 1);
  EXPECT_LE(d.bottom, 100 + half_line + 1);
  // The ink is a little narrower than the summed advances, which include the bearings at both
  // ends.
  EXPECT_NEAR(d.right - d.left, font().string_width("10 + 0 = ?") * 0.8, 8);
}

TEST(BitmapFontDrawing, OpacityAndScaleApply) {
  {
    // Over opaque white, the inside of a glyph at half opacity is halfway between white and the tint.
    engine::gfx::renderer r;
    bitmap_font f = font();
    f.upload(r);
    const int target = r.target_create(100, 100);
    r.push_target(target);
    r.clear(engine::gfx::WHITE, 1);
    f.draw(r, 10, 10, "7", 1, 1, {49, 144, 223, 255}, 0.5f);
    r.pop_target();
    // Edge pixels blend towards white, so the lowest red value belongs to the fully covered inside
    // of the glyph.
    int darkest = 255;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) darkest = std::min<int>(darkest, r.target_get_pixel(target, x, y).r);
    // For red this is (49 + 255) / 2 = 152.
    EXPECT_NEAR(darkest, (49 + 255) / 2, 2);
  }
  const drawn small = draw_into_target(font(), "7", 10, 10, 0.5f, 1, halign::left, valign::top);
  const drawn big = draw_into_target(font(), "7", 10, 10, 1, 1, halign::left, valign::top);
  // Only ink heights are compared, so the gap above the glyph, which scales too, does not matter.
  // Two pixels allow for edges rounded at either size.
  EXPECT_NEAR((big.bottom - big.top) / 2.0, small.bottom - small.top, 2);
}

TEST(BitmapFontDrawing, NothingIsDrawnBeforeUpload) {
  engine::gfx::renderer r;
  const int target = r.target_create(50, 50);
  r.push_target(target);
  r.clear(engine::gfx::WHITE, 0);
  // Draws with the shared font, which has no texture in this renderer; the call must leave the
  // target untouched.
  font().draw(r, 0, 0, "1");
  r.pop_target();
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(r.target_get_pixel(target, x, y).a, 0);
}

}  // namespace
