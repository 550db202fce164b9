// A world for benchmarks of one piece of the game: the running game's engine objects (game/running_game.hpp)
// over a fresh data folder, with the game not installed; only the globals, the built-in images and the menu
// table are set up, so a benchmark times its own piece and nothing the boot would start.
#pragma once

#include <filesystem>
#include <memory>

#include "game/canvas/catalogue.hpp"
#include "game/globals.hpp"
#include "game/running_game.hpp"
#include "game/shell/image_cache.hpp"

namespace bench_support {

namespace fs = std::filesystem;

inline game::running_game_settings bench_settings(const fs::path& data) {
  fs::remove_all(data);
  fs::create_directories(data);
  game::running_game_settings s;
  s.assets = CZ_ASSETS_DIR;
  s.data = data;
  s.install = false;
  s.services.system = "desktop";
  s.services.offline = true;
  // The build's voice packs, as the program has them: a world without any would warn of it at every start.
  s.services.default_pack_source = CZ_PACKS_DIR;
  return s;
}

struct bench_world {
  explicit bench_world(const fs::path& data_dir) : data(data_dir), running(bench_settings(data_dir)) {
    auto g = std::make_shared<game::game_globals>();
    g->rig_host = &rigs;
    w.set_game(g);
    game::init_builtin_sprites(w);
    game::build_menu_table(w);
  }
  ~bench_world() { fs::remove_all(data); }
  fs::path data;
  game::running_game running;
  engine::storage& store = running.store;
  engine::gfx::renderer& gfx = running.gfx;
  engine::rig_gfx_host& rigs = running.rigs;
  engine::world& w = running.w;
};

}  // namespace bench_support
