// The animal catalogue: which animals the menu offers and where, the parts each animal is coloured in (each an
// ordered list of rig slot names, the first naming the part), and the stage's zoom for every part.
// Owns: the look-ups over the tables and the menu table's set-up. The tables themselves are plain data in
// animal_tables.cpp, which the asset generator reads too. Not here: the slot table read from a rig (rig_data.hpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/world.hpp"
#include "game/canvas/animal_tables.hpp"
#include "game/canvas/rig_data.hpp"
#include "game/globals.hpp"

namespace game {

// The animal's parts, or no value for a name outside the catalogue.
std::optional<parts_list> get_parts_list(const std::string& animal);
// The animal's zoom per part, or no value for a name outside the catalogue.
std::optional<std::vector<double>> get_animal_zoom(const std::string& animal);
// For each slot of the part, the default attachment the slot table records for it (the first record whose slot
// name is exactly that slot); no value where the slot is not in the table.
std::vector<std::optional<std::string>> get_parts_attachments(const part_slots& part, const slot_table& ls_slot_data);

// Fills all_coloring_animal; the stores call it while the settings load (through build_menu_table).
void build_menu_table(engine::world& w);
// Hooks build_menu_table into the game's globals (the game's install does this once).
void install_catalogue(game_globals& g);

}  // namespace game
