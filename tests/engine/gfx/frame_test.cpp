// The main target, the world view, the GUI layer and the composed window frame, including a post-draw step
// that takes over presentation (the cross-fade's way of drawing the frame itself).
#include <gtest/gtest.h>

#include <utility>

#include "engine/gfx/renderer.hpp"

namespace {

using namespace engine::gfx;

const rgba8 RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255};

// A renderer with a 20 × 10 main target showing the world rectangle (−5, 0)–(35, 20), in a 30 × 14 window.
struct framed {
  renderer r;
  framed() {
    r.main_target_create(20, 10);
    r.set_world_view(-5, 0, 40, 20);
    r.begin_frame(30, 14);
    r.clear(BLUE, 1);
  }
};

TEST(frame, world_draws_go_through_the_view_and_pushed_targets_draw_in_their_own_pixels) {
  framed f;
  // World (−5, 0)–(5, 10) is target (0, 0)–(5, 5).
  f.r.fill_rect(-5, 0, 5, 10, RED);
  const int m = f.r.main_target();
  EXPECT_EQ(f.r.target_get_pixel(m, 0, 0), RED);
  EXPECT_EQ(f.r.target_get_pixel(m, 4, 4), RED);
  EXPECT_EQ(f.r.target_get_pixel(m, 5, 4), BLUE);
  EXPECT_EQ(f.r.target_get_pixel(m, 4, 5), BLUE);
  const affine t = f.r.current_transform();
  EXPECT_DOUBLE_EQ(t.px(35, 20), 20);
  EXPECT_DOUBLE_EQ(t.py(35, 20), 10);
  const int own = f.r.target_create(4, 4);
  f.r.push_target(own);
  EXPECT_DOUBLE_EQ(f.r.current_transform().px(3, 3), 3);
  f.r.fill_rect(0, 0, 2, 2, GREEN);
  EXPECT_EQ(f.r.target_get_pixel(own, 1, 1), GREEN);
  EXPECT_EQ(f.r.target_get_pixel(own, 2, 2), (rgba8{0, 0, 0, 0}));
}

TEST(frame, compose_centres_the_main_target_with_bands_and_lays_the_gui_over_it) {
  framed f;
  f.r.set_band_colour({10, 10, 10, 255});
  f.r.begin_frame(30, 14);
  f.r.clear({50, 60, 70}, 0.2f);  // a translucent frame still shows opaque
  f.r.begin_gui();
  f.r.fill_rect(0, 0, 2, 2, RED);      // window pixels, over a band
  f.r.fill_rect(5, 2, 6, 3, GREEN, 0.5f);  // over the frame's top-left pixel
  f.r.end_gui();
  EXPECT_EQ(f.r.current_target(), f.r.main_target());
  EXPECT_EQ(f.r.frame_dx(), 5);
  EXPECT_EQ(f.r.frame_dy(), 2);
  const pixmap& w = f.r.compose();
  ASSERT_EQ(w.w, 30);
  ASSERT_EQ(w.h, 14);
  EXPECT_EQ(w.at(0, 0), RED);
  EXPECT_EQ(w.at(3, 0), (rgba8{10, 10, 10, 255}));
  EXPECT_EQ(w.at(29, 13), (rgba8{10, 10, 10, 255}));
  EXPECT_EQ(w.at(24, 11), (rgba8{50, 60, 70, 255}));
  EXPECT_EQ(w.at(25, 11), (rgba8{10, 10, 10, 255}));
  const rgba8 mixed = w.at(5, 2);
  EXPECT_NEAR(mixed.r, 25, 1);
  EXPECT_NEAR(mixed.g, 158, 1);
  EXPECT_EQ(mixed.a, 255);
  EXPECT_EQ(&f.r.window_frame(), &w);
  // The next frame starts with an empty GUI layer.
  f.r.begin_frame(30, 14);
  EXPECT_EQ(f.r.compose().at(0, 0), (rgba8{10, 10, 10, 255}));
}

