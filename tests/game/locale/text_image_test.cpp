// Text images of the game's own texts: every language's quit question renders whole and without missing
// glyphs, right-to-left languages run from the right, the fitting loop shrinks by 2 until the text fits, a
// line break gives two lines, and the origin lands on the ink's centre.
#include "game/locale/text_image.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"
#include "engine/text/text_renderer.hpp"
#include "game/locale/loc_text.hpp"

namespace {

using engine::text::text_renderer;

// Builds the lists anew for each call. A misspelt key does not fail here: it comes back as the
// undefined text and would be rendered as such.
std::string text_of(std::string_view code, std::string_view key) {
  std::vector<std::string> loc_key, loc_val;
  game::ums_scr_loc_text(loc_key, loc_val, code);
  return game::ums_get_loc_text(loc_key, loc_val, key);
}

// Alpha is the fourth byte of each pixel, and a value of 1 already counts as ink. In an image 10
// wide, pixel (2, 1) has its alpha at (1 * 10 + 2) * 4 + 3 = 51.
bool row_clear(const game::text_pixels& p, int y) {
  for (int x = 0; x < p.width; ++x)
    if (p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4 + 3]) return false;
  return true;
}

bool column_clear(const game::text_pixels& p, int x) {
  for (int y = 0; y < p.height; ++y)
    if (p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4 + 3]) return false;
  return true;
}

TEST(TextImage, EveryLanguagesQuitQuestionRendersWholeWithoutMissingGlyphs) {
  text_renderer r;
  for (const game::loc_language& lang : game::LOC_TEXTS) {
    SCOPED_TRACE(std::string(lang.code));
    // As the exit dialog makes it: size 42, ordinary style, wrapped at 500.
    const game::text_pixels p = game::render_text_pixels(r, text_of(lang.code, "exit"), 42, 6, 500);
    EXPECT_EQ(r.unknown_glyph_count(), 0);
    ASSERT_GT(p.width, 0);
    ASSERT_GT(p.height, 0);
    EXPECT_LE(p.width, 500);
    game::ink_box ink;
    ASSERT_TRUE(game::find_ink(p.rgba.data(), p.width, p.height, ink));
    // The ink box must cover more than a square of the font size, 1764 pixels, so a stray mark
    // does not pass for the question.
    EXPECT_GT((ink.right - ink.left) * (ink.bottom - ink.top), 42 * 42);
    // Nothing is clipped: the outermost rows and columns carry no ink.
    EXPECT_TRUE(row_clear(p, 0));
    EXPECT_TRUE(row_clear(p, p.height - 1));
    EXPECT_TRUE(column_clear(p, 0));
    EXPECT_TRUE(column_clear(p, p.width - 1));
  }
}

TEST(TextImage, RightToLeftLanguagesStartAtTheRight) {
  text_renderer r;
  for (const game::loc_language& lang : game::LOC_TEXTS) {
    const bool rtl = lang.code == "ar" || lang.code == "fa" || lang.code == "he";
    // A maximum width of 0 means no wrapping, so the cursor position is measured against one
    // unbroken line.
    r.create(text_of(lang.code, "exit"), 42, 6, 0);
    EXPECT_EQ(r.right_to_left(), rtl) << lang.code;
    if (rtl) {
      EXPECT_GT(r.cursor_x(0), r.width() * 9 / 10) << lang.code;
    }
  }
}

TEST(TextImage, FittingShrinksInStepsOfTwoUntilTheTextFits) {
  text_renderer r;
  const std::string text = "Are you sure you want to quit the game?";
  std::vector<int> sizes;
  std::vector<int> heights;
  // The callback records what the loop asks for and what it gets back, so each shrinking step can
  // be checked afterwards.
  const game::fit_result fit = game::fit_text(
      [&](int size) {
        sizes.push_back(size);
        game::text_pixels p = game::render_text_pixels(r, text, size, 6, 190);
        heights.push_back(p.height);
        return p;
      },
      26, 190, 60);
  // The renderer still holds the last size tried, so the text is laid out again at 26 before its
  // lines are counted.
  r.create(text, 26, 6, 190);
  ASSERT_EQ(r.line_count(), 3) << "the case needs a text of three lines at size 26";
  ASSERT_GE(sizes.size(), 2u);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // The sizes must run 26, 24, 22 and so on, with none skipped or repeated.
    EXPECT_EQ(sizes[i], 26 - 2 * static_cast<int>(i));
    // Every size but the last must have been too tall, which shows that the loop did not pass over
    // a size that fitted.
    if (i + 1 < sizes.size()) {
      EXPECT_GT(heights[i], 60) << "size " << sizes[i] << " fitted already";
    }
  }
  EXPECT_LE(fit.pixels.height, 60);
  EXPECT_LE(fit.pixels.width, 190);
  // The result is the last rendering itself, and the count includes the first attempt at the
  // starting size.
  EXPECT_EQ(fit.size, sizes.back());
  EXPECT_EQ(fit.renders, static_cast<int>(sizes.size()));
}

