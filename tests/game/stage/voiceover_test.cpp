// The voice-over look-ups, row by row against the game's table, with its gaps and the animals outside it.
#include <gtest/gtest.h>

#include "game/stage/voiceover_tables.hpp"

namespace {

using game::get_intro_voiceover;
using game::get_outro_voiceover;
using game::get_part_voiceover;

// One row of the table: the animal and part that go into the look-up and the voice-over name that
// must come out. An empty name means the look-up has no line to give.
struct part_case {
  const char* animal;
  int part;
  const char* name;
};

// The rows mix spoken parts, gaps and indexes outside the table. The bear has a line for parts 0
// and 1, none for part 2 and one again for part 8, so a gap does not end an animal's parts. The
// name's prefix may differ from the animal's key: "pinguin" part 3 gives "penguin_legs".
TEST(Voiceover, PartLinesAndGaps) {
  const part_case cases[] = {
      {"bear", 0, "bear_head"},        {"bear", 1, "bear_ears"},         {"bear", 2, ""},
      {"bear", 8, "bear_tail"},        {"bear", 9, ""},                  {"seal", 0, "seal_body"},
      {"seal", 3, "seal_tail"},        {"pinguin", 3, "penguin_legs"},   {"pinguin", 4, ""},
      {"rabbit", 6, "hare_back_leg"},  {"rhinoceros", 1, "rhino_horn"},  {"dog", 4, "dog_tail"},
      {"dog", 8, ""},                  {"cat", 4, "cat_back_legs"},      {"elephant", 5, "elephant_tail"},
      {"elephant", 9, ""},             {"turtle", 3, ""},                {"turtle", 6, "turtle_tail"},
      {"pelican", 1, "pelican_neb"},   {"hedgehog", 5, ""},              {"zebra", 1, "zebra_hair"},
      {"lamb", 7, ""},                 {"lion", 9, "lion_tail"},         {"fox", 6, "fox_back_leg"},
      {"hippo", 0, ""},                {"unicorn", 0, ""},               {"seal", -1, ""},
  };
  // A failing row does not stop the loop, so the message names the animal and part.
  for (const auto& c : cases) EXPECT_EQ(get_part_voiceover(c.animal, c.part), c.name) << c.animal << " " << c.part;
}

// Intros and outros use the same spoken prefixes as the parts, so "rabbit" gives "hare_intro". An
// animal outside the table, or an empty name, gives an empty string.
TEST(Voiceover, IntroAndOutro) {
  EXPECT_EQ(get_intro_voiceover("seal"), "seal_intro");
  EXPECT_EQ(get_outro_voiceover("seal"), "seal_outro");
  EXPECT_EQ(get_intro_voiceover("rabbit"), "hare_intro");
  EXPECT_EQ(get_outro_voiceover("pinguin"), "penguin_outro");
  EXPECT_EQ(get_intro_voiceover("rhinoceros"), "rhino_intro");
  EXPECT_EQ(get_intro_voiceover("hippo"), "");
  EXPECT_EQ(get_outro_voiceover("hippo"), "");
  EXPECT_EQ(get_intro_voiceover(""), "");
}

TEST(Voiceover, EveryAnimalSpeaksItsFirstPartAndFourOfTheSeal) {
  for (const char* a : {"seal", "bear", "lion", "rabbit", "cat", "dog", "pig", "lamb", "pinguin", "turtle", "pelican",
                        "fox", "hedgehog", "rhinoceros", "zebra", "elephant"})
    EXPECT_FALSE(get_part_voiceover(a, 0).empty()) << a;
  // Only presence is checked here. Parts 0 and 3 are checked by name in the table above.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(get_part_voiceover("seal", i).empty());
}

}  // namespace
