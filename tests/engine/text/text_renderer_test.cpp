// The text renderer: every script of the game shapes without missing glyphs, right-to-left scripts run from
// the right, lines wrap and break, the four style values look different, and the pixels are straight alpha.
#include "engine/text/text_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/runtime/log.hpp"
#include "support/log_capture.hpp"

namespace {

using engine::text::text_renderer;

// white starts true and can only be cleared, so an empty buffer reports no ink and still counts as
// white.
struct ink_stats {
  long pixels = 0;     // alpha > 0
  long alpha_sum = 0;
  bool partial = false;  // some alpha strictly between 0 and 255 (anti-aliased edges)
  bool white = true;     // every pixel's colour is white
};

// Takes four bytes a pixel with alpha last. The bound on i + 3 keeps a trailing group of fewer
// than four bytes from being read past the end.
ink_stats measure(const std::vector<std::uint8_t>& rgba) {
  ink_stats s;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const int a = rgba[i + 3];
    // The colour is tested before fully transparent pixels are skipped, so a black pixel with
    // alpha 0 also clears white. With the two lines swapped, only inked pixels would be checked.
    if (rgba[i] != 255 || rgba[i + 1] != 255 || rgba[i + 2] != 255) s.white = false;
    if (a == 0) continue;
    ++s.pixels;
    s.alpha_sum += a;
    if (a < 255) s.partial = true;
  }
  return s;
}

