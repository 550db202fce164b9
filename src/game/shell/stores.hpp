// The four persistent stores: the user's settings and run counter, the funnel's first-time flags, the update
// prompts' state and the scenes ever entered. Each is a whole map in a global, saved whole after every change.
// Not here: the file encoding and its integrity check (engine/storage/store.hpp).
#pragma once

#include <string_view>

#include "engine/runtime/world.hpp"

namespace game {

inline constexpr const char* SETTING_FILE = "setting.json";
inline constexpr const char* METRICA_FILE = "metrica.json";
inline constexpr const char* UPD_FILE = "upd.map";
inline constexpr const char* VISITING_FILE = "visiting.json";

// Loads the four stores (defaults where a file is missing or unreadable), counts this run, saves them all by the
// save worker (save_queue.hpp).
void get_setting(engine::world& w);
// Writes the globals music, sound and current_mod into the settings and saves "setting.json".
void set_setting(engine::world& w);
// Sets a metrica flag true and saves the store, only when it is still false.
void set_metrica_flag(engine::world& w, std::string_view key);
// Saves one store from its global: "setting.json", "metrica.json", "upd.map" or "visiting.json", by the save
// worker (save_queue.hpp: in order, and read back from there until it is on disk). False when it is not saved:
// not a store, no writable storage, a store left alone this run, or too large.
bool save_store(engine::world& w, std::string_view file);

}  // namespace game
