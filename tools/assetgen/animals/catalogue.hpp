// The animals as the game knows them, read from the game's own animal tables (src/game/canvas/animal_tables.hpp,
// plain data the generator compiles in): names, parts (slot lists, first slot first), part zooms, progress
// animations per part and the dance list. The rigs we generate carry these names character for character (odd
// spellings included); the tests read the same rows to check the generated rigs.
// Owns: the generator's view of the rows (the menu scale, every animation a rig must carry).
#pragma once

#include <string>
#include <vector>

#include "game/canvas/animal_tables.hpp"

namespace assetgen::animals {

using catalogue_entry = game::catalogue_animal;

inline const std::vector<catalogue_entry>& catalogue() { return game::catalogue_animals(); }

// The menu preview's scale, 0 for the animal the menu never lists.
inline double menu_scale(const catalogue_entry& a) {
  for (const auto& m : game::menu_table_data())
    if (m.name == a.name) return m.xscale;
  return 0;
}

// Entries 0..4: idle loop, the three dances, the walk.
inline std::vector<std::string> dance_list(const std::string& animal) {
  const catalogue_entry* a = game::find_catalogue_animal(animal);
  return a ? a->dance : std::vector<std::string>{};
}

// Every animation the game names for the animal, in a fixed order, without repeats: the dances, the progress
// animations, and the zebra's "final" pose, which the stage sets while it is coloured (obj_vemba_controller.cpp).
inline std::vector<std::string> required_animations(const catalogue_entry& a) {
  std::vector<std::string> names = a.dance;
  auto add = [&](const std::string& n) {
    if (n.empty()) return;
    for (const auto& m : names)
      if (m == n) return;
    names.push_back(n);
  };
  for (const auto& p : a.progress) add(p);
  if (a.name == "zebra") add("final");
  return names;
}

}  // namespace assetgen::animals
