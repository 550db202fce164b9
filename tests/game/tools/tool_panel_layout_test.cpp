// The tool panel on every screen shape a child's device has: in the real colouring stage the bar stands at half
// the scene height and spans the whole visible height, and every icon, the eraser and the open picker's items
// lie whole inside the view, neither cut off nor floating off the bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/gfx/renderer.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/tools/obj_vemba_eraser.hpp"
#include "game/tools/obj_vemba_mini_right_side.hpp"
#include "game/tools/obj_vemba_right_side.hpp"
#include "support/game_harness.hpp"

namespace {

struct shape {
  const char* name;
  int w, h;  // a window of that shape (the layout depends on the shape only)
};
// Test names and failure lines name the case.
inline std::ostream& operator<<(std::ostream& o, const shape& c) { return o << c.name; }


struct box {
  double x1, y1, x2, y2;
};

// Where an entity's image shows, in world units: the box of its visible pixels (unrotated images only, as the
// panel's are), so a transparent margin does not count as cut off.
box shown_box(test_support::game_harness& h, const engine::entity& e) {
  const engine::gfx::image* img = h.gfx.image_get(e.image.sprite);
  if (!img || img->frames.empty()) return {e.x, e.y, e.x, e.y};
  const engine::gfx::pixmap& f = img->frames[0];
  int i1 = f.w, j1 = f.h, i2 = -1, j2 = -1;
  for (int j = 0; j < f.h; ++j)
    for (int i = 0; i < f.w; ++i)
      if (f.at(i, j).a > 32) i1 = std::min(i1, i), i2 = std::max(i2, i), j1 = std::min(j1, j), j2 = std::max(j2, j);
  if (i2 < 0) return {e.x, e.y, e.x, e.y};
  const double sx = std::abs(e.image_xscale), sy = std::abs(e.image_yscale);
  const double x0 = e.x - img->xorig * sx, y0 = e.y - img->yorig * sy;
  return {x0 + i1 * sx, y0 + j1 * sy, x0 + (i2 + 1) * sx, y0 + (j2 + 1) * sy};
}

class ToolPanelLayout : public ::testing::TestWithParam<shape> {};

TEST_P(ToolPanelLayout, TheBarIconsEraserAndPickerStandWholeInTheView) {
  const shape s = GetParam();
  test_support::harness_options o;
  o.name = std::string("tool_layout_") + s.name;
  o.window_w = s.w;
  o.window_h = s.h;
  test_support::game_harness h(o);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 3000));
  h.g().coloring_animal = "bear";
  h.g().source_from_coloring_frame = "repaint";
  h.w.room_goto("rm_quennet");
  auto bar = engine::handle<game::obj_vemba_right_side>();
  ASSERT_TRUE(h.until(
      [&] {
        bar = h.w.first<game::obj_vemba_right_side>();
        auto p = h.w.first<game::obj_vemba_mini_right_side>();
        auto c = h.w.first<game::obj_vemba_animal>();
        return bar && p && !p->is_show && !p->is_hide && c && c->painting();
      },
      900));
  const auto& g = h.g();
  const double top = g.view_y, bottom = g.view_y + g.game_height;
  const double left = g.view_x, right = g.view_x + g.game_width;
  constexpr double eps = 1e-6;

  // Half the scene height, wherever the screen's extra height lies.
  EXPECT_NEAR(bar->y, 575 / 2.0, eps) << s.name;
  EXPECT_NEAR(bar->y, top + g.game_height / 2, eps);
  const box b = shown_box(h, *bar);
  EXPECT_NEAR(b.y1, top, 0.5) << "the bar leaves sky above it";
  EXPECT_NEAR(b.y2, bottom, 0.5) << "the bar stops short of the bottom";
  EXPECT_LE(b.x2, right + 0.5);

  const auto inside = [&](const engine::entity& e, const std::string& what, bool on_bar) {
    const box r = shown_box(h, e);
    EXPECT_GE(r.y1, top - eps) << what << " is cut off at the top on " << s.name;
    EXPECT_LE(r.y2, bottom + eps) << what << " is cut off at the bottom on " << s.name;
    EXPECT_GE(r.x1, left - eps) << what << " on " << s.name;
    EXPECT_LE(r.x2, right + eps) << what << " is cut off at the right on " << s.name;
    // On the bar, not floating beside it.
    if (on_bar) {
      EXPECT_TRUE(r.x2 > b.x1 && r.x1 < b.x2) << what << " floats off the bar on " << s.name;
    }
  };
  ASSERT_EQ(bar->icons.size(), 5u);
  for (size_t i = 0; i < bar->icons.size(); ++i) inside(*bar->icons[i], "icon " + std::to_string(i), true);
  ASSERT_TRUE(bar->eraser);
  inside(*bar->eraser, "the eraser", true);
  EXPECT_GT(shown_box(h, *bar->eraser).y1, shown_box(h, *bar->icons.back()).y2 - 40) << "the eraser floats apart";
  auto picker = h.w.first<game::obj_vemba_mini_right_side>();
  ASSERT_FALSE(picker->items.empty());
  for (size_t i = 0; i < picker->items.size(); ++i) inside(*picker->items[i], "picker item " + std::to_string(i), false);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ToolPanelLayout,
                         ::testing::Values(shape{"4x3", 1024, 768}, shape{"16x10", 1280, 800}, shape{"16x9", 1280, 720},
                                           shape{"19_5x9", 1560, 720}, shape{"2400x1080", 2400, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
