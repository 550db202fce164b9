// The catalogue's tables and look-ups: every part list runs in step with its zoom list, the menu offers exactly
// the sixteen animals (never "hippo"), and attachments are matched by whole slot names.
#include <gtest/gtest.h>

#include <set>

#include "engine/runtime/world.hpp"
#include "game/canvas/catalogue.hpp"

namespace {

using game::get_animal_zoom;
using game::get_parts_attachments;
using game::get_parts_list;

// Checks the catalogue's look-ups against each other, then against literal rows, so a shifted row
// shows up even where the sizes still agree. The animal list drives the first test and the menu
// table the second, and both go through get_parts_list, which answers with an empty optional for a
// name it does not know. Part and zoom lists belong together by index. The last test takes the
// route through the game's globals: install_catalogue sets a hook, and calling that hook fills the
// menu list.
TEST(Catalogue, EveryAnimalHasOneZoomPerNonEmptyPart) {
  const auto& animals = game::catalogue_animals();
  EXPECT_EQ(animals.size(), 17u);
  std::set<std::string> names;
  for (const auto& a : animals) {
    SCOPED_TRACE(a.name);
    EXPECT_TRUE(names.insert(a.name).second) << "listed twice";
    auto parts = get_parts_list(a.name);
    auto zoom = get_animal_zoom(a.name);
    // Has to stop here: the lines below dereference both optionals.
    ASSERT_TRUE(parts && zoom);
    EXPECT_EQ(parts->size(), zoom->size());
    std::set<std::string> first_slots;
    for (const auto& p : *parts) {
      ASSERT_FALSE(p.empty());
      // The first slot stands for the whole part: a commit names the part's files after it, so two
      // parts sharing it would write over each other's pictures.
      EXPECT_TRUE(first_slots.insert(p[0]).second) << "two parts named " << p[0];
    }
    for (double z : *zoom) EXPECT_TRUE(z > 0 && z <= 1) << z;
  }
}

TEST(Catalogue, MenuOffersSixteenCatalogueAnimalsButNeverHippo) {
  const auto& table = game::menu_table_data();
  ASSERT_EQ(table.size(), 16u);
  std::set<std::string> names;
  for (const auto& e : table) {
    EXPECT_NE(e.name, "hippo");
    EXPECT_TRUE(get_parts_list(e.name).has_value()) << e.name;
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    // Inside the 1024 x 575 reference area, with a preview that stays small.
    EXPECT_TRUE(e.x > 0 && e.x < 1024 && e.y > 0 && e.y < 575) << e.name;
    EXPECT_TRUE(e.xscale > 0 && e.xscale < 0.3 && e.xscale == e.yscale) << e.name;
  }
  // Still in the catalogue although it is off the menu, which is why there are 17 animals but 16
  // menu entries.
  EXPECT_TRUE(get_parts_list("hippo").has_value());
  EXPECT_EQ(get_parts_list("hippo")->size(), 10u);
}

// A few rows read back as the design lists them: first and last of the menu, odd slot names, uneven zooms.
TEST(Catalogue, SpotRowsMatchTheDesign) {
  const auto& table = game::menu_table_data();
  EXPECT_EQ(table.front().name, "bear");
  EXPECT_EQ(table.front().x, 716);
  EXPECT_EQ(table.front().y, 216);
  EXPECT_EQ(table.front().xscale, 0.24);
  EXPECT_EQ(table.back().name, "elephant");
  EXPECT_EQ(table.back().x, 512);
  EXPECT_EQ(table.back().y, 504);
  EXPECT_EQ(table[12].name, "hedgehog");
  EXPECT_EQ(table[12].xscale, 0.14);

  const auto bear = *get_parts_list("bear");
  // Order inside a part counts, as the first slot names it. Slots are matched by whole name, so
  // respelling one such as "hear-1" or "tale" in the catalogue alone would lose its attachment.
  EXPECT_EQ(bear[1], (game::part_slots{"hear-1", "bear-ear"}));
  EXPECT_EQ(bear[8], (game::part_slots{"tail"}));
  EXPECT_EQ((*get_parts_list("rabbit"))[8], (game::part_slots{"tale"}));
  EXPECT_EQ((*get_parts_list("pig"))[0], (game::part_slots{"head", "eye", "eye2", "mounth1", "nose"}));
  EXPECT_EQ((*get_parts_list("elephant"))[1], (game::part_slots{"hobot"}));
  EXPECT_EQ((*get_parts_list("pinguin"))[0].size(), 7u);

  EXPECT_EQ(*get_animal_zoom("bear"), (std::vector<double>{0.75, 0.75, 0.75, 0.6, 0.85, 0.85, 0.8, 0.8, 0.9}));
  EXPECT_EQ((*get_animal_zoom("hippo"))[4], 0.55);
  // Round brackets make four copies of 0.55; braces would make a two-element list of 4 and 0.55.
  EXPECT_EQ(*get_animal_zoom("seal"), (std::vector<double>(4, 0.55)));
  EXPECT_EQ(*get_animal_zoom("zebra"), (std::vector<double>(10, 0.5)));
}

TEST(Catalogue, UnknownNamesHaveNoValue) {
  // Names match exactly: no case folding for "Bear", no trimming of the space in "bear ".
  for (const char* name : {"", "Bear", "unicorn", "bear "}) {
    EXPECT_FALSE(get_parts_list(name).has_value()) << name;
    EXPECT_FALSE(get_animal_zoom(name).has_value()) << name;
  }
}

TEST(Catalogue, AttachmentsMatchWholeSlotNamesFirstRecordWins) {
  // "ear-1" stands inside "rabbit-ear-1"; the slot table lists the longer one first.
  const game::slot_table table = {
      {"rabbit-ear-1", "rabbit-ear-1-art", "ear_l"},
      {"ear-1", "ear-1-art", "ear_l"},
      {"ear-1", "ear-1-later", "ear_l"},
      {"head", "head", "head"},
  };
  // Answers come in the order asked, one per slot, whatever the table's order. The missing "nose"
  // keeps index 2, so "head" stays at 3.
  const auto got = get_parts_attachments({"ear-1", "rabbit-ear-1", "nose", "head"}, table);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], "ear-1-art");
  EXPECT_EQ(got[1], "rabbit-ear-1-art");
  EXPECT_FALSE(got[2].has_value()) << "a slot missing from the table stays unset";
  EXPECT_EQ(got[3], "head");
  EXPECT_TRUE(get_parts_attachments({}, table).empty());
  // "ear" stands inside three of the table's names and equals none, so the answer is one unset
  // entry, not an empty list.
  EXPECT_EQ(get_parts_attachments({"ear"}, table), (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST(Catalogue, InstalledHookBuildsTheMenuTable) {
  engine::world w;
  auto g = std::make_shared<game::game_globals>();
  w.set_game(g);
  game::install_catalogue(*g);
  // Installing only sets the hook; the list is filled when it is called, so an unset hook must
  // stop the test first.
  ASSERT_TRUE(g->build_menu_table);
  g->build_menu_table(w);
  ASSERT_EQ(g->all_coloring_animal.size(), 16u);
  EXPECT_EQ(g->all_coloring_animal[3].name, "cat");
  EXPECT_EQ(g->all_coloring_animal[3].x, 913);
}

}  // namespace
