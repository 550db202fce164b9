// Which animations of each animal get a sound: every name of its progress list and of its dance list.
// The sound of animation N of animal A is the file A + "_" + N + ".ogg" in "coloring_animal/sound/".
#pragma once

#include <string>
#include <vector>

namespace assetgen::sound {

struct animal_animations {
  std::string animal;
  double voice;                         // the animal's "size": 0 = tiny and high, 1 = huge and low
  std::vector<std::string> progress;    // one entry per part; "" = none
  std::vector<std::string> dance;       // idle loop, three dances, walk
};

const std::vector<animal_animations>& animation_table();

}  // namespace assetgen::sound
