// The next-animal picture: the first unpainted animal of the fixed order, or with all painted a random other
// one in the dance entry; its place by its picture, its fade-in, and a single scene change however often tapped.
#include <filesystem>
#include <set>

#include "dance_stage_fixture.hpp"
#include "game/shell/image_cache.hpp"
#include "game/stage/next_animal.hpp"

namespace {

using dance_test::dance_stage;

// Most of these tests need no open stage: the button works from the game's globals and the data
// folder, so setting coloring_animal and the painted folders is enough.
class next_animal : public dance_stage {
 protected:
  next_animal() : dance_stage("next-animal") {}
  // An animal counts as painted once its folder under images exists; the folder may be empty.
  void paint(const std::vector<std::string>& animals) {
    for (const auto& a : animals) std::filesystem::create_directories(h.data / "images" / a);
  }
  void paint_all() { paint(game::next_animal_candidates()); }
};

TEST_F(next_animal, TheFirstUnpaintedAnimalOfTheFixedOrderToColour) {
  struct row {
    std::vector<std::string> painted;
    std::string current, expected;
  };
  // The search starts at the front of the order, not behind the current animal: with only the cat
  // painted the answer is the bear. The last row paints fifteen and leaves the elephant.
  const std::vector<row> rows = {
      {{"bear"}, "bear", "lion"},
      {{"cat"}, "cat", "bear"},
      {{"elephant"}, "elephant", "bear"},
      {{}, "hippo", "bear"},
      {{"bear", "lion", "rabbit"}, "rabbit", "cat"},
      {{"bear", "lion", "rabbit", "cat", "dog", "pig", "lamb", "seal", "pinguin", "turtle", "pelican", "fox",
        "hedgehog", "rhinoceros", "zebra"},
       "zebra",
       "elephant"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.current);
    // Folders from the row before would still count as painted.
    std::filesystem::remove_all(h.data / "images");
    paint(r.painted);
    h.g().coloring_animal = r.current;
    auto b = game::create_next_animal_button(h.w);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->name_animal, r.expected);
    EXPECT_EQ(b->mode, "repaint");
    EXPECT_EQ(game::next_animal_candidates()[static_cast<size_t>(b->idx_animal)], r.expected);
    b->instance_destroy();
  }
}

TEST_F(next_animal, WithEveryAnimalPaintedARandomOtherOneStraightToItsDance) {
  paint_all();
  // This also makes the lion the current animal, the one the draw must leave out.
  open_stage("lion");
  std::set<std::string> seen;
  // With sixty draws, eight different names is a low bar for a random pick, while a fixed pick
  // would give one.
  for (int i = 0; i < 60; ++i) {
    auto b = game::create_next_animal_button(h.w);
    EXPECT_NE(b->name_animal, "lion");
    EXPECT_EQ(b->mode, "play_dance");
    seen.insert(b->name_animal);
    b->instance_destroy();
    h.frames(1);
  }
  EXPECT_GE(seen.size(), 8u) << "drawn at random, not always the same one";
}

TEST_F(next_animal, ItSitsTwentyPixelsInsideTheCornerAndFadesInOverTenFrames) {
  h.g().coloring_animal = "bear";
  auto b = game::create_next_animal_button(h.w);
  const auto& g = h.g();
  const auto pic = game::cached_sprite(h.w, "spr_next_" + b->name_animal);
  ASSERT_FALSE(pic.none());
  const int pw = game::sprite_width(h.w, pic), ph = game::sprite_height(h.w, pic);
  ASSERT_GT(pw, 0);
  // x and y are the centre of the picture, hence half its size plus the margin: a picture 100 wide
  // sits 70 left of the view's right edge. Dividing by 2.0 keeps the half pixel of an odd size.
  EXPECT_DOUBLE_EQ(b->x, g.view_x + g.game_width - pw / 2.0 - 20);
  EXPECT_DOUBLE_EQ(b->y, g.view_y + g.game_height - ph / 2.0 - 20);
  EXPECT_DOUBLE_EQ(b->depth, -100);
  EXPECT_DOUBLE_EQ(b->image_alpha, 0);
  h.frames(5);
  // The alpha grows by a tenth a frame. Repeated sums of 0.1 are not exact in a double, so a
  // tolerance is used until the value is capped.
  EXPECT_NEAR(b->image_alpha, 0.5, 1e-9);
  h.frames(5);
  EXPECT_NEAR(b->image_alpha, 1, 1e-9);
  h.frames(5);
  // Fifteen steps would make 1.5 without a cap; here the value must be exactly 1.
  EXPECT_DOUBLE_EQ(b->image_alpha, 1);
}

TEST_F(next_animal, ATapOpensThatAnimalOnceAfterAFifthOfASecond) {
  paint({"bear"});
  h.g().coloring_animal = "bear";
  // Set to the other mode first, so that "repaint" below can only come from the tap.
  h.g().source_from_coloring_frame = "play_dance";
  auto b = game::create_next_animal_button(h.w);
  const size_t scenes_before = h.scenes().size();
  b->on_press();
  // Calling the handler directly gets past any touch check outside it, so the handler itself has
  // to ignore the second press.
  b->on_press();  // a double tap
  EXPECT_FALSE(b->mt_enable);
  EXPECT_EQ(h.g().coloring_animal, "lion");
  EXPECT_EQ(h.g().source_from_coloring_frame, "repaint");
  // A fifth of a second is 12 frames, so after 11 the globals have changed but the scene has not.
  h.frames(11);
  EXPECT_TRUE(b) << "still waiting";
  EXPECT_EQ(h.scenes().size(), scenes_before);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_quennet" && h.scenes().size() > scenes_before + 1; }, 200));
  // One more second, long enough for a second scene change from the double tap to appear in the
  // list compared below.
  h.frames(60);
  const auto s = h.scenes();
  EXPECT_EQ(std::vector<std::string>(s.begin() + static_cast<long>(scenes_before), s.end()),
            (std::vector<std::string>{"rm_free_res", "rm_quennet"}));
}

TEST_F(next_animal, ThePictureOfEveryCandidateIsInTheTree) {
  // An animal added to the order needs its picture under next_animal, named after it.
  for (const auto& a : game::next_animal_candidates())
    EXPECT_TRUE(h.store.exists("coloring_animal/next_animal/" + a + ".png")) << a;
}

}  // namespace
