// Animation names of every animal of the catalogue: look-ups over the animal tables (canvas/animal_tables.cpp),
// which the asset generator's rigs are built from too.
#include "game/stage/animation_tables.hpp"

#include "game/canvas/animal_tables.hpp"

namespace game {

std::optional<std::vector<std::string>> get_animation_list(const std::string& animal) {
  if (const auto* a = find_catalogue_animal(animal)) return a->progress;
  return std::nullopt;
}

std::optional<std::vector<std::string>> get_animal_dance(const std::string& animal) {
  if (const auto* a = find_catalogue_animal(animal)) return a->dance;
  return std::nullopt;
}

std::string animation_sound_name(const std::string& animal, const std::string& animation) {
  return animal + "_" + animation;
}

}  // namespace game
