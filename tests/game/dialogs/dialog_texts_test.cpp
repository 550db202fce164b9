// The four dialog kinds in a whole desktop game, opened by the Tab key, in English, Arabic and Chinese: every
// piece draws a text image that fits the piece it stands on. Each dialog is also written as a picture into
// the test scratch folder ("dialog_shots/<lang>_<kind>.png") for a person to look at.
#include <gtest/gtest.h>

#include "engine/platform/script.hpp"
#include "engine/storage/store.hpp"
#include "engine/text/text_renderer.hpp"
#include "game/build_settings.hpp"
#include "game/dialogs/obj_dlg.hpp"
#include "game/locale/text_image.hpp"
#include "game/shell/image_cache.hpp"
#include "support/game_harness.hpp"

namespace {

constexpr long FIRST_TAB = 120;  // the desktop boot is in its first scene long before this
constexpr long TAB_EVERY = 60;
constexpr long SHOT_AFTER = 20;  // the dialog is complete and the button squash long over

// Tab opens a kind, the shot is taken, Backspace closes it (not "start_lang": a second Tab is then refused,
// so that one is last).
std::string tab_script() {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    const long at = FIRST_TAB + i * TAB_EVERY;
    s += std::to_string(at) + " key Tab\n";
    s += std::to_string(at + SHOT_AFTER + 5) + " key Backspace\n";
  }
  return s;
}

void save_frame(test_support::game_harness& h, const std::filesystem::path& file) {
  auto& r = h.gfx;
  const int main = r.main_target();
  const int img = r.image_from_target(main, 0, 0, r.target_w(main), r.target_h(main));
  ASSERT_GE(img, 0);
  std::filesystem::create_directories(file.parent_path());
  EXPECT_TRUE(r.image_save_png(img, 0, file.string()));
  r.image_delete(img);
}

// Width and height of the ink (the pixels that show) of a text image; (0, 0) for none.
std::pair<int, int> ink_size(test_support::game_harness& h, int image) {
  const auto* img = h.gfx.image_get(image);
  if (!img || img->frames.empty()) return {0, 0};
  const auto& f = img->frames[0];
  game::ink_box box;
  if (!game::find_ink(f.px.data(), f.w, f.h, box)) return {0, 0};
  return {box.right - box.left + 1, box.bottom - box.top + 1};
}

class DialogTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(DialogTexts, EveryTextFitsItsPieceInEveryKind) {
  const std::string lang = GetParam();
  const auto data = test_support::scratch_dir("dialog_texts_" + lang);
  {
    engine::storage st(CZ_ASSETS_DIR, data);
    ASSERT_TRUE(engine::kv_save(st, "setting.json",
                                {{"lang", lang}, {"rate", 1}, {"music", 0}, {"sound", 0}, {"run", 0}},
                                game::build_settings::STORE_KEY));
  }
  auto script = engine::platform::parse_script(tab_script(), "tabs");
  ASSERT_TRUE(script.parsed) << script.error;
  engine::text::text_renderer text;
  test_support::game_harness h({.system = "desktop", .lang = lang, .data = data, .name = "dialog_texts",
                                .script = *script.parsed});
  h.w.ctx().text = &text;

  const std::filesystem::path shots = test_support::scratch_dir("dialog_shots_" + lang);
  const std::vector<std::string> kinds{"no_inet", "exit", "rate_us", "start_lang"};
  // The scene without a dialog, to compare the dimmed backdrop with.
  ASSERT_TRUE(h.until([&] { return static_cast<long>(h.w.frame()) >= FIRST_TAB - 1; }, 1000));
  save_frame(h, shots / (lang + "_no_dialog.png"));
  for (size_t k = 0; k < kinds.size(); ++k) {
    const long shot_at = FIRST_TAB + static_cast<long>(k) * TAB_EVERY + SHOT_AFTER;
    ASSERT_TRUE(h.until([&] { return static_cast<long>(h.w.frame()) >= shot_at; }, 1000));
    auto dlg = h.w.first<game::obj_dlg>();
    ASSERT_TRUE(dlg) << "Tab opened no dialog for " << kinds[k];
    ASSERT_EQ(dlg->name, kinds[k]);
    EXPECT_EQ(h.g().current_mod, lang);
    save_frame(h, shots / (lang + "_" + kinds[k] + ".png"));

    const game::sprite_ref frame = game::cached_sprite(h.w, "spr_base_dlg7_7");
    const double frame_w = game::sprite_width(h.w, frame) * dlg->image_xscale;
    for (auto b : h.w.all<game::obj_dlg_btn>()) {
      SCOPED_TRACE(testing::Message() << kinds[k] << " button " << b->ind);
      const auto [tw, th] = ink_size(h, b->spr);
      ASSERT_GT(tw, 0);
      const double bw = h.gfx.image_get(b->image.sprite)->w() * b->image_xscale;
      const double bh = h.gfx.image_get(b->image.sprite)->h() * b->image_yscale;
      EXPECT_LE(tw, bw);
      EXPECT_LE(th, bh);
    }
    for (auto t : h.w.all<game::obj_dlg_text>()) {
      SCOPED_TRACE(testing::Message() << kinds[k] << " text " << t->ind);
      const auto [tw, th] = ink_size(h, t->spr_text);
      ASSERT_GT(tw, 0);
      EXPECT_LE(tw, frame_w);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogTexts, ::testing::Values("en", "ar", "zh"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
