// Tool kinds: every tool of the bar, and the eraser, has a kind of its own;
// names no tool has are none.
#include <gtest/gtest.h>

#include <set>

#include "game/tools/tool_tables.hpp"

namespace {

using game::tool_kind;

TEST(tool_kind, every_tool_of_the_bar_and_the_eraser_has_a_kind_of_its_own) {
  std::set<tool_kind> seen;
  for (const game::tool_icon_entry &e : game::tool_icons()) {
    const tool_kind k = game::tool_kind_of(e.tool);
    EXPECT_NE(k, tool_kind::none) << e.tool;
    EXPECT_TRUE(seen.insert(k).second) << e.tool << " shares its kind";
  }
  EXPECT_TRUE(seen.insert(game::tool_kind_of("eraser")).second);
  EXPECT_EQ(seen.count(tool_kind::none), 0u);
}

TEST(tool_kind, names_no_tool_has_are_none) {
  for (const char *name : {"", "Pencil", "felt_tip ", "roller", "stickers"})
    EXPECT_EQ(game::tool_kind_of(name), tool_kind::none) << name;
}

} // namespace
