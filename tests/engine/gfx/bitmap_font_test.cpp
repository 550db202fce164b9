// Bitmap fonts: measuring, box fitting, alignment, the '?' fallback, and drawing through the renderer with tint,
// opacity and scale. The font is a small atlas made here by hand (solid white blocks with even side bearings),
// so these tests need no text renderer; the atlas the text renderer makes is tested in tests/engine/text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/gfx/bitmap_font.hpp"
#include "engine/gfx/renderer.hpp"

namespace {

using engine::gfx::bitmap_font;
using engine::gfx::font_glyph;
using engine::gfx::glyph_quad;
using engine::gfx::halign;
using engine::gfx::valign;

constexpr int CELL_W = 16, CELL_H = 24;  // one glyph's cell in the atlas, glyphs in one row
constexpr double LINE = 30;

// Each glyph a block of ink `w` × 22 inside its cell, one pixel in, with equal bearings either side of it.
// With `with_question` false the font has no '?' to fall back to.
bitmap_font hand_made_font(bool with_question = true) {
  struct shape {
    char32_t code;
    int w;
    double advance;
  };
  std::vector<shape> shapes = {{U' ', 0, 10}, {U'+', 12, 18}, {U'=', 12, 18}};
  if (with_question) shapes.push_back({U'?', 10, 16});
  // Figures share one advance, as a year or a sum needs.
  for (char32_t c = U'0'; c <= U'9'; ++c) shapes.push_back({c, 14, 20});
  const int width = CELL_W * static_cast<int>(shapes.size());
  std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * CELL_H * 4, 0);
  for (std::size_t i = 0; i + 3 < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;  // white, transparent
  std::vector<font_glyph> glyphs;
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    const shape& s = shapes[k];
    font_glyph g;
    g.code = s.code;
    g.advance = s.advance;
    g.atlas_x = static_cast<int>(k) * CELL_W + 1, g.atlas_y = 1;
    g.width = s.w, g.height = s.w ? 22 : 0;
    g.xoffset = static_cast<int>((s.advance - s.w) / 2), g.yoffset = 4;
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        px[(static_cast<std::size_t>(g.atlas_y + y) * width + g.atlas_x + x) * 4 + 3] = 255;
    glyphs.push_back(g);
  }
  return bitmap_font("fnt_hand_made", width, CELL_H, std::move(px), std::move(glyphs), LINE);
}

const bitmap_font& font() {
  static const bitmap_font f = hand_made_font();
  return f;
}

TEST(BitmapFont, WidthIsTheSumOfAdvancesOfTheWidestLine) {
  const bitmap_font& f = font();
  double sum = 0;
  for (char c : std::string("10 + 0 = ?")) sum += f.find(static_cast<char32_t>(c))->advance;
  EXPECT_DOUBLE_EQ(f.string_width("10 + 0 = ?"), sum);
  EXPECT_DOUBLE_EQ(f.string_width("7\n10 + 0 = ?\n1"), sum);
  EXPECT_DOUBLE_EQ(f.string_height("1\n2\n3"), 3 * f.line_height());
  EXPECT_DOUBLE_EQ(f.string_width(""), 0);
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
  // A font without '?' has nothing to draw for it: the character takes no room and the rest still lays out.
  const bitmap_font bare = hand_made_font(false);
  EXPECT_EQ(bare.find(U'\u20ac'), nullptr);
  EXPECT_EQ(bare.layout("1\xE2\x82\xAC" "1", 0, 0, 1, 1, halign::left, valign::top).size(), 2u);
  EXPECT_DOUBLE_EQ(bare.string_width("1\xE2\x82\xAC" "1"), 2 * bare.find(U'1')->advance);
}

TEST(BitmapFont, DecodesUtf8AndReplacesBrokenBytes) {
  EXPECT_EQ(engine::gfx::decode_utf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), U"a\u00e9\u20ac\U0001F600");
  EXPECT_EQ(engine::gfx::decode_utf8("\xff" "a"), U"\ufffda");
  EXPECT_EQ(engine::gfx::decode_utf8("a\xE2\x82"), U"a\ufffd\ufffd");  // cut short at the end
  EXPECT_EQ(engine::gfx::decode_utf8("\xC3" "b"), U"\ufffdb");
}

}  // namespace

// --- drawing through the renderer ---------------------------------------------------------------------------------

namespace {

struct drawn {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  int max_alpha = 0;
  bool tinted = true;  // every fully opaque pixel has the tint's colour
};

drawn draw_into_target(const bitmap_font& source, const char* text, float x, float y, float scale, float alpha,
                       halign h, valign v) {
  engine::gfx::renderer r;
  bitmap_font f = source;
  f.upload(r);
  const int target = r.target_create(400, 200);
  r.push_target(target);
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
  const double half_line = font().line_height() * 0.8 / 2;
  EXPECT_GE(d.top, 100 - half_line - 1);
  EXPECT_LE(d.bottom, 100 + half_line + 1);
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
    int darkest = 255;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) darkest = std::min<int>(darkest, r.target_get_pixel(target, x, y).r);
    EXPECT_NEAR(darkest, (49 + 255) / 2, 2);
  }
  const drawn small = draw_into_target(font(), "7", 10, 10, 0.5f, 1, halign::left, valign::top);
  const drawn big = draw_into_target(font(), "7", 10, 10, 1, 1, halign::left, valign::top);
  EXPECT_NEAR((big.bottom - big.top) / 2.0, small.bottom - small.top, 2);
}

TEST(BitmapFontDrawing, NothingIsDrawnBeforeUpload) {
  engine::gfx::renderer r;
  const int target = r.target_create(50, 50);
  r.push_target(target);
  r.clear(engine::gfx::WHITE, 0);
  font().draw(r, 0, 0, "1");
  r.pop_target();
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(r.target_get_pixel(target, x, y).a, 0);
}

}  // namespace