TEST(TextImage, AWordWiderThanTheBoxShrinksTheSize) {
  text_renderer r;
  // A single word offers no space to wrap at, so the width has to be checked as well as the height
  // before a size is accepted.
  const game::fit_result fit = game::fit_text(
      [&](int size) { return game::render_text_pixels(r, "Datenschutzerklärung", size, 22, 150); }, 26, 150,
      40);
  EXPECT_LT(fit.size, 26);
  EXPECT_LE(fit.pixels.width, 150);
}

TEST(TextImage, ATextThatFitsIsRenderedOnce) {
  text_renderer r;
  int renders = 0;
  // The first rendering doubles as the measurement: if it fits, it is the result.
  const game::fit_result fit = game::fit_text(
      [&](int size) {
        ++renders;
        return game::render_text_pixels(r, "OK", size, 6, 190);
      },
      26, 190, 60);
  EXPECT_EQ(renders, 1);
  EXPECT_EQ(fit.size, 26);
}

TEST(TextImage, ShrinkingStopsAtTheFloor) {
  // This setting outlives the test, so it is switched back on after the call; otherwise later
  // tests in the same process would run with it off.
  engine::log_set_stderr(false);
  std::vector<int> sizes;
  const game::fit_result fit = game::fit_text(
      [&](int size) {
        sizes.push_back(size);
        game::text_pixels p;
        p.width = 1000;  // never fits
        p.height = 10;
        return p;
      },
      11, 100, 100);
  engine::log_set_stderr(true);
  // From 11 the steps of 2 lead to 3, and 1 is not tried. The size reported is then 3 although the
  // picture is still too wide: the caller gets the smallest attempt, not a failure.
  EXPECT_EQ(sizes, (std::vector<int>{11, 9, 7, 5, 3}));
  EXPECT_EQ(fit.size, 3);
}

TEST(TextImage, LineBreakGivesTwoLinesOfInk) {
  text_renderer r;
  // Each half must fit within 500 on its own, or wrapping would add lines to the one break asked
  // for.
  const std::string question = text_of("en", "like_game") + "\n" + text_of("en", "rate_it");
  const game::text_pixels p = game::render_text_pixels(r, question, 32, 6, 500);
  EXPECT_EQ(r.line_count(), 2);
  // Two bands of ink with clear rows between them.
  int bands = 0;
  bool in_ink = false;
  for (int y = 0; y < p.height; ++y) {
    const bool ink = !row_clear(p, y);
    // A band is counted where ink begins after a clear row: clear, ink, ink, clear, ink gives 2.
    if (ink && !in_ink) ++bands;
    in_ink = ink;
  }
  EXPECT_EQ(bands, 2);
}

TEST(TextImage, OriginIsTheCentreOfTheInk) {
  // A fixture with known ink: columns 2..5, rows 1..3 of a 10 × 6 image.
  std::vector<std::uint8_t> px(10 * 6 * 4, 255);
  // Every colour byte stays at 255 and only alpha is cleared, so ink can be told from alpha alone.
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 0;
  for (int y = 1; y <= 3; ++y)
    for (int x = 2; x <= 5; ++x) px[(y * 10 + x) * 4 + 3] = (x == 2 ? 1 : 200);
  float ox = 0, oy = 0;
  game::ink_centre(px.data(), 10, 6, ox, oy);
  // The centre is the mean of the first and last ink columns, (2 + 5) / 2. Column 2 has an alpha
  // of only 1 and still counts; without it the result would be (3 + 5) / 2 = 4.
  EXPECT_FLOAT_EQ(ox, 3.5f);
  EXPECT_FLOAT_EQ(oy, 2.0f);
  // No ink at all: the box centre.
  std::vector<std::uint8_t> blank(8 * 4 * 4, 0);
  game::ink_centre(blank.data(), 8, 4, ox, oy);
  // Without ink it is half the size, 8 / 2 and 4 / 2, not a mean of first and last pixel.
  EXPECT_FLOAT_EQ(ox, 4.0f);
  EXPECT_FLOAT_EQ(oy, 2.0f);

  // A full stop sits low in its line box: the origin follows the ink down, onto the dot itself.
  text_renderer r;
  const game::text_pixels dot = game::render_text_pixels(r, ".", 60, 4, 0);
  EXPECT_GT(dot.yorig, dot.height * 0.6f);
  const int cx = static_cast<int>(dot.xorig), cy = static_cast<int>(dot.yorig);
  // Truncated to whole pixels, the origin must land on a pixel that is more than half opaque.
  EXPECT_GT(dot.rgba[(static_cast<std::size_t>(cy) * dot.width + cx) * 4 + 3], 128);
}

