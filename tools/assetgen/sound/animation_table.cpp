// The progress animations by part and the dance lists of the seventeen animals, row by row as the game's tables
// give them (the seal's "progess_1" is spelled as the rig names it).
#include "sound/animation_table.hpp"

namespace assetgen::sound {

// Hands out one fixed table, built on the first call and shared by reference afterwards.
// generate_animal_sounds walks it and counts the rows; that position sets the tempo, the dropped
// melody step and noise seeds, so inserting or moving a row changes the sounds of other animals
// too. Names may repeat within a progress list or between it and the dance list, as the rabbit's
// progress_3 and the pig's final_action_1 do, and are written once per animal. An empty entry gets
// no sound.
const std::vector<animal_animations>& animation_table() {
  // Must stand before the table, whose rows copy it. The hippo's row spells out its own five
  // names, which sound_for matches one by one.
  static const std::vector<std::string> DANCE = {"final_idle", "final_action_1", "final_action_2",
                                                 "final_action_3", "final_walk"};
  // For plain progress names the final number picks the sound by its remainder modulo 4, so
  // progress_2 and progress_6 get the same kind.
  static const std::vector<animal_animations> table = {
      {"hippo", 0.85,
       {"action_1", "attention_menu_1", "", "action_2", "action_3", "", "action_4", "", "action_5", "action_6"},
       {"idle", "attention_canvas", "button_2", "button_3", "tap_canvas"}},
      {"rabbit", 0.15,
       {"progress_1", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5", "progress_3"}, DANCE},
      {"bear", 0.75,
       {"progress_1", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5", "progress_3"}, DANCE},
      {"lion", 0.7,
       {"", "progress_1", "", "progress_2", "progress_4", "", "progress_5", "", "progress_6", "fun_2"}, DANCE},
      {"cat", 0.25,
       {"progress_1", "", "progress_2", "progress_3", "", "progress_6", "", "progress_5", "progress_4"}, DANCE},
      {"dog", 0.4,
       {"progress_1", "", "progress_2", "progress_3", "progress_4", "", "progress_6", "", "progress_5"}, DANCE},
      {"pig", 0.5,
       {"progress_1", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5", "final_action_1"}, DANCE},
      {"lamb", 0.35, {"progress_1", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5"}, DANCE},
      {"seal", 0.45, {"progess_1", "progress_2", "progress_3", "progress_3"}, DANCE},
      {"pinguin", 0.3, {"progress_1", "progress_2", "progress_3", "progress_4", "final_fun"}, DANCE},
      {"turtle", 0.55, {"progress_1", "progress_2", "", "progress_4", "", "progress_6", "fun_2"}, DANCE},
      {"pelican", 0.45, {"progress_1", "progress_2", "", "progress_3", "progress_4", "fun_1"}, DANCE},
      {"fox", 0.3,
       {"progress_1", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5", "fun_2"}, DANCE},
      {"hedgehog", 0.05, {"progress_1", "progress_2", "", "progress_3", "", "final_fun"}, DANCE},
      {"rhinoceros", 0.9,
       {"progress_1", "progress_2", "", "progress_3", "progress_4", "", "progress_5", "", "progress_6",
        "final_action_1"},
       DANCE},
      {"zebra", 0.6,
       {"progress_1", "", "", "progress_2", "progress_3", "", "progress_4", "", "progress_5", "final_action_1"},
       DANCE},
      {"elephant", 1.0,
       {"progress_1", "progress_2", "", "progress_3", "progress_5", "progress_8", "", "progress_7", "", "progress_6"},
       DANCE},
  };
  return table;
}

}  // namespace assetgen::sound