struct script_case {
  const char* script;
  const char* text;
  bool rtl;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// script_case. Failure messages then name the script instead of dumping the struct's bytes.
void PrintTo(const script_case& c, std::ostream* os) { *os << c.script; }

const script_case SCRIPTS[] = {
    {"Latin", "Grab the crayons!", false},
    {"Latin with marks", "Điều khoản sử dụng", false},
    {"Cyrillic", "Цветные карандаши", false},
    {"Arabic", "ألوان جميلة؟", true},
    {"Persian", "مداد رنگی پیدا شد", true},
    {"Hebrew", "צבעים יפים", true},
    {"Thai", "สีสวยมากเลย", false},
    {"Hangul", "크레용 그림", false},
    {"Han", "彩色蜡笔畫畫", false},
};

class ScriptTest : public ::testing::TestWithParam<script_case> {};

TEST_P(ScriptTest, ShapesWithoutMissingGlyphsAsWhiteAntialiasedInk) {
  text_renderer r;
  r.create(GetParam().text, 30, 6, 0);
  EXPECT_EQ(r.unknown_glyph_count(), 0);
  ASSERT_GT(r.width(), 30);
  ASSERT_GT(r.height(), 20);
  const ink_stats s = measure(r.make());
  EXPECT_GT(s.pixels, 100);
  EXPECT_TRUE(s.partial) << "no anti-aliased edge pixels";
  EXPECT_TRUE(s.white) << "straight alpha: every pixel, ink or not, is white";
  EXPECT_EQ(r.line_count(), 1);
}

TEST_P(ScriptTest, RunsInTheScriptsOwnDirection) {
  text_renderer r;
  r.create(GetParam().text, 30, 0, 0);
  EXPECT_EQ(r.right_to_left(), GetParam().rtl);
  // The first character sits at the right end of a right-to-left text and at the left of the others.
  const int first = r.cursor_x(0);
  // The quarters leave room for the first letter's own width: in a text 200 wide the cursor must
  // stand beyond 150 for right-to-left and before 50 otherwise.
  if (GetParam().rtl) {
    EXPECT_GT(first, r.width() * 3 / 4);
  } else {
    EXPECT_LT(first, r.width() / 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptTest, ::testing::ValuesIn(SCRIPTS),
                         [](const auto& info) {
                           std::string n = info.param.script;
                           // GoogleTest allows no spaces in parameterized test names, so "Latin
                           // with marks" becomes Latin_with_marks. Names must also stay unique
                           // within the suite, so two rows may not share a script name.
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return n;
                         });

struct wrap_case {
  const char* what;
  const char* text;
  int max_width;
};

TEST(TextRenderer, WrapsAtTheWidthInEveryScriptThatAllowsIt) {
  const wrap_case cases[] = {
      {"Latin words", "Did you like our game? Please rate it and tell your friends", 200},
      {"Thai without spaces", "นโยบายความเป็นส่วนตัวและข้อตกลงในการใช้งาน", 150},
      {"Chinese without spaces", "你喜欢我们的游戏吗请给我们评分", 120},
      {"Korean", "우리 게임이 마음에 들었나요? 평가하세요!", 150},
      {"Arabic", "هل أنت واثق من أنك تريد الاغلاق؟ نعتذر", 150},
  };
  for (const wrap_case& c : cases) {
    text_renderer r;
    r.create(c.text, 26, 6, 0);
    const int one_line = r.height();
    // The unlimited layout must be wider than the limit, or the second create would have nothing
    // to wrap and the checks below would fail for the wrong reason.
    ASSERT_GT(r.width(), c.max_width) << c.what << ": pick a longer text";
    r.create(c.text, 26, 6, c.max_width);
    EXPECT_GE(r.line_count(), 2) << c.what;
    EXPECT_LE(r.width(), c.max_width) << c.what;
    EXPECT_GT(r.height(), one_line * 3 / 2) << c.what;
  }
}

TEST(TextRenderer, AWordWiderThanTheWidthStaysWholeAndOverflows) {
  text_renderer r;
  r.create("Datenschutzerklärung", 30, 6, 100);
  EXPECT_EQ(r.line_count(), 1);
  EXPECT_GT(r.width(), 100);
}

TEST(TextRenderer, LineBreakStartsASecondLine) {
  text_renderer r;
  r.create("Did you like our game?", 32, 6, 0);
  const int one_line = r.height();
  r.create("Did you like our game?\nRate it!", 32, 6, 0);
  EXPECT_EQ(r.line_count(), 2);
  EXPECT_GT(r.height(), one_line * 3 / 2);
}

TEST(TextRenderer, NegativeWidthMeansNoLimit) {
  text_renderer r;
  const char* text = "Are you sure you want to quit the game now?";
  r.create(text, 30, 6, 0);
  const int w = r.width(), h = r.height();
  r.create(text, 30, 6, -5);
  EXPECT_EQ(r.width(), w);
  EXPECT_EQ(r.height(), h);
  EXPECT_EQ(r.line_count(), 1);
}

TEST(TextRenderer, TheFourGameStylesLookDifferent) {
  text_renderer r;
  // 22 is 6 with bit 16 added, and the ink checks below index their results in this order.
  const int styles[] = {4, 5, 6, 22};
  std::vector<std::vector<std::uint8_t>> images;
  std::vector<ink_stats> ink;
  for (int style : styles) {
    r.create("Rate us", 40, style, 0);
    images.push_back(r.make());
    ink.push_back(measure(images.back()));
  }
  for (std::size_t i = 0; i < images.size(); ++i) {
    // Starting at i + 1 compares each pair once, six pairs for the four styles. Images of
    // different sizes also count as different.
    for (std::size_t j = i + 1; j < images.size(); ++j) {
      EXPECT_NE(images[i], images[j]) << "styles " << styles[i] << " and " << styles[j];
    }
  }
  // Bold (5) and heavy (6) carry clearly more ink than regular (4); the underline (22) adds to heavy.
  EXPECT_GT(ink[1].alpha_sum, ink[0].alpha_sum * 11 / 10);
  EXPECT_GT(ink[2].alpha_sum, ink[0].alpha_sum * 11 / 10);
  // The multiplication comes first so that integer division drops less than one unit: a heavy sum
  // of 200000 asks for more than 210000 here.
  EXPECT_GT(ink[3].alpha_sum, ink[2].alpha_sum * 105 / 100);
}

TEST(TextRenderer, UnderlineIsTheOnlyDifferenceOfBit16) {
  text_renderer r;
  r.create("Terms of use", 30, 6, 0);
  const int w6 = r.width();
  const std::vector<std::uint8_t> plain = r.make();
  r.create("Terms of use", 30, 22, 0);
  // Both images must have the same width, because the row computed below divides by w6 for either
  // of them.
  ASSERT_EQ(r.width(), w6);
  const std::vector<std::uint8_t> link = r.make();
  // Equal sizes keep link[i] in bounds while the loop runs over plain.
  ASSERT_EQ(plain.size(), link.size());
  // Rows that differ lie in the lower part of the box, where the line runs under the letters.
  int first_diff_row = -1;
  // Starts at the first alpha byte and steps a whole pixel, so only coverage is compared.
  for (std::size_t i = 3; i < plain.size(); i += 4) {
    if (plain[i] != link[i]) {
      // Byte index to pixel index to row: at a width of 100, byte 1203 belongs to pixel 300, which
      // is in row 3.
      first_diff_row = static_cast<int>(i / 4 / static_cast<std::size_t>(w6));
      break;
    }
  }
  // The row is still -1 if no alpha byte differed, so this also fails when the underline is not
  // drawn at all.
  ASSERT_GE(first_diff_row, 0);
  EXPECT_GT(first_diff_row, r.height() / 2);
}

TEST(TextRenderer, MakeRefusesABufferOfTheWrongSize) {
  text_renderer r;
  r.create("OK", 36, 6, 0);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(r.width()) * r.height() * 4, 7);
  engine::log_set_stderr(false);
  EXPECT_FALSE(r.make(buffer.data(), r.width() + 1, r.height()));
  engine::log_set_stderr(true);
  // The buffer was filled with 7 beforehand, so one changed byte would show that the refused call
  // had written to it.
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 7; }));
  // The same buffer with its true size is accepted, which ties the refusal above to the width that
  // was one too large.
  EXPECT_TRUE(r.make(buffer.data(), r.width(), r.height()));
}

