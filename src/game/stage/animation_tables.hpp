// The animal's animation names: the progress animation after each finished part, and the finished animal's
// idle loop and dances. The names are plain data in the animal tables (canvas/animal_tables.cpp), one row per
// animal, checked against the design's tables line by line. Also the one rule that turns an animation into its
// sound file's name.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace game {

// One entry per part of the animal, in part order: the progress animation played right after that part is
// finished, "" for none. Nothing for an animal outside the catalogue.
std::optional<std::vector<std::string>> get_animation_list(const std::string& animal);

// Five names: 0 the idle loop, 1..3 the dances of buttons 0..2, 4 a walk that the stage never plays.
// Nothing for an animal outside the catalogue.
std::optional<std::vector<std::string>> get_animal_dance(const std::string& animal);

// Sound of an animation: "bear" + "_" + "final_action_1".
std::string animation_sound_name(const std::string& animal, const std::string& animation);

}  // namespace game
