// A game world without the boot or the front end: the running game's engine objects (game/running_game.hpp)
// with the game not installed, the globals and the touch pool, with the scenes as empty shells. Tests create the entities they need, run frames one by
// one and feed touches, keys and service callbacks themselves. Analytics events and opened addresses are
// recorded; nothing reaches the system opener.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/mixer.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"
#include "engine/runtime/world.hpp"
#include "engine/services/host.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/storage/store.hpp"
#include "engine/storage/storage.hpp"
#include "engine/text/text_renderer.hpp"
#include "game/build_settings.hpp"
#include "game/globals.hpp"
#include "game/running_game.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/save_queue.hpp"
#include "game/shell/touch_pool.hpp"
#include "support/log_capture.hpp"

// gcc 12 warns about designated initialisers that leave members to their defaults, which is how these tests
// name only the options they change.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace test_support {

namespace fs = std::filesystem;

struct recording_opener : engine::services::url_opener {
  std::mutex m;
  std::vector<std::string> opened;
  int run(const std::vector<std::string>& argv) override {
    std::lock_guard lock(m);
    if (argv.size() > 1) opened.push_back(argv[1]);
    return 0;
  }
};

struct bare_options {
  std::string system = "android";
  std::string name = "bare";
  std::string remote_config_json;  // "" = no source: the fetch fails after its time limit
  double fps = 60;
  bool offline = false;
};

// A fresh folder named after `name` and the running test, so tests run side by side never share one.
inline fs::path bare_scratch(const std::string& name) {
  const char* root = std::getenv("CZ_TEST_TMP");
  std::string leaf = name;
  if (const auto* t = ::testing::UnitTest::GetInstance()->current_test_info())
    leaf += std::string("_") + t->test_suite_name() + "_" + t->name();
  for (char& c : leaf)
    if (c == '/') c = '_';
  fs::path dir = fs::path(root ? root : "/tmp/cz-test") / "bare" / leaf;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

class bare_game {
 public:
  // 2026-12-24 09:20 UTC, the start of every run.
  static constexpr double NOW = 1798104000.0;

  explicit bare_game(const bare_options& o = {})
      : data(bare_scratch(o.name)),
        opener(std::make_shared<recording_opener>()),
        running(settings_for(o, data, opener)) {
    mixer.set_recording(true);
    auto g = std::make_shared<game::game_globals>();
    w.set_game(g);
    g->os_type = services.os_kind_name();
    g->run_count = 1;  // the boot has counted this run
    g->event_sink = [this](const std::string& name, const std::vector<std::string>& values) {
      std::vector<std::string> e{name};
      e.insert(e.end(), values.begin(), values.end());
      events.push_back(std::move(e));
    };
    for (const char* room : {"rm_start", "rm_free_res", "rm_menu", "rm_quennet", "rm_langSel", "rm_parental"})
      w.add_scene({room, nullptr, nullptr});
    game::init_builtin_sprites(w);
    w.instance_create<game::obj_mtPool>(0, 0)->persistent = true;
    w.room_goto("rm_start");
  }
  ~bare_game() { services.wait_idle(); }

  game::game_globals& g() { return game::G(w); }

  void frame() {
    w.run_frame(hooks);
    w.input().begin_frame();
    services.wait_idle();
    services.step();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void seconds(double s) { frames(w.seconds_to_frames(s)); }
  // Changes scene at the end of the next frame and runs that frame.
  void go(const std::string& room) {
    w.room_goto(room);
    frame();
  }
  // A finger down for one frame and up the next, at world (x, y).
  void tap(double x, double y) {
    auto& t = w.input().touches[0];
    t.pressed = t.down = true;
    t.x = x;
    t.y = y;
    frame();
    t.released = true;
    t.down = false;
    frame();
  }
  void key(const std::string& name) {
    w.input().keys_pressed.push_back(name);
    frame();
  }
  void post(engine::service_record r) { w.callbacks().push(std::move(r)); }
  // A store as it is on disk, once the saves waiting for the save worker are written.
  std::optional<engine::kv_map> saved_store(std::string_view file) {
    if (g().saves) g().saves->finish();
    return engine::kv_load(store, file, game::build_settings::STORE_KEY);
  }
  bool logged(const std::string& part) { return log.contains(part); }
  int logged_count(const std::string& part) { return log.count(part); }

  log_capture log;  // first, so it hears the services start too
  fs::path data;
  std::shared_ptr<recording_opener> opener;
  game::running_game running;
  engine::storage& store = running.store;
  engine::gfx::renderer& gfx = running.gfx;
  engine::text::text_renderer& text = running.text;
  engine::audio::mixer& mixer = running.mixer;
  engine::world& w = running.w;
  engine::services::host& services = running.services;
  std::vector<std::vector<std::string>> events;

 private:
  struct no_hooks : engine::frame_hooks {};
  static game::running_game_settings settings_for(const bare_options& o, const fs::path& data,
                                                  std::shared_ptr<recording_opener> opener) {
    game::running_game_settings r;
    r.assets = CZ_ASSETS_DIR;
    r.data = data;
    r.fps = o.fps;
    r.now = NOW;
    r.install = false;  // the globals and empty scenes below instead of the game
    engine::services::settings& s = r.services;
    s.system = o.system;
    s.lang = "en";
    s.default_pack_source = CZ_PACKS_DIR;
    s.remote_config_timeout_seconds = 0.5;
    s.opener = std::move(opener);
    s.offline = o.offline;
    if (!o.remote_config_json.empty()) {
      const fs::path file = data / "remote_config.json";
      FILE* f = std::fopen(file.c_str(), "wb");
      if (f) {
        std::fwrite(o.remote_config_json.data(), 1, o.remote_config_json.size(), f);
        std::fclose(f);
      }
      s.remote_config_source = file.string();
    }
    return r;
  }
  no_hooks hooks;
};

}  // namespace test_support
