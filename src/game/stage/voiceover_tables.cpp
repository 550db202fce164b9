// The voice-over table. A pair of parts named by one line (ears, front legs, back legs) keeps the line on its
// first part only, so the second starts in silence. "hippo" has no row: every look-up gives "".
// Three animals' recordings carry another name: rabbit -> hare, pinguin -> penguin, rhinoceros -> rhino.
#include "game/stage/voiceover_tables.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace game {
namespace {

// The views do not own their text. The rows are filled from string literals, which live as long as
// the program; a view of a temporary string would dangle.
struct voiceover_row {
  std::string_view animal;
  std::string_view intro;
  std::vector<std::string_view> parts;  // by part index, "" for a part without a line
  std::string_view outro;
};

const std::vector<voiceover_row>& rows() {
  // A line's place in parts is the part's index, so each "" must stay: dropping one would shift
  // every later line to the wrong part. The order differs between animals: index 4 is the front
  // legs for the bear but the back legs for the cat.
  static const std::vector<voiceover_row> table = {
      {"seal", "seal_intro", {"seal_body", "seal_right_arm", "seal_left_arm", "seal_tail"}, "seal_outro"},
      {"bear", "bear_intro",
       {"bear_head", "bear_ears", "", "bear_body", "bear_front_legs", "", "bear_back_legs", "", "bear_tail"},
       "bear_outro"},
      {"lion", "lion_intro",
       {"lion_hair", "lion_face", "lion_ears", "", "lion_body", "lion_front_legs", "", "lion_back_legs", "",
        "lion_tail"},
       "lion_outro"},
      {"rabbit", "hare_intro",
       {"hare_head", "hare_ears", "", "hare_body", "hare_front_legs", "", "hare_back_leg", "", "hare_tail"},
       "hare_outro"},
      {"cat", "cat_intro",
       {"cat_head", "cat_ears", "", "cat_body", "cat_back_legs", "", "cat_front_legs", "", "cat_tail"},
       "cat_outro"},
      {"dog", "dog_intro",
       {"dog_head", "dog_ears", "", "dog_body", "dog_tail", "dog_back_legs", "", "dog_front_legs", ""},
       "dog_outro"},
      {"pig", "pig_intro",
       {"pig_head", "pig_ears", "", "pig_body", "pig_front_legs", "", "pig_back_legs", "", "pig_tail"},
       "pig_outro"},
      {"lamb", "lamb_intro",
       {"lamb_head", "lamb_ears", "", "lamb_body", "lamb_front_legs", "", "lamb_back_legs", ""}, "lamb_outro"},
      {"pinguin", "penguin_intro",
       {"penguin_body", "penguin_wing_1", "penguin_wing_2", "penguin_legs", ""}, "penguin_outro"},
      {"turtle", "turtle_intro",
       {"turtle_shell", "turtle_head", "turtle_leg_1", "", "turtle_leg_2", "", "turtle_tail"}, "turtle_outro"},
      {"pelican", "pelican_intro",
       {"pelican_body", "pelican_neb", "pelican_wing", "pelican_leg", "", "pelican_tail"}, "pelican_outro"},
      {"fox", "fox_intro",
       {"fox_head", "fox_ears", "", "fox_body", "fox_front_legs", "", "fox_back_leg", "", "fox_tail"},
       "fox_outro"},
      {"hedgehog", "hedgehog_intro",
       {"hedgehog_nose", "hedgehog_needles", "hedgehog_front_legs", "", "hedgehog_back_legs", ""},
       "hedgehog_outro"},
      {"rhinoceros", "rhino_intro",
       {"rhino_head", "rhino_horn", "rhino_ears", "", "rhino_body", "rhino_front_legs", "", "rhino_back_legs", "",
        "rhino_tail"},
       "rhino_outro"},
      {"zebra", "zebra_intro",
       {"zebra_head", "zebra_hair", "zebra_ears", "", "zebra_body", "zebra_front_legs", "", "zebra_back_legs", "",
        "zebra_tail"},
       "zebra_outro"},
      {"elephant", "elephant_intro",
       {"elephant_head", "elephant_nose", "elephant_ears", "", "elephant_body", "elephant_tail",
        "elephant_back_legs", "", "elephant_front_legs", ""},
       "elephant_outro"},
  };
  return table;
}

// The match is exact and the first row wins. The pointer stays valid because the table is static
// and const, and null means the animal has no row.
const voiceover_row* find_row(const std::string& animal) {
  for (const auto& r : rows())
    if (r.animal == animal) return &r;
  return nullptr;
}

}  // namespace

// The key is the game's animal name, not the recording's: "rabbit" gives "hare_intro", while
// "hare" finds no row and gives "".
std::string get_intro_voiceover(const std::string& animal) {
  const auto* r = find_row(animal);
  return r ? std::string(r->intro) : std::string();
}

// For "bear", part 3 gives "bear_body", part 2 gives "" because the ears' line sits on part 1, and
// part 9 gives "" because the row ends at index 8.
std::string get_part_voiceover(const std::string& animal, int part) {
  const auto* r = find_row(animal);
  // The row is tested before its parts are read, and a negative index is turned away before the
  // cast to size_t would make it a huge one. The size is cast to int so that the comparison stays
  // signed.
  if (!r || part < 0 || part >= static_cast<int>(r->parts.size())) return {};
  return std::string(r->parts[static_cast<size_t>(part)]);
}

// The closing line has its own field, so no part index can reach it. The result is a copy, which
// the caller may keep or change without touching the table.
std::string get_outro_voiceover(const std::string& animal) {
  const auto* r = find_row(animal);
  return r ? std::string(r->outro) : std::string();
}

}  // namespace game
