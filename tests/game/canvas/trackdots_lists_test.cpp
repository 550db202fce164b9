// Dot lists from the committed table: a part's known dots in order, fresh lists with every flag off, empty for
// what is not a part's first slot.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/canvas/obj_vemba_animal.hpp"

namespace {

TEST(TrackdotsLists, BearTailInTableOrder) {
  // The bear's tail as the generator traced it from the tail's picture: ten dots round the outline, clockwise
  // from the top, in canvas pixels (x, y).
  const std::vector<std::pair<int, int>> want = {{42, 3},  {69, 8},  {89, 27}, {93, 54}, {80, 78},
                                                 {55, 90}, {28, 85}, {8, 66},  {4, 39},  {17, 15}};
  const game::trace_dot_list dots = game::get_trackdots("bear", "tail");
  ASSERT_EQ(dots.size(), want.size());
  for (size_t i = 0; i < dots.size(); ++i) {
    EXPECT_EQ(dots[i].x, want[i].first) << "dot " << i;
    EXPECT_EQ(dots[i].y, want[i].second) << "dot " << i;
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
