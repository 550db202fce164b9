// What the colouring stage reads from an animal's rig files beyond what the rig player hands out: the slot
// table (each usable slot's default attachment, bone and placement, from the skeleton JSON) and a part's
// picture cut out of the texture atlas page.
// Owns: both readers, and the results they leave on their caller (ls_slot_data, spr_vemba_part, part_angle).
// Not here: the rig player (engine/rig), the catalogue's tables (catalogue.hpp), what the stage does with them.
// The atlas is read in its older line layout with a substring match on region lines; regions must be packed
// untrimmed, since only the rotate, xy and size lines are read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/world.hpp"
#include "game/globals.hpp"

namespace game {

// One usable slot of a rig: its name, default attachment and bone, and where the default skin places that
// attachment (skeleton units, y up; degrees). Without a default skin the placement stays 0.
struct slot_record {
  std::string slot;
  std::string attachment;
  std::string bone;
  double x = 0, y = 0, rotation = 0;
};
using slot_table = std::vector<slot_record>;

// The slot table of a skeleton JSON text, in the slots' order. Only plain slots count: an object of exactly the
// three members name, attachment and bone, not named "bb"; anything with a colour, a blend or no default
// attachment is left out. Unparsable text or a missing "slots" array gives an empty table.
slot_table read_slot_table(std::string_view json_text);

// The region line of an atlas as the part cutter finds it.
struct atlas_region_lines {
  bool found = false;    // a line containing the attachment name was found
  bool readable = false; // its rotate, xy and size lines followed and held numbers
  std::string page;      // page name: the text before ".png" on the last page line above it
  bool rotated = false;
  int x = 0, y = 0, width = 0, height = 0;  // as written: unrotated width and height
};
// Walks the lines from the top: a line holding ".png" names the page; else the first line that contains the
// attachment name anywhere is the region (so atlas order decides between "ear-1" and "rabbit-ear-1").
atlas_region_lines find_atlas_region(const std::vector<std::string>& lines, const std::string& attachment);

// The variables the readers leave on their caller (the stage controller).
struct rig_data_reader {
  slot_table ls_slot_data;
  // The cut part picture, origin at its centre; none when the region was not found. The caller owns it and
  // deletes it (scr_sprite_delete) when done.
  sprite_ref spr_vemba_part;
  double part_angle = 0;  // 270 when the atlas stores the region turned, else 0
};

// Reads the skeleton JSON at path (asset tree or writable storage) into a new caller.ls_slot_data.
void get_attch_from_json(engine::world& w, rig_data_reader& caller, const std::string& path);

// Cuts the atlas region of `attachment` out of the animal's atlas page into caller.spr_vemba_part and sets
// caller.part_angle. The page is loaded, drawn, cut and deleted on every call: nothing stays loaded.
void get_data_from_atlas(engine::world& w, rig_data_reader& caller, const std::string& animal,
                         const std::string& attachment);

}  // namespace game