TEST(frame, a_post_draw_step_can_present_the_frame_itself) {
  framed f;
  const pixmap captured = f.r.capture_frame();
  ASSERT_EQ(captured.w, 20);
  EXPECT_EQ(captured.at(3, 3), BLUE);
  const int old = f.r.image_create(std::vector<pixmap>{captured});
  f.r.set_auto_present(false);
  f.r.begin_frame(30, 14);
  f.r.clear(RED, 1);  // the new scene's frame
  // Post-draw: old frame stretched with blending off, the new one over it at opacity 0.25.
  ASSERT_TRUE(f.r.push_target(f.r.window_target()));
  f.r.set_blend_enabled(false);
  f.r.draw_image_stretched(tex_ref::of_image(old), float(f.r.frame_dx()), float(f.r.frame_dy()), 20, 10);
  f.r.set_blend_enabled(true);
  f.r.draw_image(tex_ref::of_target(f.r.main_target()), float(f.r.frame_dx()), float(f.r.frame_dy()),
                 {1, 1, 0, WHITE, 0.25f});
  f.r.pop_target();
  const pixmap& w = f.r.compose();
  const rgba8 c = w.at(10, 7);
  EXPECT_NEAR(c.r, 64, 1);
  EXPECT_NEAR(c.b, 191, 1);
  EXPECT_EQ(w.at(0, 0), BLACK);
  f.r.set_auto_present(true);
  f.r.begin_frame(30, 14);
  EXPECT_EQ(f.r.compose().at(10, 7), RED);
}

// However the window frame was laid (copied from the main target, a GUI drawn over it, a post-draw step drawing
// it itself), every pixel of it is opaque and keeps its colour.
TEST(frame, the_window_frame_is_opaque_however_it_was_laid) {
  enum class laid { copied, gui_over, post_draw };
  for (const laid how : {laid::copied, laid::gui_over, laid::post_draw}) {
    SCOPED_TRACE(static_cast<int>(how));
    renderer r;
    r.main_target_create(15, 8);  // the window's own size, no bands; rows not a multiple of four pixels
    r.set_auto_present(how != laid::post_draw);
    r.begin_frame(15, 8);
    r.clear({50, 60, 70}, 0.2f);
    if (how == laid::gui_over) {
      r.begin_gui();
      r.fill_rect(0, 0, 4, 4, GREEN, 0.5f);
      r.end_gui();
    } else if (how == laid::post_draw) {
      ASSERT_TRUE(r.push_target(r.window_target()));
      r.set_blend_enabled(false);
      r.draw_image(tex_ref::of_target(r.main_target()), 0, 0);
      r.set_blend_enabled(true);
      r.pop_target();
    }
    const pixmap& w = r.compose();
    ASSERT_EQ(w.w, 15);
    for (int y = 0; y < w.h; ++y)
      for (int x = 0; x < w.w; ++x) ASSERT_EQ(w.at(x, y).a, 255) << x << "," << y;
    EXPECT_EQ(w.at(14, 7), (rgba8{50, 60, 70, 255}));
    // A second compose of the same frame changes nothing.
    const pixmap again = w;
    EXPECT_EQ(r.compose().px, again.px);
  }
}

// Frames the platform presents draw their GUI straight over the window and make no GUI layer; the first frame
// that presents itself makes one, and a window of another size gets one of its size (the old one goes).
TEST(frame, the_gui_layer_is_made_by_the_first_frame_that_needs_it) {
  renderer r;
  r.main_target_create(15, 8);
  r.begin_frame(15, 8);
  r.begin_gui();
  r.fill_rect(1, 1, 2, 2, RED);
  r.end_gui();
  EXPECT_EQ(r.compose().at(1, 1), RED);
  EXPECT_EQ(r.memory().target_count, 2) << "the main target and the window's";
  r.set_auto_present(false);
  for (const auto& [ww, wh] : {std::pair{15, 8}, std::pair{15, 8}, std::pair{20, 10}}) {
    SCOPED_TRACE(ww);
    r.begin_frame(ww, wh);
    r.clear(BLUE, 1);
    r.begin_gui();
    r.fill_rect(1, 1, 2, 2, GREEN);  // window pixels
    r.end_gui();
    // The post-draw step presents the frame.
    ASSERT_TRUE(r.push_target(r.window_target()));
    r.draw_image(tex_ref::of_target(r.main_target()), float(r.frame_dx()), float(r.frame_dy()));
    r.pop_target();
    const pixmap& w = r.compose();
    ASSERT_EQ(w.w, ww);
    EXPECT_EQ(w.at(1, 1), GREEN);
    EXPECT_EQ(w.at(3, 3), BLUE) << "the layer is clear where nothing was drawn";
    EXPECT_EQ(r.memory().target_count, 3);
  }
}

TEST(frame, resizing_the_main_target_keeps_its_id) {
  renderer r;
  const int m = r.main_target_create(8, 8);
  EXPECT_EQ(r.main_target_create(16, 4), m);
  EXPECT_EQ(r.target_w(m), 16);
  EXPECT_EQ(r.main_target_create(0, 4), m);  // refused, unchanged
  EXPECT_EQ(r.target_w(m), 16);
}

}  // namespace
