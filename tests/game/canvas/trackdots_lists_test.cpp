// Dot lists from the committed table: fresh lists with every flag off, empty for what is not a part's first slot.
#include <gtest/gtest.h>

#include "game/canvas/obj_vemba_animal.hpp"
#include "game/canvas/trackdots_table.hpp"

namespace {

TEST(TrackdotsLists, BearTailInTableOrder) {
  const game::trace_dot_list dots = game::get_trackdots("bear", "tail");
  const game::trackdots_entry* entry = nullptr;
  for (const auto& e : game::trackdots_table())
    if (e.animal == "bear" && e.slot == "tail") entry = &e;
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(dots.size() * 2, entry->points.size());
  for (size_t i = 0; i < dots.size(); ++i) {
    EXPECT_EQ(dots[i].x, entry->points[2 * i]);
    EXPECT_EQ(dots[i].y, entry->points[2 * i + 1]);
    EXPECT_FALSE(dots[i].painted);
  }
}

TEST(TrackdotsLists, FreshListPerCall) {
  game::trace_dot_list a = game::get_trackdots("seal", "body");
  ASSERT_FALSE(a.empty());
  a[0].painted = true;
  const game::trace_dot_list b = game::get_trackdots("seal", "body");
  EXPECT_FALSE(b[0].painted);
  EXPECT_EQ(a[0].x, b[0].x);
}

TEST(TrackdotsLists, UnknownAnimalOrDetailSlotIsEmpty) {
  EXPECT_TRUE(game::get_trackdots("unicorn", "body").empty());
  EXPECT_TRUE(game::get_trackdots("bear", "eye1").empty());  // a detail slot of the bear's head
  EXPECT_TRUE(game::get_trackdots("bear", "").empty());
}

}  // namespace