TEST(TextImage, NegativeMaximumWidthIsNoLimit) {
  text_renderer r;
  const std::string text = "Are you sure you want to quit the game now?";
  const game::text_pixels a = game::render_text_pixels(r, text, 30, 6, -5);
  const game::text_pixels b = game::render_text_pixels(r, text, 30, 6, 0);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  // Equal sizes could still hide a different layout, so the pixels are compared too.
  EXPECT_EQ(a.rgba, b.rgba);
}

// --- images in the renderer -------------------------------------------------------------------------------------

struct renderers {
  text_renderer text;
  engine::gfx::renderer gfx;
  engine::context ctx;
  // The context holds the addresses of this object's own members, so it must not outlive the
  // object, and a copy would still point at the original's renderers.
  renderers() {
    ctx.text = &text;
    ctx.gfx = &gfx;
  }
};

// A text image needs its size: with the text alone there is no call to make.
template <class Ctx>
concept makes_text_image_from_text_alone = requires(const Ctx& c) { game::_text_to_sprite(c, "Yes"); };
// Inside a template, a call that does not match makes the concept false instead of stopping the
// build. Nothing is called at run time.
template <class Ctx>
concept makes_text_image_with_size = requires(const Ctx& c) { game::_text_to_sprite(c, "Yes", 28); };
static_assert(!makes_text_image_from_text_alone<engine::context>);
// Keeps the assertion before it meaningful: if the function were renamed, both concepts would be
// false and that one would hold for the wrong reason.
static_assert(makes_text_image_with_size<engine::context>);

TEST(TextImage, SpriteHasTheRenderersSizeAndAnInkCentredOrigin) {
  renderers r;
  const int id = game::_text_to_sprite(r.ctx, "Yes", 28, 6, 400);
  ASSERT_GE(id, 0);
  // Lays the same text out directly to obtain the expected size independently of the image.
  r.text.create("Yes", 28, 6, 400);
  const engine::gfx::image* img = r.gfx.image_get(id);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->w(), r.text.width());
  EXPECT_EQ(img->h(), r.text.height());
  float ox = 0, oy = 0;
  game::ink_centre(img->frames[0].px.data(), img->w(), img->h(), ox, oy);
  EXPECT_FLOAT_EQ(img->xorig, ox);
  EXPECT_FLOAT_EQ(img->yorig, oy);
  // Centred alignment keeps that origin; the other codes move it to the ink's edges.
  EXPECT_TRUE(game::text_sprite_align(r.ctx, id, 1, 1));
  EXPECT_FLOAT_EQ(r.gfx.image_get(id)->xorig, ox);
  EXPECT_FLOAT_EQ(r.gfx.image_get(id)->yorig, oy);
  // Code 0 moves the horizontal origin towards the left edge, code 2 the vertical one towards the
  // bottom.
  EXPECT_TRUE(game::text_sprite_align(r.ctx, id, 0, 2));
  EXPECT_LT(r.gfx.image_get(id)->xorig, ox);
  EXPECT_GT(r.gfx.image_get(id)->yorig, oy);
  // A code beyond 2 or an unknown image id is refused with false.
  EXPECT_FALSE(game::text_sprite_align(r.ctx, id, 3, 1));
  EXPECT_FALSE(game::text_sprite_align(r.ctx, id + 1000, 1, 1));
}

TEST(TextImage, ResizeWithThreeArgumentsIsOneUnwrappedRender) {
  renderers r;
  const std::string text = "Are you sure you want to quit the game now?";
  // Size comes before text here, but after it in _text_to_sprite. Without a box there is nothing
  // to shrink for, so the result must equal a plain rendering with width 0, pixel for pixel.
  const int fitted = game::ums_resize(r.ctx, 26, text, 6);
  const int plain = game::_text_to_sprite(r.ctx, text, 26, 6, 0);
  ASSERT_GE(fitted, 0);
  EXPECT_EQ(r.gfx.image_get(fitted)->w(), r.gfx.image_get(plain)->w());
  EXPECT_EQ(r.gfx.image_get(fitted)->frames[0].px, r.gfx.image_get(plain)->frames[0].px);
  const int boxed = game::ums_resize(r.ctx, 26, text, 6, 190, 60);
  ASSERT_GE(boxed, 0);
  EXPECT_LE(r.gfx.image_get(boxed)->w(), 190);
  EXPECT_LE(r.gfx.image_get(boxed)->h(), 60);
}

TEST(TextImage, WithoutRenderersThereIsNoImage) {
  engine::context none;
  engine::log_set_stderr(false);
  // Failure is reported as -1, while valid ids start at 0, so callers have to test the sign.
  EXPECT_EQ(game::_text_to_sprite(none, "OK", 36, 6, 250), -1);
  EXPECT_EQ(game::ums_resize(none, 26, "OK", 6, 190, 60), -1);
  engine::log_set_stderr(true);
  renderers r;
  EXPECT_EQ(game::_text_to_sprite(r.ctx, "", 36, 6, 250), -1);  // nothing to draw
}

}  // namespace
