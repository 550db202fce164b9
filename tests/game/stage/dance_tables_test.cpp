// The animation tables: every progress entry and gap of every animal, the dance list of the menu animals and
// of the hippo, list lengths against the animals' part lists, and the names against the generated rigs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "game/canvas/catalogue.hpp"
#include "game/stage/animation_tables.hpp"

namespace {

using names = std::vector<std::string>;

// The design's table, written the way it reads: animal, part count, (index, name) of every entry with an
// animation; every other index is "".
struct progress_row {
  std::string animal;
  // Stated apart from the map, which holds only the entries that play: the bear has 9 parts but 6
  // names, with gaps at 1, 4 and 6.
  size_t parts;
  // Keyed by the zero-based place in the list, so a gap is simply a missing key.
  std::map<size_t, std::string> played;
};

// Built on the first call and kept for the whole run, so the references the tests take to its rows
// stay valid.
const std::vector<progress_row>& design_rows() {
  static const std::vector<progress_row> rows = {
      {"hippo", 10, {{0, "action_1"}, {1, "attention_menu_1"}, {3, "action_2"}, {4, "action_3"}, {6, "action_4"},
                     {8, "action_5"}, {9, "action_6"}}},
      {"rabbit", 9, {{0, "progress_1"}, {2, "progress_2"}, {3, "progress_3"}, {5, "progress_4"}, {7, "progress_5"},
                     {8, "progress_3"}}},
      {"bear", 9, {{0, "progress_1"}, {2, "progress_2"}, {3, "progress_3"}, {5, "progress_4"}, {7, "progress_5"},
                   {8, "progress_3"}}},
      {"lion", 10, {{1, "progress_1"}, {3, "progress_2"}, {4, "progress_4"}, {6, "progress_5"}, {8, "progress_6"},
                    {9, "fun_2"}}},
      {"cat", 9, {{0, "progress_1"}, {2, "progress_2"}, {3, "progress_3"}, {5, "progress_6"}, {7, "progress_5"},
                  {8, "progress_4"}}},
      {"dog", 9, {{0, "progress_1"}, {2, "progress_2"}, {3, "progress_3"}, {4, "progress_4"}, {6, "progress_6"},
                  {8, "progress_5"}}},
      {"pig", 9, {{0, "progress_1"}, {2, "progress_2"}, {3, "progress_3"}, {5, "progress_4"}, {7, "progress_5"},
                  {8, "final_action_1"}}},
      {"lamb", 8, {{0, "progress_1"}, {2, "progress_2"}, {3, "progress_3"}, {5, "progress_4"}, {7, "progress_5"}}},
      {"seal", 4, {{0, "progess_1"}, {1, "progress_2"}, {2, "progress_3"}, {3, "progress_3"}}},
      {"pinguin", 5, {{0, "progress_1"}, {1, "progress_2"}, {2, "progress_3"}, {3, "progress_4"}, {4, "final_fun"}}},
      {"turtle", 7, {{0, "progress_1"}, {1, "progress_2"}, {3, "progress_4"}, {5, "progress_6"}, {6, "fun_2"}}},
      {"pelican", 6, {{0, "progress_1"}, {1, "progress_2"}, {3, "progress_3"}, {4, "progress_4"}, {5, "fun_1"}}},
      {"fox", 9, {{0, "progress_1"}, {2, "progress_2"}, {3, "progress_3"}, {5, "progress_4"}, {7, "progress_5"},
                  {8, "fun_2"}}},
      {"hedgehog", 6, {{0, "progress_1"}, {1, "progress_2"}, {3, "progress_3"}, {5, "final_fun"}}},
      {"rhinoceros", 10, {{0, "progress_1"}, {1, "progress_2"}, {3, "progress_3"}, {4, "progress_4"},
                          {6, "progress_5"}, {8, "progress_6"}, {9, "final_action_1"}}},
      {"zebra", 10, {{0, "progress_1"}, {3, "progress_2"}, {4, "progress_3"}, {6, "progress_4"}, {8, "progress_5"},
                     {9, "final_action_1"}}},
      {"elephant", 10, {{0, "progress_1"}, {1, "progress_2"}, {3, "progress_3"}, {4, "progress_5"},
                        {5, "progress_8"}, {7, "progress_7"}, {9, "progress_6"}}},
  };
  return rows;
}

TEST(DanceTables, EveryProgressEntryAndEveryGap) {
  for (const auto& row : design_rows()) {
    SCOPED_TRACE(row.animal);
    const auto list = game::get_animation_list(row.animal);
    ASSERT_TRUE(list.has_value());
    // Has to stop the test on a mismatch: the loop below indexes the list up to row.parts and
    // would run past the end of a shorter one.
    ASSERT_EQ(list->size(), row.parts);
    for (size_t k = 0; k < row.parts; ++k) {
      // For the bear, k = 2 finds "progress_2", while k = 1 finds nothing and the list must hold
      // "" there.
      const auto it = row.played.find(k);
      EXPECT_EQ((*list)[k], it == row.played.end() ? "" : it->second) << "entry " << k;
    }
    // The finale always follows a progress animation.
    EXPECT_FALSE(list->back().empty());
  }
}

TEST(DanceTables, DanceListOfTheMenuAnimalsAndOfTheHippo) {
  // The order matters as much as the names: the idle loop comes first, the three button dances
  // take places 1 to 3 and the walk is last. Code that picks a dance does so by index.
  const names menu = {"final_idle", "final_action_1", "final_action_2", "final_action_3", "final_walk"};
  for (const auto& row : design_rows()) {
    const auto dance = game::get_animal_dance(row.animal);
    ASSERT_TRUE(dance.has_value()) << row.animal;
    // The hippo has names of its own, in a list of the same length.
    if (row.animal == "hippo")
      EXPECT_EQ(*dance, (names{"idle", "attention_canvas", "button_2", "button_3", "tap_canvas"}));
    else
      EXPECT_EQ(*dance, menu) << row.animal;
  }
}

TEST(DanceTables, AnAnimalOutsideTheTablesGetsNoList) {
  // The lookup is exact: a capital letter or a trailing space is enough to miss, and a miss is an
  // empty optional, not an empty list.
  for (const char* a : {"", "unicorn", "Bear", "bear "}) {
    EXPECT_FALSE(game::get_animation_list(a).has_value()) << '"' << a << '"';
    EXPECT_FALSE(game::get_animal_dance(a).has_value()) << '"' << a << '"';
  }
}

TEST(DanceTables, SoundNameJoinsAnimalAndAnimation) {
  // This joined name is also the stem of the sound file, as the check against the generated tree
  // uses it.
  EXPECT_EQ(game::animation_sound_name("bear", "final_action_1"), "bear_final_action_1");
}

TEST(DanceTables, OneProgressEntryPerPartOfTheCatalogue) {
  for (const auto& row : design_rows()) {
    const auto parts = game::get_parts_list(row.animal);
    if (!parts) continue;  // the catalogue may leave out the test animal
    // Gaps count as entries. An animal that gains a part needs one more entry here, "" if nothing
    // is to play, though the last entry may not be "".
    EXPECT_EQ(parts->size(), game::get_animation_list(row.animal)->size()) << row.animal;
  }
}

// A name the rig lacks would play nothing: every name the stage plays is an animation of the animal's rig, and
// every animation has its sound file.
TEST(DanceTables, GeneratedRigsCarryEveryNameAndEverySound) {
  const std::filesystem::path assets = CZ_ASSETS_DIR;
  int checked = 0;
  for (const auto& row : design_rows()) {
    const auto rig_file = assets / "coloring_animal/animals" / row.animal / (row.animal + ".json");
    // An animal without a rig file is passed over here; the count at the end keeps a missing tree
    // from passing unnoticed.
    if (!std::filesystem::exists(rig_file)) continue;
    std::ifstream in(rig_file);
    // The last argument turns exceptions off: broken JSON comes back as a discarded value, which
    // the next line turns into a failure naming the file.
    const auto j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << rig_file;
    // A set, because names repeat: the bear plays "progress_3" at entries 3 and 8, and it is
    // checked once.
    std::set<std::string> wanted;
    const auto progress = *game::get_animation_list(row.animal);
    for (const auto& n : progress)
      if (!n.empty()) wanted.insert(n);
    const auto dance = *game::get_animal_dance(row.animal);
    // Takes the idle loop and the three dances and leaves out the fifth entry ("final_walk", or
    // "tap_canvas" for the hippo), so this test demands neither an animation nor a sound for that
    // one.
    wanted.insert(dance.begin(), dance.begin() + 4);
    for (const auto& n : wanted) {
      EXPECT_TRUE(j["animations"].contains(n)) << row.animal << ": " << n;
      const auto sound = assets / "coloring_animal/sound" / (game::animation_sound_name(row.animal, n) + ".ogg");
      // The idle loop is the one name that may lack a sound file; its animation is still required
      // above.
      if (n != dance[0]) {
        EXPECT_TRUE(std::filesystem::exists(sound)) << sound;
      }
    }
    ++checked;
  }
  // The table has seventeen animals, so sixteen lets one be absent from the tree, such as the
  // hippo, which is not a menu animal.
  EXPECT_GE(checked, 16) << "the generated tree should hold every animal of the menu";
}

}  // namespace
