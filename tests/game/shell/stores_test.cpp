// The four stores: first start, run counting, the update prompt's reset, damaged files, flags set once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <mutex>

#include "engine/storage/storage.hpp"
#include "engine/storage/store.hpp"
#include "game/build_settings.hpp"
#include "game/globals.hpp"
#include "game/shell/save_queue.hpp"
#include "game/shell/stores.hpp"
#include "support/game_harness.hpp"
#include "support/unprivileged.hpp"

namespace {

using test_support::scratch_dir;

// A start of the game's stores; the files it saves are on disk once the constructor returns (they are written by
// the save worker), unless `settle` is false.
struct start {
  explicit start(const std::filesystem::path& data, const std::filesystem::path& assets = scratch_dir("stores-assets"),
                 bool settle = true)
      : store(assets, data) {
    w.set_game(std::make_shared<game::game_globals>());
    w.ctx().store = &store;
    game::get_setting(w);
    if (settle) saved();
  }
  game::game_globals& g() { return game::G(w); }
  // Waits for every save queued so far.
  void saved() {
    if (g().saves) g().saves->finish();
  }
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

// The settings a child's earlier install wrote: our store key is a build setting, and changing it would reset
// every player's settings (the file's layout is the engine's test, tests/engine/storage).
TEST(Stores, ReadsTheSettingsAnEarlierBuildWrote) {
  const auto data = scratch_dir("stores-earlier");
  std::filesystem::copy_file(std::filesystem::path(CZ_SOURCE_DIR) / "tests/engine/storage/data/setting_v1.store",
                             data / "setting.json");
  start s(data);
  EXPECT_EQ(s.g().run_count, 4) << "the earlier file's run 3, counted once more";
  EXPECT_EQ(s.g().current_mod, "XX");
  EXPECT_TRUE(std::filesystem::exists(data / "setting.json"));
  for (const auto& e : std::filesystem::directory_iterator(data))
    EXPECT_EQ(e.path().filename().string().find(".damaged"), std::string::npos) << e.path();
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

// The start's saves wait for the save worker; a store saved again meanwhile must land after them, whether the
// worker is still at it or done: the later content is what is on disk, and what the next start reads.
TEST(Stores, ASaveWhileTheStartsSavesWaitIsNotOvertaken) {
  const auto data = scratch_dir("stores-order");
  for (int round = 0; round < 20; ++round) {
    {
      start s(data, scratch_dir("stores-order-assets"), false);
      s.g().current_mod = "lang" + std::to_string(round);
      game::set_setting(s.w);
      s.g().updMap["flexible_start"] = round;
      game::save_store(s.w, game::UPD_FILE);
    }
    start again(data);
    EXPECT_EQ(again.g().current_mod, "lang" + std::to_string(round)) << "round " << round;
    EXPECT_EQ(engine::kv_number(again.g().updMap, "flexible_start", -1), round) << "round " << round;
  }
}

// Nothing queued is lost when the game ends right after its start: the save worker's end writes it all.
TEST(Stores, TheStartsSavesLandWhenTheGameEndsAtOnce) {
  const auto data = scratch_dir("stores-end-at-once");
  { start s(data, scratch_dir("stores-end-assets"), false); }
  for (const char* f : {"setting.json", "metrica.json", "upd.map", "visiting.json"})
    EXPECT_TRUE(engine::kv_load(engine::storage(scratch_dir("stores-end-assets"), data), f,
                                game::build_settings::STORE_KEY))
        << f;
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

std::string bytes_of(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Log lines while it lives.
struct log_capture {
  log_capture() {
    id = engine::log_add_sink([this](engine::log_level, std::string_view line) {
      std::lock_guard lock(mutex);
      lines.emplace_back(line);
    });
  }
  ~log_capture() { engine::log_remove_sink(id); }
  bool has(const std::string& a, const std::string& b = "") {
    std::lock_guard lock(mutex);
    for (const auto& l : lines)
      if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
  }
  std::mutex mutex;
  std::vector<std::string> lines;
  int id = 0;
};

// A settings file of a few runs with the sound off and German chosen, as the damage below finds it.
std::filesystem::path settings_of_three_runs(const std::string& name) {
  const auto data = scratch_dir(name);
  std::filesystem::permissions(data, std::filesystem::perms::all);
  for (int run = 0; run < 3; ++run) {
    start s(data);
    s.g().sound = false;
    s.g().current_mod = "de";
    game::set_setting(s.w);
  }
  return data;
}

TEST(Stores, ADamagedStoreIsKeptAsideBeforeItsDefaultsAreWritten) {
  const auto data = settings_of_three_runs("stores-kept-aside");
  std::string original = bytes_of(data / "setting.json");
  std::string damaged = original;
  damaged[damaged.size() / 2] ^= 0x20;  // one bit: only the integrity check can tell
  std::ofstream(data / "setting.json", std::ios::binary | std::ios::trunc) << damaged;
  log_capture log;
  start s(data);
  EXPECT_EQ(s.g().run_count, 1);
  EXPECT_TRUE(s.g().sound);
  EXPECT_EQ(bytes_of(data / "setting.json.damaged"), damaged) << "the damaged file is kept beside, as it was";
  EXPECT_TRUE(engine::kv_load(s.store, "setting.json", game::build_settings::STORE_KEY).has_value())
      << "defaults are written in its place";
  EXPECT_TRUE(log.has("setting.json\" is damaged (integrity check failed", "kept as \"setting.json.damaged\""));

  // A second damage keeps the first copy too.
  std::ofstream(data / "setting.json", std::ios::binary | std::ios::trunc) << "not a store";
  start again(data);
  EXPECT_EQ(bytes_of(data / "setting.json.damaged"), damaged);
  EXPECT_EQ(bytes_of(data / "setting.json.damaged-2"), "not a store");
}

TEST(Stores, AStoreThatCannotBeReadIsLeftAloneAndTheGameGoesOnInMemory) {
  namespace fs = std::filesystem;
  struct unreadable_case {
    const char* name;
    const char* tag;
    std::function<void(const fs::path& file)> spoil;
    const char* log_says;
    bool needs_user = false;  // permissions only bind an unprivileged account
  };
  const std::vector<unreadable_case> cases = {
      {"no permission", "perm", [](const fs::path& f) { fs::permissions(f, fs::perms::none); }, "Permission denied",
       true},
      {"a folder in its place", "dir",
       [](const fs::path& f) {
         fs::remove(f);
         fs::create_directories(f / "inside");
       },
       "Is a directory"},
      {"a FIFO in its place", "fifo",
       [](const fs::path& f) {
         fs::remove(f);
         ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0);
       },
       "Invalid argument"},
      {"longer than a store can be", "long",
       [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::app) << std::string(2 << 20, 'x'); },
       "longer than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto data = settings_of_three_runs(std::string("stores-unreadable-") + c.tag);
    const fs::path file = data / "setting.json";
    c.spoil(file);
    const auto before = fs::is_regular_file(file) ? bytes_of(file) : std::string();
    log_capture log;
    const auto assets = scratch_dir("stores-unreadable-assets");
    {
      cz_test::unprivileged user;
      if (c.needs_user && !user.ok()) continue;
      start s(data, assets);
      // The run goes on with the defaults, counted from 1, and changes stay in memory.
      EXPECT_EQ(s.g().run_count, 1);
      EXPECT_TRUE(s.g().sound);
      s.g().current_mod = "fr";
      game::set_setting(s.w);
      EXPECT_EQ(s.g().current_mod, "fr");
      EXPECT_FALSE(game::save_store(s.w, game::SETTING_FILE));
      EXPECT_TRUE(log.has("setting.json\" cannot be read (", c.log_says)) << c.log_says;
      EXPECT_TRUE(log.has("left alone, this run keeps the store in memory only"));
      // The other stores are read and written as ever.
      EXPECT_TRUE(fs::exists(data / "metrica.json"));
    }
    fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
    if (fs::is_regular_file(file)) {
      EXPECT_EQ(bytes_of(file), before) << "never written over";
    }
    EXPECT_FALSE(fs::exists(data / "setting.json.damaged")) << "nothing to keep aside: it was never read";
  }
}

}  // namespace
