// The committed table of trace dots, one entry per part (keyed by animal name and the part's first slot name).
// The table's source (trackdots_table.cpp) is written by the asset generator from the part pictures; the
// canvas builds its dot lists from it.
#pragma once

#include <string>
#include <vector>

namespace game {

struct trackdots_entry {
  std::string animal;
  std::string slot;         // the part's first slot
  std::vector<int> points;  // x0, y0, x1, y1, ... in canvas coordinates of the part
};

const std::vector<trackdots_entry>& trackdots_table();

}  // namespace game
