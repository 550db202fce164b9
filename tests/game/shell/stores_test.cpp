// The four stores: first start, run counting, the update prompt's reset, damaged files, flags set once.
#include <gtest/gtest.h>

#include "engine/storage/storage.hpp"
#include "engine/storage/store.hpp"
#include "game/globals.hpp"
#include "game/shell/stores.hpp"
#include "support/game_harness.hpp"

namespace {

using test_support::scratch_dir;

struct start {
  explicit start(const std::filesystem::path& data) : store(scratch_dir("stores-assets"), data) {
    w.set_game(std::make_shared<game::game_globals>());
    w.ctx().store = &store;
    game::get_setting(w);
  }
  game::game_globals& g() { return game::G(w); }
  engine::storage store;
  engine::world w;
};

TEST(Stores, FirstStartCreatesAllFourWithDefaults) {
  const auto data = scratch_dir("stores-first");
  start s(data);
  for (const char* f : {"setting.json", "metrica.json", "upd.map", "visiting.json"})
    EXPECT_TRUE(std::filesystem::exists(data / f)) << f;
  EXPECT_EQ(s.g().run_count, 1);
  EXPECT_EQ(s.g().current_mod, "XX");
  EXPECT_TRUE(s.g().music);
  EXPECT_TRUE(s.g().sound);
  EXPECT_EQ(engine::kv_number(s.g().setting, "rate", -1), 0);
  EXPECT_EQ(s.g().metrica.size(), 9u);
  EXPECT_FALSE(engine::kv_bool(s.g().metrica, "first_spent_menu", true));
  EXPECT_EQ(engine::kv_time(s.g().updMap, "last_showFlex", {}), engine::kv_datetime_utc(2001, 6, 12, 10, 49, 15));
  EXPECT_TRUE(s.g().visiting.empty());
}

TEST(Stores, EachStartCountsAndImmediateStartIsReset) {
  const auto data = scratch_dir("stores-count");
  for (int run = 1; run <= 3; ++run) {
    start s(data);
    EXPECT_EQ(s.g().run_count, run);
    EXPECT_EQ(engine::kv_number(s.g().updMap, "immediate_start", -1), 0);
    s.g().updMap["immediate_start"] = 1;
    s.g().updMap["flexible_start"] = run;
    game::save_store(s.w, game::UPD_FILE);
  }
  start s(data);
  EXPECT_EQ(engine::kv_number(s.g().updMap, "immediate_start", -1), 0);
  EXPECT_EQ(engine::kv_number(s.g().updMap, "flexible_start", -1), 3) << "only immediate_start is reset";
}

TEST(Stores, DamagedSettingsAreReplacedByDefaultsAndOthersKept) {
  const auto data = scratch_dir("stores-damaged");
  {
    start s(data);
    s.g().sound = false;
    s.g().current_mod = "de";
    game::set_setting(s.w);
    game::set_metrica_flag(s.w, "first_enter_pc");
  }
  for (const char* garbage : {"", "not a store", "\x01\x02\x03"}) {
    engine::write_file_atomic(data / "setting.json", garbage);
    start s(data);
    EXPECT_TRUE(s.g().sound);
    EXPECT_EQ(s.g().current_mod, "XX");
    EXPECT_EQ(s.g().run_count, 1);
    EXPECT_TRUE(engine::kv_bool(s.g().metrica, "first_enter_pc", false)) << "metrica is untouched";
  }
}

TEST(Stores, SetSettingSavesTheThreeGlobals) {
  const auto data = scratch_dir("stores-set");
  {
    start s(data);
    s.g().music = false;
    s.g().current_mod = "fr";
    game::set_setting(s.w);
  }
  start s(data);
  EXPECT_FALSE(s.g().music);
  EXPECT_TRUE(s.g().sound);
  EXPECT_EQ(s.g().current_mod, "fr");
  EXPECT_EQ(s.g().run_count, 2);
}

TEST(Stores, AMetricaFlagIsSetAndSavedOnlyOnce) {
  const auto data = scratch_dir("stores-flag");
  start s(data);
  game::set_metrica_flag(s.w, "first_enter_lang");
  const auto stamp = std::filesystem::last_write_time(data / "metrica.json");
  std::filesystem::remove(data / "metrica.json");
  game::set_metrica_flag(s.w, "first_enter_lang");
  EXPECT_FALSE(std::filesystem::exists(data / "metrica.json")) << "an already true flag must not save again";
  (void)stamp;
}

}  // namespace
