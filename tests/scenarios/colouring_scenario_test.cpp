// A child colours the seal from the menu to the end: every part gets zig-zag felt-tip strokes until the
// next-part button opens, next is tapped, and after the last part the colouring ends. The saved paint and
// preview of every part lie under "images/seal/", and back in the menu the seal's preview shows the colours.
// Frames to look at are written to $CZ_TEST_TMP/colouring-scenario/.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/gfx/png_io.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/canvas/obj_vemba_controller.hpp"
#include "game/menu/obj_quennet_preview_animal.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/stage/part_buttons.hpp"
#include "game/tools/obj_scroll_width.hpp"
#include "game/tools/obj_vemba_mini_right_side.hpp"
#include "support/game_harness.hpp"

namespace {

namespace fs = std::filesystem;

// Plays a whole colouring by calling the game objects' own handlers instead of sending screen
// touches. The run struct owns the game and turns picture coordinates into world positions, which
// it feeds to the canvas one frame at a time. The test repeats this for each part, waiting for
// canvas and picker to be ready before painting and for the next-part button to unlock before
// pressing it. The colour table links both ends: it paints the parts and is later searched for in
// a capture of the menu.
const int COLOURS[] = {0xE02828, 0x2858E0, 0x28B43C, 0xF0C020};

// The box is clipped to the image, with its right and bottom edges left out. A pixel matches when
// each channel is less than 30 away: for 0xE02828 (224, 40, 40), red may be 195 to 253 and green
// and blue 11 to 69. n is reset first, so counts do not add up over calls.
bool count_colour(const engine::gfx::pixmap& p, int colour, int x0, int y0, int x1, int y1, int& n) {
  n = 0;
  for (int y = std::max(0, y0); y < std::min(p.h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.w, x1); ++x) {
      const auto q = p.at(x, y);
      n += std::abs(q.r - ((colour >> 16) & 255)) < 30 && std::abs(q.g - ((colour >> 8) & 255)) < 30 &&
           std::abs(q.b - (colour & 255)) < 30;
    }
  return n > 0;
}

struct colouring_run {
  test_support::game_harness h;
  fs::path shots;
  colouring_run() : h(options()), shots(test_support::scratch_dir("colouring-scenario")) {}
  static test_support::harness_options options() {
    test_support::harness_options o;
    o.name = "colouring-scenario-data";
    return o;
  }
  // Looked up afresh on each call, and null while no canvas exists, so callers that use it
  // unchecked must first wait for one.
  game::obj_vemba_animal* canvas() { return h.w.first<game::obj_vemba_animal>().get(); }
  void shot(const std::string& name) {
    engine::gfx::png_save((shots / name).string(), h.gfx.capture_frame());
  }
  // Sets the position the canvas reads, past the input layer; the stroke moves on when the next
  // frame runs.
  void touch(double wx, double wy) {
    canvas()->mt_mouse_x = wx;
    canvas()->mt_mouse_y = wy;
  }
  // u runs along the picture's width and v along its height. With a stored turn of 270, u runs
  // down the screen and v runs to the left. For corner (500, 100), zoom 2, u 10 and v 20, the
  // result is (520, 140) unturned and (460, 120) turned.
  void to_world(double u, double v, double& wx, double& wy) {
    auto* c = canvas();
    const double s = c->zoom();
    wx = c->stored_turn() == 270 ? c->corner_x() - v * s : c->corner_x() + u * s;
    wy = c->stored_turn() == 270 ? c->corner_y() + u * s : c->corner_y() + v * s;
  }
  // Zig-zag rows over the whole canvas, starting on the silhouette's most central opaque pixel.
  void zigzag(int colour, bool take_shot) {
    auto* c = canvas();
    auto* picker = h.w.first<game::obj_vemba_mini_right_side>().get();
    picker->active_type_brush = "felt_tip";
    c->tools().item->color_item = colour;
    h.w.first<game::obj_scroll_width>()->current_scroll = 1;
    // Brush, colour and width are set on separate objects, so they are pushed together here,
    // before the press starts the stroke.
    game::push_tool_state(h.w);
    const engine::gfx::pixmap* px = h.gfx.target_pixels(c->picture_layer());
    // Alpha above 250 skips the soft edge of the silhouette. Adding 0.5 aims at the middle of the
    // pixel found.
    double su = 0, sv = 0, best = 1e18;
    for (int j = 0; j < px->h; ++j)
      for (int i = 0; i < px->w; ++i)
        if (px->at(i, j).a > 250 && std::hypot(i - px->w / 2.0, j - px->h / 2.0) < best)
          best = std::hypot(i - px->w / 2.0, j - px->h / 2.0), su = i + 0.5, sv = j + 0.5;
    double wx, wy;
    to_world(su, sv, wx, wy);
    touch(wx, wy);
    c->on_press();
    h.frames(1);
    const double radius = game::sprite_width(h.w, c->tools().item->my_type_brush) / 2.0;
    // Rows lie 1.2 radii apart, less than the brush's width, so neighbouring rows overlap: a 40
    // wide brush gives a step of 24. The minimum of 4 keeps the row loop moving even if the radius
    // is 0.
    const double step_v = std::max(4.0, radius * 1.2), step_u = 24;
    bool right = true;
    int frames = 0;
    // The finger stays down between rows, making one long stroke. At width 100 a row to the right
    // visits 0, 24, 48, 72, 96 and the next one back visits 100, 76, 52, 28, 4.
    for (double v = 0; v <= c->part_height(); v += step_v, right = !right)
      for (double u = right ? 0 : c->part_width(); right ? u <= c->part_width() : u >= 0; u += right ? step_u : -step_u) {
        to_world(u, v, wx, wy);
        touch(wx, wy);
        h.frames(1);
        if (take_shot && ++frames == 40) shot("painting_part.png");
      }
    c->on_release_anywhere();
    h.frames(1);
  }
};

TEST(ColouringScenario, TheSealColouredPartByPartIsSavedAndShownInTheMenu) {
  colouring_run run;
  auto& h = run.h;
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 3000));
  engine::handle<game::obj_quennet_preview_animal> seal;
  ASSERT_TRUE(h.until(
      [&] {
        for (const auto& p : h.w.all<game::obj_quennet_preview_animal>())
          if (p->anim_name == "seal") seal = p;
        return seal.exists();
      },
      300));
  h.frames(60);
  seal->on_press();
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_quennet"; }, 300));
  game::obj_vemba_controller* stage = game::stage_controller(h.w);
  ASSERT_NE(stage, nullptr);
  const auto parts = game::get_parts_list("seal");
  ASSERT_TRUE(parts);
  const int n = static_cast<int>(parts->size());

  for (int part = 0; part < n; ++part) {
    ASSERT_TRUE(h.until(
        [&] {
          // The part index must match, or the canvas of the part just finished could pass. Picker
          // and chosen item are needed because zigzag() uses both without checking.
          auto* c = run.canvas();
          auto* p = h.w.first<game::obj_vemba_mini_right_side>().get();
          return c && c->painting() && c->part_index() == part && p && !p->is_show && !p->is_hide &&
                 c->tools().item.exists();
        },
        1500))
        << "part " << part << " ready to paint";
    // Colours repeat from the fifth part on, as part 4 takes colour 0 again.
    run.zigzag(COLOURS[part % 4], part == 0);
    auto* next = h.w.first<game::obj_btn_next>().get();
    ASSERT_FALSE(next->locked) << "more than half of part " << part << "'s dots are painted";
    next->on_press();
    // This holds for the last part too, where the index ends up equal to the number of parts.
    ASSERT_TRUE(h.until([&] { return stage->part_index() == part + 1; }, 60));
  }
  ASSERT_TRUE(h.until([&] { return stage->level_ended && run.canvas() && run.canvas()->dancing(); }, 1500));
  h.frames(120);
  run.shot("finished_animal.png");

  for (const auto& part : *parts) {
    EXPECT_TRUE(fs::exists(h.data / "images" / "seal" / (part[0] + ".png"))) << part[0];
    EXPECT_TRUE(fs::exists(h.data / "images" / "seal" / ("preview_" + part[0] + ".png"))) << part[0];
  }
  EXPECT_TRUE(fs::exists(h.data / "coloring_animal" / "attachment_rotation.ini"));

  // Back to the menu: the seal's preview is dressed in the saved pictures.
  game::room_goto_ext(h.w, "rm_menu", 0, true);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 300));
  h.frames(90);
  run.shot("menu_after.png");
  engine::handle<game::obj_quennet_preview_animal> again;
  for (const auto& p : h.w.all<game::obj_quennet_preview_animal>())
    if (p->anim_name == "seal") again = p;
  ASSERT_TRUE(again.exists());
  const engine::gfx::pixmap frame = h.gfx.capture_frame();
  const auto& v = h.w.view();
  // World to frame pixels: take off the view's origin, then scale by display size over view size.
  // With the view at 100, 1000 wide on a 2000 wide display, x 350 lands on pixel 500.
  const int cx = static_cast<int>((again->x - v.x) * v.display_w / v.w);
  const int cy = static_cast<int>((again->y - v.y) * v.display_h / v.h);
  int found = 0, total = 0;
  // Stops at four parts because later ones reuse the same colours. A colour needs more than 20
  // matching pixels in the 300 by 300 box around the preview, so a few stray ones do not count as
  // found.
  for (int k = 0; k < n && k < 4; ++k) {
    int c = 0;
    count_colour(frame, COLOURS[k], cx - 150, cy - 150, cx + 150, cy + 150, c);
    found += c > 20;
    total += c;
  }
  EXPECT_GE(found, 2) << "the painted colours show on the seal in the menu (" << total << " pixels)";
}

}  // namespace
