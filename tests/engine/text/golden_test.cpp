// Golden images of the renderer's looks: the four game styles of one Latin label, and shaped Arabic, Thai and
// Hebrew lines. Tolerance: a pixel counts as different when its alpha differs by more than 16 of 255, and at
// most 0.5% of the pixels may differ (anti-aliasing may move slightly with a FreeType update, a wrong style,
// shaping or direction changes far more). A failure writes the actual and a diff image to $CZ_TEST_TMP/text.
// CZ_UPDATE_GOLDEN=1 rewrites the expected images instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/gfx/pixmap.hpp"
#include "engine/gfx/png_io.hpp"
#include "engine/runtime/log.hpp"
#include "engine/text/text_renderer.hpp"

namespace {

using engine::gfx::pixmap;

struct golden_case {
  const char* name;
  const char* text;
  int size;
  std::vector<int> styles;  // one row each, stacked top to bottom
};

void PrintTo(const golden_case& c, std::ostream* os) { *os << c.name; }

// Rows of the case's renders, left-aligned, on a transparent image as wide as the widest.
pixmap render_rows(const golden_case& c) {
  engine::text::text_renderer r;
  std::vector<std::pair<int, int>> sizes;
  std::vector<std::vector<std::uint8_t>> rows;
  int w = 0, h = 0;
  for (int style : c.styles) {
    r.create(c.text, c.size, style, 0);
    sizes.emplace_back(r.width(), r.height());
    rows.push_back(r.make());
    w = std::max(w, r.width());
    h += r.height();
  }
  pixmap out(w, h, engine::gfx::TRANSPARENT_WHITE);
  int y0 = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (int y = 0; y < sizes[i].second; ++y) {
      std::copy_n(&rows[i][static_cast<std::size_t>(y) * sizes[i].first * 4], sizes[i].first * 4, out.row(y0 + y));
    }
    y0 += sizes[i].second;
  }
  return out;
}

const golden_case CASES[] = {
    {"rate_us_styles", "Rate us", 30, {4, 5, 6, 22}},
    {"arabic_exit", "هل أنت واثق من أنك تريد الاغلاق؟", 30, {6}},
    {"thai_privacy", "นโยบายความเป็นส่วนตัว", 30, {6}},
    {"hebrew_feedback", "השאר משוב", 30, {5}},
};

class GoldenTest : public ::testing::TestWithParam<golden_case> {};

TEST_P(GoldenTest, MatchesTheExpectedImage) {
  const golden_case& c = GetParam();
  const pixmap actual = render_rows(c);
  const std::string expected_path = std::string(CZ_TEST_DATA_DIR) + "/" + c.name + ".png";
  if (const char* update = std::getenv("CZ_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    ASSERT_TRUE(engine::gfx::png_save(expected_path, actual, 9));
    GTEST_SKIP() << "rewrote " << expected_path;
  }
  pixmap expected;
  ASSERT_TRUE(engine::gfx::png_load(expected_path, expected)) << "missing " << expected_path;

  long different = 0;
  pixmap diff(std::max(1, actual.w), std::max(1, actual.h), engine::gfx::rgba8{0, 0, 0, 255});
  const bool same_size = expected.w == actual.w && expected.h == actual.h;
  if (same_size) {
    for (int y = 0; y < actual.h; ++y) {
      for (int x = 0; x < actual.w; ++x) {
        const int d = std::abs(int(actual.at(x, y).a) - int(expected.at(x, y).a));
        if (d > 16) ++different;
        const auto v = static_cast<std::uint8_t>(std::min(255, d * 4));
        diff.set(x, y, {v, v, v, 255});
      }
    }
  }
  const long allowed = static_cast<long>(actual.w) * actual.h / 200;
  if (!same_size || different > allowed) {
    const char* tmp = std::getenv("CZ_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "text";
    std::filesystem::create_directories(dir);
    engine::gfx::png_save((dir / (std::string(c.name) + "_actual.png")).string(), actual);
    if (same_size) engine::gfx::png_save((dir / (std::string(c.name) + "_diff.png")).string(), diff);
    ADD_FAILURE() << c.name << ": " << actual.w << "x" << actual.h << " against " << expected.w << "x"
                  << expected.h << ", " << different << " pixels differ (" << allowed << " allowed); see "
                  << dir.string();
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, GoldenTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
