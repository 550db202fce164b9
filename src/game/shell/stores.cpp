#include "game/shell/stores.hpp"

#include <algorithm>

#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"
#include "game/build_settings.hpp"
#include "game/globals.hpp"
#include "game/shell/save_queue.hpp"

namespace game {
namespace {

engine::kv_map setting_defaults() {
  return {{"rate", 0}, {"music", 1}, {"sound", 1}, {"lang", "XX"}, {"run", 0}};
}

engine::kv_map metrica_defaults() {
  engine::kv_map m;
  for (const char* k : {"first_enter_pc", "first_enter_lang", "first_press_lang", "first_success_lang",
                        "first_enter_menu", "first_action_menu", "first_spent_menu", "first_no_inet", "first_auto"})
    m.emplace(k, false);
  return m;
}

engine::kv_map upd_defaults() {
  return {{"flexible_start", 0},
          {"immediate_start", 0},
          {"last_showFlex", engine::kv_datetime_utc(2001, 6, 12, 10, 49, 15)}};
}

engine::kv_map* store_of(game_globals& g, std::string_view file) {
  if (file == SETTING_FILE) return &g.setting;
  if (file == METRICA_FILE) return &g.metrica;
  if (file == UPD_FILE) return &g.updMap;
  if (file == VISITING_FILE) return &g.visiting;
  return nullptr;
}

// A store's map, or its defaults. Nothing that could not be read is lost: a damaged file is kept beside under
// another name before the defaults are saved over it, and a file that could not be read at all is left alone
// for the whole run (the game goes on with the defaults in memory).
engine::kv_map load_or(engine::world& w, std::string_view file, engine::kv_map defaults, bool* loaded = nullptr) {
  using state = engine::kv_read_result::state;
  engine::storage* store = w.ctx().store;
  engine::kv_read_result r;
  if (store) r = engine::kv_read(*store, file, build_settings::STORE_KEY);
  if (loaded) *loaded = r.what == state::loaded;
  if (r.what == state::loaded) return std::move(*r.map);
  if (r.what == state::damaged) {
    if (const auto aside = store->keep_aside(file)) {
      engine::log_warn(engine::str("stores: \"", file, "\" is damaged (", r.why, "); kept as \"", *aside,
                                   "\", starting from its defaults"));
      return defaults;
    }
    r.why += ", and no copy of it could be kept";
  }
  if (r.what != state::missing) {
    engine::log_warn(engine::str("stores: \"", file, "\" cannot be read (", r.why,
                                 "); left alone, this run keeps the store in memory only"));
    G(w).stores_left_alone.emplace_back(file);
  }
  return defaults;
}

// Settings written as numbers 0 or 1 read back as booleans either way (a hand-edited true stays true).
bool flag(const engine::kv_map& m, std::string_view key, bool fallback) {
  auto it = m.find(key);
  if (it == m.end()) return fallback;
  if (const double* d = it->second.number()) return *d != 0;
  if (const bool* b = it->second.boolean()) return *b;
  return fallback;
}

}  // namespace

bool save_store(engine::world& w, std::string_view file) {
  game_globals& g = G(w);
  const engine::kv_map* m = store_of(g, file);
  if (!m) {
    engine::log_error(engine::str("save_store: \"", file, "\" is not one of the four stores"));
    return false;
  }
  save_queue* q = saves_of(w);
  if (!q) return false;
  if (std::find(g.stores_left_alone.begin(), g.stores_left_alone.end(), file) != g.stores_left_alone.end())
    return false;
  auto bytes = engine::kv_encode(*m, build_settings::STORE_KEY);
  if (!bytes) {
    engine::log_error(engine::str("store \"", file, "\": not saved, the map exceeds ", engine::KV_MAX_ENTRIES,
                                  " entries or ", engine::KV_MAX_FILE_BYTES, " bytes"));
    return false;
  }
  // By the save worker, as the child's work: a write flushed to disk can hold a frame up for milliseconds.
  const std::string rel(file);
  q->write_together({save_file{rel, nullptr, std::move(*bytes)}}, "", "store " + rel);
  return true;
}

void get_setting(engine::world& w) {
  game_globals& g = G(w);
  // The stores are read as the saves asked for so far leave them (none wait at a start).
  if (g.saves) g.saves->finish();
  g.stores_left_alone.clear();
  g.setting = load_or(w, SETTING_FILE, setting_defaults());
  g.metrica = load_or(w, METRICA_FILE, metrica_defaults());
  bool upd_loaded = false;
  g.updMap = load_or(w, UPD_FILE, upd_defaults(), &upd_loaded);
  if (upd_loaded) g.updMap["immediate_start"] = 0;
  save_store(w, UPD_FILE);
  g.visiting = load_or(w, VISITING_FILE, {});

  g.auto_lang = false;
  g.music = flag(g.setting, "music", true);
  g.sound = flag(g.setting, "sound", true);
  g.current_mod = engine::kv_text(g.setting, "lang", "XX");
  g.run_count = static_cast<int>(engine::kv_number(g.setting, "run", 0)) + 1;
  g.setting["run"] = g.run_count;
  if (g.build_menu_table) g.build_menu_table(w);

  save_store(w, SETTING_FILE);
  save_store(w, METRICA_FILE);
  save_store(w, VISITING_FILE);
}

void set_setting(engine::world& w) {
  game_globals& g = G(w);
  g.setting["music"] = g.music ? 1 : 0;
  g.setting["sound"] = g.sound ? 1 : 0;
  g.setting["lang"] = g.current_mod;
  save_store(w, SETTING_FILE);
}

void set_metrica_flag(engine::world& w, std::string_view key) {
  game_globals& g = G(w);
  if (engine::kv_bool(g.metrica, key, false)) return;
  g.metrica[std::string(key)] = true;
  save_store(w, METRICA_FILE);
}

}  // namespace game
