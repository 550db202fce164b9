// The animals as the game knows them: names, parts (slot lists, first slot first), part zooms, menu scales,
// progress animations per part and the dance list. The rigs we generate must match these names character for
// character (odd spellings included); the tests read the same tables to check the generated rigs.
#pragma once

#include <string>
#include <vector>

namespace assetgen::animals {

struct catalogue_entry {
  std::string name;
  std::vector<std::vector<std::string>> parts;  // each part: first slot, then its detail slots
  std::vector<double> zoom;                     // one per part
  double menu_scale;                            // 0 for the animal the menu never lists
  std::vector<std::string> progress;            // one per part, "" = none
};

inline const std::vector<catalogue_entry>& catalogue() {
  static const std::vector<catalogue_entry> all = {
      {"hippo",
       {{"head", "eye1", "eye2", "nose"}, {"mouth", "tongue"}, {"ear2", "ear2_pink"}, {"ear1", "ear2_pink2"},
        {"body"}, {"leg3", "leg1_pink4"}, {"leg1", "leg1_pink"}, {"leg4", "leg1_pink2"}, {"leg2", "leg1_pink3"},
        {"tail"}},
       {0.75, 0.75, 0.9, 0.9, 0.55, 0.75, 0.75, 0.75, 0.75, 0.8},
       0,
       {"action_1", "attention_menu_1", "", "action_2", "action_3", "", "action_4", "", "action_5", "action_6"}},
      {"rabbit",
       {{"head", "eye1", "eye2", "nosebase", "nose"}, {"ear-1", "rabbit-ear-1"}, {"ear-2", "rabbit-ear-2"},
        {"body"}, {"leg-2"}, {"leg-1"}, {"leg-4"}, {"leg-3"}, {"tale"}},
       {0.75, 0.75, 0.75, 0.6, 0.85, 0.85, 0.8, 0.8, 0.9},
       0.19,
       {"progress_1", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5", "progress_3"}},
      {"bear",
       {{"head", "eye1", "eye2", "mouth1"}, {"hear-1", "bear-ear"}, {"hear-2", "bear-ear2"}, {"body"}, {"leg-3"},
        {"leg-4"}, {"leg-1"}, {"leg-2"}, {"tail"}},
       {0.75, 0.75, 0.75, 0.6, 0.85, 0.85, 0.8, 0.8, 0.9},
       0.24,
       {"progress_1", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5", "progress_3"}},
      {"lion",
       {{"hair"}, {"head", "eyes_1", "eyes_2"}, {"hear-2"}, {"hear-1"}, {"body"}, {"leg-4"}, {"leg-3"}, {"leg-2"},
        {"leg-1"}, {"tail"}},
       std::vector<double>(10, 0.75),
       0.19,
       {"", "progress_1", "", "progress_2", "progress_4", "", "progress_5", "", "progress_6", "fun_2"}},
      {"cat",
       {{"head"}, {"ear-2"}, {"ear-1"}, {"body", "cat-body"}, {"leg-3"}, {"leg-4"}, {"leg-1"}, {"leg-2"},
        {"tail", "cat-tale"}},
       std::vector<double>(9, 0.75),
       0.26,
       {"progress_1", "", "progress_2", "progress_3", "", "progress_6", "", "progress_5", "progress_4"}},
      {"dog",
       {{"head", "ear-dog", "ear-dog-2"}, {"ear-1"}, {"ear-2"}, {"body"}, {"tale"}, {"leg-4"}, {"leg-3"}, {"leg-2"},
        {"leg-1"}},
       std::vector<double>(9, 0.75),
       0.25,
       {"progress_1", "", "progress_2", "progress_3", "progress_4", "", "progress_6", "", "progress_5"}},
      {"pig",
       {{"head", "eye", "eye2", "mounth1", "nose"}, {"ear-1"}, {"ear-2"}, {"body"}, {"leg-4", "pig-foot3"},
        {"leg-3", "pig-foot"}, {"leg-2", "pig-foot2"}, {"leg-1", "pig-foot4"}, {"tale"}},
       std::vector<double>(9, 0.75),
       0.25,
       {"progress_1", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5", "final_action_1"}},
      {"lamb",
       {{"head", "eye", "eye2", "nose", "mouth1"}, {"ear-1"}, {"ear-2"}, {"body"}, {"leg-2", "foot-lamp3"},
        {"leg-1", "foot-lamp"}, {"leg-4", "foot-lamp4"}, {"leg-3", "foot-lamp2"}},
       std::vector<double>(8, 0.75),
       0.22,
       {"progress_1", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5"}},
      {"seal",
       {{"body", "eye1", "eye2", "mouth_nose_1"}, {"flipper-2"}, {"flipper-1"}, {"tail"}},
       std::vector<double>(4, 0.55),
       0.17,
       {"progess_1", "progress_2", "progress_3", "progress_3"}},
      {"pinguin",
       {{"body", "pinguin-body", "face_1", "face_2", "face_3", "face_4", "face_5"}, {"wing-1"}, {"wing-2"},
        {"foot-1"}, {"foot-2"}},
       std::vector<double>(5, 0.75),
       0.19,
       {"progress_1", "progress_2", "progress_3", "progress_4", "final_fun"}},
      {"turtle",
       {{"shell"}, {"head", "eye2", "smile", "eye1"}, {"flipper-1"}, {"flipper-3"}, {"flipper-2"}, {"flipper-4"},
        {"tail"}},
       std::vector<double>(7, 0.75),
       0.19,
       {"progress_1", "progress_2", "", "progress_4", "", "progress_6", "fun_2"}},
      {"pelican",
       {{"body"}, {"beak", "face", "mouth"}, {"wing"}, {"foot"}, {"foot2"}, {"tail"}},
       std::vector<double>(6, 0.75),
       0.16,
       {"progress_1", "progress_2", "", "progress_3", "progress_4", "fun_1"}},
      {"fox",
       {{"head", "shell_face", "Nose_mouth1", "eye1", "eye2"}, {"ear-1"}, {"ear-2"}, {"body"},
        {"leg-3", "shell_foot2"}, {"leg-1", "shell_foot4"}, {"leg-2", "shell_foot"}, {"leg-4", "shell_foot3"},
        {"tail", "shell_end_part"}},
       std::vector<double>(9, 0.75),
       0.24,
       {"progress_1", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5", "fun_2"}},
      {"hedgehog",
       {{"head", "face_1", "face_2", "face_3"}, {"igolki"}, {"leg-1"}, {"leg-2"}, {"leg-3"}, {"leg-4"}},
       std::vector<double>(6, 0.75),
       0.14,
       {"progress_1", "progress_2", "", "progress_3", "", "final_fun"}},
      {"rhinoceros",
       {{"head", "eyes", "mouth"}, {"horn"}, {"hear-2"}, {"hear-1"}, {"body"}, {"leg-3"}, {"leg-1"}, {"leg-4"},
        {"leg-2"}, {"tail"}},
       std::vector<double>(10, 0.5),
       0.15,
       {"progress_1", "progress_2", "", "progress_3", "progress_4", "", "progress_5", "", "progress_6",
        "final_action_1"}},
      {"zebra",
       {{"head", "shell_face", "mouth", "nose", "eye1", "eye2"}, {"mane"}, {"hear-2"}, {"hear-1"},
        {"body", "shell_body"}, {"leg-2", "shell_leg4"}, {"leg-4", "shell_leg2"}, {"leg-1", "shell_leg3"},
        {"leg-3", "shell_leg"}, {"tail"}},
       std::vector<double>(10, 0.5),
       0.18,
       {"progress_1", "", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5", "final_action_1"}},
      {"elephant",
       {{"head", "eye1", "eye2", "smile"}, {"hobot"}, {"uho-1"}, {"uho-2"}, {"body"}, {"tale"}, {"leg-2"},
        {"leg-1"}, {"leg-3"}, {"leg-4"}},
       std::vector<double>(10, 0.5),
       0.17,
       {"progress_1", "progress_2", "", "progress_3", "progress_5", "progress_8", "", "progress_7", "",
        "progress_6"}},
  };
  return all;
}

// Entries 0..4: idle loop, the three dances, the walk.
inline std::vector<std::string> dance_list(const std::string& animal) {
  if (animal == "hippo") return {"idle", "attention_canvas", "button_2", "button_3", "tap_canvas"};
  return {"final_idle", "final_action_1", "final_action_2", "final_action_3", "final_walk"};
}

// Every animation the game's tables name for the animal, in a fixed order, without repeats.
inline std::vector<std::string> required_animations(const catalogue_entry& a) {
  std::vector<std::string> names = dance_list(a.name);
  auto add = [&](const std::string& n) {
    if (n.empty()) return;
    for (const auto& m : names)
      if (m == n) return;
    names.push_back(n);
  };
  for (const auto& p : a.progress) add(p);
  if (a.name == "zebra") add("final");
  if (a.name == "hippo") {
    for (const char* n : {"action_1", "action_2", "action_3", "action_4", "action_5", "action_6",
                          "attention_menu_1"})
      add(n);
  }
  return names;
}

}  // namespace assetgen::animals
