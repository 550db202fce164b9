// The end of a painting entry: the real tool bar slides away and hands over to the dance stage through the
// stage controller's two calls; the buttons then slide in, the next-animal picture appears, the middle dance
// starts.
#include <filesystem>

#include "dance_stage_fixture.hpp"
#include "game/stage/next_animal.hpp"
#include "game/tools/obj_vemba_right_side.hpp"

namespace {

using dance_test::dance_stage;

class repaint_exit : public dance_stage {
 protected:
  repaint_exit() : dance_stage("dance-repaint-exit") {}
};

TEST_F(repaint_exit, TheToolBarsExitBringsInTheButtonsAndTheNextAnimal) {
  open_stage();
  stage->level_ended = true;
  // The stage's commits have saved the bear's parts.
  std::filesystem::create_directories(h.data / "images/bear");
  const auto& g = h.g();
  auto bar = h.w.instance_create<game::obj_vemba_right_side>(g.view_x + g.game_width - 64, 287);
  h.frames(5);
  EXPECT_TRUE(game::any_dance_button_hidden(h.w)) << "hidden while the tools are out";
  bar->is_end_level = true;
  ASSERT_TRUE(h.until([&] { return !bar; }, 300)) << "the bar slides away";
  EXPECT_FALSE(game::any_dance_button_hidden(h.w));
  for (const auto& b : buttons) EXPECT_TRUE(b->is_start_anim);
  auto next = h.w.first<game::obj_btn_next_animal>();
  ASSERT_TRUE(next);
  EXPECT_DOUBLE_EQ(next->depth, -100);
  EXPECT_EQ(next->name_animal, "lion") << "after the bear, the lion";
  ASSERT_TRUE(h.until([&] { return playing() == "final_action_2"; }, 150));
}

}  // namespace
