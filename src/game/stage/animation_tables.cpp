// Animation names of every animal of the catalogue. "progess_1" of the seal is the name its rig carries.
#include "game/stage/animation_tables.hpp"

#include <map>

namespace game {

namespace {

using names = std::vector<std::string>;

const std::map<std::string, names>& progress_table() {
  static const std::map<std::string, names> table = {
      {"hippo", {"action_1", "attention_menu_1", "", "action_2", "action_3", "", "action_4", "", "action_5", "action_6"}},
      {"rabbit", {"progress_1", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5", "progress_3"}},
      {"bear", {"progress_1", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5", "progress_3"}},
      {"lion", {"", "progress_1", "", "progress_2", "progress_4", "", "progress_5", "", "progress_6", "fun_2"}},
      {"cat", {"progress_1", "", "progress_2", "progress_3", "", "progress_6", "", "progress_5", "progress_4"}},
      {"dog", {"progress_1", "", "progress_2", "progress_3", "progress_4", "", "progress_6", "", "progress_5"}},
      {"pig", {"progress_1", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5", "final_action_1"}},
      {"lamb", {"progress_1", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5"}},
      {"seal", {"progess_1", "progress_2", "progress_3", "progress_3"}},
      {"pinguin", {"progress_1", "progress_2", "progress_3", "progress_4", "final_fun"}},
      {"turtle", {"progress_1", "progress_2", "", "progress_4", "", "progress_6", "fun_2"}},
      {"pelican", {"progress_1", "progress_2", "", "progress_3", "progress_4", "fun_1"}},
      {"fox", {"progress_1", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5", "fun_2"}},
      {"hedgehog", {"progress_1", "progress_2", "", "progress_3", "", "final_fun"}},
      {"rhinoceros",
       {"progress_1", "progress_2", "", "progress_3", "progress_4", "", "progress_5", "", "progress_6", "final_action_1"}},
      {"zebra", {"progress_1", "", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5", "final_action_1"}},
      {"elephant",
       {"progress_1", "progress_2", "", "progress_3", "progress_5", "progress_8", "", "progress_7", "", "progress_6"}},
  };
  return table;
}

// The hippo is the stage's test animal and keeps the names of its own rig.
const names HIPPO_DANCE = {"idle", "attention_canvas", "button_2", "button_3", "tap_canvas"};
const names MENU_ANIMAL_DANCE = {"final_idle", "final_action_1", "final_action_2", "final_action_3", "final_walk"};

}  // namespace

std::optional<std::vector<std::string>> get_animation_list(const std::string& animal) {
  const auto& t = progress_table();
  const auto it = t.find(animal);
  if (it == t.end()) return std::nullopt;
  return it->second;
}

std::optional<std::vector<std::string>> get_animal_dance(const std::string& animal) {
  if (animal == "hippo") return HIPPO_DANCE;
  if (!progress_table().count(animal)) return std::nullopt;
  return MENU_ANIMAL_DANCE;
}

std::string animation_sound_name(const std::string& animal, const std::string& animation) {
  return animal + "_" + animation;
}

}  // namespace game