TEST(TextRenderer, EmptyBadAndExtremeInputsDoNotCrash) {
  text_renderer r;
  r.create("", 30, 6, 0);
  EXPECT_EQ(r.width(), 0);
  EXPECT_TRUE(r.make().empty());
  // The bytes ff and fe never occur in UTF-8, and c3 opens a two-byte sequence that the string
  // ends without completing.
  r.create("\xff\xfe broken \xc3", 30, 6, 0);  // not UTF-8
  EXPECT_GT(r.width(), 0);
  r.make();
  r.create("tiny", -4, 6, 0);
  EXPECT_GT(r.width(), 0);
  engine::log_set_stderr(false);
  r.create("huge", 1 << 30, 6, 1 << 30);
  engine::log_set_stderr(true);
  EXPECT_LE(r.width(), text_renderer::MAX_SIDE);
  EXPECT_LE(r.height(), text_renderer::MAX_SIDE);
}

// Fixes the capture's options so that tests can declare one without arguments; it starts at debug
// level.
struct log_capture : test_support::log_capture {
  log_capture() : test_support::log_capture(options{engine::log_level::debug, true}) {}
};

TEST(TextRenderer, MissingFamilyFallsBackAndLogsOnce) {
  // Both lines are preconditions on the machine running the test: without them a wrong set of
  // fonts would look like a broken fallback.
  ASSERT_TRUE(text_renderer::family_installed("Noto Sans"));
  ASSERT_FALSE(text_renderer::family_installed("Crayon Zoo No Such Family"));
  log_capture log;
  text_renderer r;
  r.set_font_family("Crayon Zoo No Such Family");
  r.set_font_family("Crayon Zoo No Such Family");
  EXPECT_EQ(log.count("No Such Family"), 1);
  r.create("Вы уверены? هل أنت 你好", 30, 6, 0);
  EXPECT_EQ(r.unknown_glyph_count(), 0);
  EXPECT_GT(measure(r.make()).pixels, 100);
}

TEST(TextRenderer, GlyphsWithNoFontAreCountedAndLoggedOnce) {
  log_capture log;
  text_renderer r;
  // Plane 16 private use: no installed font draws it.
  r.create("A \xF4\x8F\xBF\xBD B", 30, 6, 0);
  EXPECT_GT(r.unknown_glyph_count(), 0);
  // The same character, U+10FFFD, is laid out a second time by the same renderer, so the count of
  // 1 below shows that the message is not repeated for each create.
  r.create("\xF4\x8F\xBF\xBD", 30, 6, 0);
  EXPECT_EQ(log.count("no installed font"), 1);
  // The last text holds nothing but the undrawable character, and it must still take up some
  // width.
  EXPECT_GT(r.width(), 0);
}

}  // namespace
