// View scaling against the worked examples, and align_ui moving buttons out to the real edges.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/world.hpp"
#include "game/globals.hpp"
#include "game/shell/view.hpp"

namespace {

// Checks how a window size becomes the game's visible area, and how buttons shift to that area's
// edges. Each test writes a size into the world's view, runs setup_view and reads the results from
// the game globals; align_ui is called only after that step.
struct view_case {
  int w, h;
  double game_w, game_h, view_x, view_y, display_w, display_h;
};

// Each call deletes the world of the call before, so a reference from an earlier call must not be
// used again.
engine::world& fresh_world() {
  static engine::world* w = nullptr;
  delete w;
  w = new engine::world;
  w->set_game(std::make_shared<game::game_globals>());
  return *w;
}

TEST(SetupView, MatchesEveryWorkedExample) {
  // Wide windows keep height 575 and widen: 575 * 2400 / 1080 = 1277.78, so view_x is 512 - 638.89
  // = -126.89. At 3000x1000 the width stops at 1440, not 1725, and the display narrows to 1000 *
  // 1440 / 575 = 2504.35. The portrait row expects its sides swapped.
  const view_case cases[] = {
      {1024, 575, 1024, 575, 0, 0, 1024, 575},
      {1920, 1080, 1024, 576, 0, -0.5, 1920, 1080},
      {2400, 1080, 1277.78, 575, -126.89, 0, 2400, 1080},
      {2048, 1536, 1024, 768, 0, -96.5, 2048, 1536},
      {3000, 1000, 1440, 575, -208, 0, 2504.35, 1000},
      {1280, 1024, 1024, 800, 0, -112.5, 1280, 1000},
      {1080, 2340, 1245.83, 575, -110.92, 0, 2340, 1080},
  };
  for (const auto& c : cases) {
    engine::world& w = fresh_world();
    w.view().window_w = c.w;
    w.view().window_h = c.h;
    game::setup_view(w);
    const auto& g = game::G(w);
    const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
    EXPECT_NEAR(g.game_width, c.game_w, 0.01) << at;
    EXPECT_NEAR(g.game_height, c.game_h, 0.01) << at;
    EXPECT_NEAR(g.view_x, c.view_x, 0.01) << at;
    EXPECT_NEAR(g.view_y, c.view_y, 0.01) << at;
    EXPECT_NEAR(g.display_w, c.display_w, 0.01) << at;
    EXPECT_NEAR(g.display_h, c.display_h, 0.01) << at;
    // The centre of the view is always the centre of the reference area.
    EXPECT_NEAR(g.view_x + g.game_width / 2, 512, 1e-9) << at;
    EXPECT_NEAR(g.view_y + g.game_height / 2, 287.5, 1e-9) << at;
    EXPECT_EQ(w.view().display_w, static_cast<int>(std::lround(c.display_w))) << at;
  }
}

TEST(SetupView, ZeroSizedWindowChangesNothing) {
  engine::world& w = fresh_world();
  w.view().window_w = 2400;
  w.view().window_h = 1080;
  game::setup_view(w);
  const double before = game::G(w).view_x;
  // One zero side is enough: the height stays 1080, and the earlier result must survive exactly.
  w.view().window_w = 0;
  game::setup_view(w);
  EXPECT_EQ(game::G(w).view_x, before);
  EXPECT_EQ(w.view().w, game::G(w).game_width);
}

TEST(AlignUi, MovesButtonsToTheRealEdges) {
  struct btn : engine::entity {};
  engine::world& w = fresh_world();
  w.view().window_w = 2400;
  w.view().window_h = 1080;
  game::setup_view(w);
  struct row {
    double x, y, want_x, want_y;
    int type;
  };
  // The view spans x from -126.89 to 1150.89. 60 keeps its distance from the left edge, 964 its 60
  // from the right (1150.89 - 60 = 1090.89); 512 goes with the left, and type -1 stays put.
  for (row r : {row{60, 50, -66.89, 50, 0}, row{964, 50, 1090.89, 50, 0}, row{512, 300, 385.11, 300, 0},
                row{60, 50, 60, 50, -1}}) {
    auto b = w.instance_create<btn>(r.x, r.y);
    game::align_ui(*b, r.type);
    EXPECT_NEAR(b->x, r.want_x, 0.01) << r.x;
    EXPECT_NEAR(b->y, r.want_y, 0.01) << r.x;
  }
  // The reference shape moves nothing.
  w.view().window_w = 1024;
  w.view().window_h = 575;
  game::setup_view(w);
  auto b = w.instance_create<btn>(60, 50);
  game::align_ui(*b, 0);
  EXPECT_EQ(b->x, 60);
  EXPECT_EQ(b->y, 50);
}

}  // namespace
