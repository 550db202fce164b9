// The game's bitmap fonts draw every character of the gate's sums and the age gate's years with its own glyph.
#include "game/locale/fonts.hpp"

#include <gtest/gtest.h>

#include "engine/text/text_renderer.hpp"
#include "game/services/services_host.hpp"
#include "support/game_harness.hpp"

namespace {

TEST(GameFonts, SumsAndYearsUseTheirOwnGlyphs) {
  engine::text::text_renderer r;
  const engine::gfx::bitmap_font fonts[] = {game::make_fnt_default(r), game::make_fnt_age(r)};
  EXPECT_EQ(fonts[0].name(), "fnt_default");
  EXPECT_EQ(fonts[1].name(), "fnt_age");
  for (const auto& f : fonts) {
    for (char32_t c : std::u32string(U"0123456789+=?- ")) {
      const auto* g = f.find(c);
      ASSERT_NE(g, nullptr) << f.name();
      EXPECT_EQ(g->code, c) << f.name() << " has no glyph of its own for " << static_cast<char>(c);
    }
  }
  // The widest answer, "10", fitted into an answer button (1.5 × a 100-pixel image, less 20) stays large.
  const double s = fonts[0].text_scale_box(1.5 * 100 - 20, 1.5 * 100 - 20, "10");
  EXPECT_GT(s * fonts[0].string_height("10"), 60);
  // Years keep one width whatever their digits, so the list's rows line up.
  EXPECT_EQ(fonts[1].string_width("2011"), fonts[1].string_width("1999"));
  EXPECT_GT(fonts[1].string_width("----"), 0);
}


// The android kind sets every text in Roboto: the font has to be there, or every start warns and the texts
// quietly fall back to Noto.
TEST(GameFonts, TheAndroidKindsRobotoIsInstalledAndTaken) {
  EXPECT_TRUE(engine::text::text_renderer::family_installed("Roboto"))
      << "fontconfig has no Roboto; scripts/setup installs it (fonts-roboto)";
  test_support::harness_options o;
  o.system = "android";
  o.name = "fonts_android";
  test_support::game_harness h(o);
  ASSERT_TRUE(h.until([&] { return h.w.first<game::services_host>().exists(); }, 2000));
  h.frames(2);
  EXPECT_EQ(h.text.font_family(), "Roboto");
  EXPECT_FALSE(h.logged("font family \"Roboto\" is not installed"));
}

}  // namespace
