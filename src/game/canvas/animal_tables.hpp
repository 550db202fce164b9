// The animals, written once: the catalogue (parts and part zooms), the progress animation after each part, the
// finished animal's idle loop and dances, and the menu's places. The game's look-ups (catalogue.hpp,
// stage/animation_tables.hpp) and the asset generator's rigs (tools/assetgen/animals) read these same rows, so a
// slot or an animation the game names is the one the generated rig carries.
// Plain data over the standard library only: the generator compiles animal_tables.cpp into itself without the
// game library. Not here: the look-ups and rules over the rows (catalogue.cpp, animation_tables.cpp).
#pragma once

#include <string>
#include <vector>

namespace game {

// One part: its slot names; entry 0 is the slot that is painted and names the part everywhere else.
using part_slots = std::vector<std::string>;
using parts_list = std::vector<part_slots>;

struct catalogue_animal {
  std::string name;
  parts_list parts;
  std::vector<double> zoom;           // one per part, in part order
  std::vector<std::string> progress;  // one per part: the animation played right after it is finished, "" = none
  // Five names: 0 the idle loop, 1..3 the dances of buttons 0..2, 4 a walk that the stage never plays.
  std::vector<std::string> dance;
};

// One entry of the menu table: where the animal's preview stands in the menu, its preview scales, its name.
struct menu_table_entry {
  double x = 0, y = 0, xscale = 1, yscale = 1;
  std::string name;
};

// Every animal the game has data for, "hippo" included (it is never offered).
const std::vector<catalogue_animal>& catalogue_animals();
// The sixteen offered animals in menu order, with their menu places and preview scales.
const std::vector<menu_table_entry>& menu_table_data();
// The row of an animal, or nullptr for a name outside the catalogue.
const catalogue_animal* find_catalogue_animal(const std::string& name);

}  // namespace game
