// Images and render targets: ids, lifetimes, the target stack, losing targets, copies out of targets, and
// robustness against sizes, coordinates and ids that a bug elsewhere could pass in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/gfx/renderer.hpp"

namespace {

using namespace engine::gfx;

std::vector<uint8_t> solid(int w, int h, rgba8 c) {
  std::vector<uint8_t> v(size_t(w) * h * 4);
  for (size_t i = 0; i < v.size(); i += 4) {
    v[i] = c.r;
    v[i + 1] = c.g;
    v[i + 2] = c.b;
    v[i + 3] = c.a;
  }
  return v;
}

TEST(resources, ids_are_never_reused_and_deleted_ones_stay_invalid) {
  renderer r;
  const auto px = solid(2, 2, WHITE);
  const int a = r.image_create_from_pixels(2, 2, px.data());
  r.image_delete(a);
  const int b = r.image_create_from_pixels(2, 2, px.data());
  EXPECT_NE(a, b);
  EXPECT_FALSE(r.image_exists(a));
  EXPECT_TRUE(r.image_exists(b));
  EXPECT_FALSE(r.image_set_origin(a, 1, 1));
  const int t1 = r.target_create(4, 4);
  r.target_free(t1);
  const int t2 = r.target_create(4, 4);
  EXPECT_NE(t1, t2);
  EXPECT_FALSE(r.target_exists(t1));
  EXPECT_FALSE(r.push_target(t1));
  EXPECT_EQ(r.target_pixels(t1), nullptr);
  EXPECT_EQ(r.target_get_pixel(t1, 0, 0), (rgba8{0, 0, 0, 0}));
}

TEST(resources, the_target_stack_nests_and_freeing_a_pushed_target_pops_it) {
  renderer r;
  r.main_target_create(8, 8);
  const int a = r.target_create(4, 4), b = r.target_create(4, 4);
  EXPECT_EQ(r.current_target(), r.main_target());
  ASSERT_TRUE(r.push_target(a));
  ASSERT_TRUE(r.push_target(b));
  EXPECT_EQ(r.current_target(), b);
  r.clear({10, 20, 30, 255}, 1);
  r.pop_target();
  EXPECT_EQ(r.current_target(), a);
  r.target_free(a);
  EXPECT_EQ(r.current_target(), r.main_target());
  r.pop_target();  // popping an empty stack is harmless
  EXPECT_EQ(r.current_target(), r.main_target());
  EXPECT_EQ(r.target_get_pixel(b, 3, 3), (rgba8{10, 20, 30, 255}));
}

TEST(resources, clear_sets_colour_and_alpha_whatever_the_blend_and_mask) {
  renderer r;
  const int t = r.target_create(3, 3);
  r.push_target(t);
  r.set_blend_mode(blend_mode::additive());
  r.set_colour_mask({false, false, false, false});
  r.clear({255, 255, 255}, 0);
  EXPECT_EQ(r.target_get_pixel(t, 1, 1), TRANSPARENT_WHITE);
  r.clear({1, 2, 3}, 0.5f);
  EXPECT_EQ(r.target_get_pixel(t, 2, 2), (rgba8{1, 2, 3, 128}));
}

TEST(resources, an_image_from_a_target_copies_the_clipped_rectangle_with_its_origin) {
  renderer r;
  const int t = r.target_create(10, 10);
  r.push_target(t);
  r.clear({0, 0, 0}, 1);
  r.set_blend_enabled(false);
  r.fill_rect(5, 5, 10, 10, {200, 100, 50, 77});
  const int img = r.image_from_target(t, 4, 4, 100, 100, 3, 2);
  const image* im = r.image_get(img);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->w(), 6);
  EXPECT_EQ(im->h(), 6);
  EXPECT_EQ(im->xorig, 3);
  EXPECT_EQ(im->yorig, 2);
  EXPECT_EQ(im->frames[0].at(0, 0), BLACK);
  EXPECT_EQ(im->frames[0].at(1, 1), (rgba8{200, 100, 50, 77}));  // blending off: alpha copied as it is
  EXPECT_EQ(r.image_from_target(t, 20, 20, 5, 5), -1);
  EXPECT_EQ(r.image_from_target(t, 0, 0, 0, 5), -1);
  ASSERT_TRUE(r.image_set_origin(img, 1.5f, -2));
  EXPECT_EQ(r.image_get(img)->xorig, 1.5f);
}

// A rectangle cut straight from an image is what the long way gives: the image copied unblended and unfiltered
// into a target of its size, cut from there. Pixels with every alpha, rectangles inside, across an edge, outside.
TEST(resources, an_image_cut_from_an_image_is_the_cut_of_its_unblended_copy) {
  renderer r;
  pixmap page(37, 23);
  for (int y = 0; y < page.h; ++y)
    for (int x = 0; x < page.w; ++x)
      page.set(x, y, {uint8_t(x * 7), uint8_t(y * 11), uint8_t(x * y), uint8_t((x * 13 + y * 5) % 256)});
  const int src = r.image_create({page}, 5, 9);
  struct rect {
    int x, y, w, h;
  };
  for (const rect c : {rect{0, 0, 37, 23}, rect{3, 4, 10, 6}, rect{30, 20, 12, 9}, rect{-4, -2, 8, 8}, rect{36, 22, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    const int t = r.target_create(page.w, page.h);
    r.push_target(t);
    r.clear(WHITE, 0);
    r.set_blend_enabled(false);
    r.set_filter(false);
    r.draw_image_part(tex_ref::of_image(src), 0, 0, page.w, page.h, 0, 0);
    r.set_blend_enabled(true);
    r.set_filter(true);
    r.pop_target();
    const int want = r.image_from_target(t, c.x, c.y, c.w, c.h, 2, 3);
    const int got = r.image_from_image(src, 0, c.x, c.y, c.w, c.h, 2, 3);
    r.target_free(t);
    ASSERT_GE(want, 0);
    ASSERT_GE(got, 0);
    EXPECT_EQ(r.image_get(got)->frames[0].w, r.image_get(want)->frames[0].w);
    EXPECT_EQ(r.image_get(got)->frames[0].px, r.image_get(want)->frames[0].px);
    EXPECT_EQ(r.image_get(got)->xorig, 2);
    EXPECT_EQ(r.image_get(got)->yorig, 3);
  }
  EXPECT_EQ(r.image_from_image(src, 0, 40, 0, 5, 5), -1) << "outside";
  EXPECT_EQ(r.image_from_image(src, 1, 0, 0, 5, 5), -1) << "no such frame";
  EXPECT_EQ(r.image_from_image(src + 100, 0, 0, 0, 5, 5), -1) << "no such image";
}

TEST(resources, a_target_drawn_into_itself_reads_its_old_pixels) {
  renderer r;
  const int t = r.target_create(8, 1);
  r.push_target(t);
  r.clear(BLACK, 1);
  r.set_blend_enabled(false);
  r.fill_rect(0, 0, 1, 1, {255, 0, 0, 255});
  // Shift right by one pixel, seven times in one draw would smear if it read what it had just written.
  r.draw_image(tex_ref::of_target(t), 1, 0);
  EXPECT_EQ(r.target_get_pixel(t, 1, 0), (rgba8{255, 0, 0, 255}));
  EXPECT_EQ(r.target_get_pixel(t, 2, 0), BLACK);
}

TEST(resources, a_target_drawn_scaled_twice_shows_its_new_pixels_the_second_time) {
  // The same draw twice with the source changed in between: nothing filtered the first time may be reused.
  // One magnified row of one texel row, so both draws want the very same source rows.
  renderer r;
  const int src = r.target_create(8, 8), dst = r.target_create(32, 4);
  r.push_target(src);
  r.clear({255, 0, 0}, 1);
  r.pop_target();
  r.push_target(dst);
  r.draw_image_part(tex_ref::of_target(src), 0, 3, 8, 1, 0, 0, {4, 1.5f, 0, WHITE, 1});
  EXPECT_EQ(r.target_get_pixel(dst, 16, 0), (rgba8{255, 0, 0, 255}));
  r.pop_target();
  r.push_target(src);
  r.clear({0, 0, 255}, 1);
  r.pop_target();
  r.push_target(dst);
  r.draw_image_part(tex_ref::of_target(src), 0, 3, 8, 1, 0, 0, {4, 1.5f, 0, WHITE, 1});
  EXPECT_EQ(r.target_get_pixel(dst, 16, 0), (rgba8{0, 0, 255, 255}));
}

// A soft-edged picture: opaque red in the middle, fading to transparent at the sides, so both the row trimming
// and filtering have something to do.
std::vector<uint8_t> soft_picture(int w, int h) {
  std::vector<uint8_t> v(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &v[(size_t(y) * w + x) * 4];
      const int edge = std::min(x, w - 1 - x);
      p[0] = 200;
      p[1] = uint8_t(10 * y);
      p[2] = 40;
      p[3] = uint8_t(std::min(255, edge * 80));
    }
  return v;
}

// Draws the picture onto a grey target: at (3, 2) texel for texel, then halved and shifted by a fraction.
pixmap draw_both_ways(renderer& r, int img, bool aligned, bool scaled) {
  const int t = r.target_create(40, 30);
  r.push_target(t);
  r.clear({128, 128, 128}, 1);
  if (aligned) r.draw_image(tex_ref::of_image(img), 3, 2);
  if (scaled) r.draw_image(tex_ref::of_image(img), 10.25f, 12.5f, {0.5f, 0.75f, 0, WHITE, 0.8f});
  r.pop_target();
  pixmap out = *r.target_pixels(t);
  r.target_free(t);
  return out;
}

TEST(resources, premultiplied_copies_are_made_for_filtered_draws_only_and_let_go_when_idle) {
  const auto px = soft_picture(24, 16);
  renderer fresh;
  const pixmap scaled_alone = draw_both_ways(fresh, fresh.image_create_from_pixels(24, 16, px.data()), false, true);

  renderer r;
  const int img = r.image_create_from_pixels(24, 16, px.data());
  const pixmap aligned = draw_both_ways(r, img, true, false);
  // A texel-for-texel draw samples nothing: only its row bounds (a few bytes a row) are made.
  EXPECT_LE(r.memory().image_copies, 16u * 4 * sizeof(int32_t));
  EXPECT_EQ(r.memory().images, 24u * 16 * 4);
  // The row bounds made for the aligned draw serve; the scaled one makes the texels, and they are the same
  // as in a renderer that never drew the picture aligned.
  EXPECT_EQ(draw_both_ways(r, img, false, true).px, scaled_alone.px);
  EXPECT_GE(r.memory().image_copies, 24u * 16 * 8);
  EXPECT_EQ(draw_both_ways(r, img, true, false).px, aligned.px);

  // Idle: the copy goes within two spans of frames, and the next draw makes it again with the same result.
  for (int f = 0; f < 2 * renderer::COPY_IDLE_FRAMES; ++f) r.begin_frame(40, 30);
  EXPECT_EQ(r.memory().image_copies, 0u) << "row bounds included";
  EXPECT_EQ(draw_both_ways(r, img, false, true).px, scaled_alone.px);
  EXPECT_GT(r.memory().image_copies, 0u);
  // Drawn every frame, it keeps its copy.
  for (int f = 0; f < 2 * renderer::COPY_IDLE_FRAMES; ++f) {
    r.begin_frame(40, 30);
    draw_both_ways(r, img, false, true);
  }
  EXPECT_GT(r.memory().image_copies, 0u);

  // Made ahead of the first draw (a drawing spread over frames), the copy is the one that draw would make.
  renderer ahead;
  const int early = ahead.image_create_from_pixels(24, 16, px.data());
  ahead.image_make_copies(early);
  EXPECT_GE(ahead.memory().image_copies, 24u * 16 * 8);
  const size_t made = ahead.memory().image_copies;
  EXPECT_EQ(draw_both_ways(ahead, early, false, true).px, scaled_alone.px);
  EXPECT_EQ(ahead.memory().image_copies, made) << "the draw made none of its own";
  ahead.image_make_copies(-5);  // an unknown id: nothing
}

// A large buffer let go is kept for a frame and taken by the next target or image of its size (a scene change
// lets go of one screen-sized picture and makes another a frame later), cleared where a target needs it; it
// never outlives the next frame, and small buffers are not kept.
TEST(resources, a_large_buffer_let_go_serves_the_next_one_of_its_size_within_a_frame) {
  constexpr int W = 1024, H = 512;  // 2 MiB
  renderer r;
  r.begin_frame(64, 64);
  const int a = r.target_create(W, H);
  ASSERT_TRUE(r.push_target(a));
  r.clear({10, 200, 30, 255}, 1);
  r.pop_target();
  const uint8_t* memory = r.target_pixels(a)->px.data();
  r.target_free(a);
  EXPECT_EQ(r.memory().spare, size_t(W) * H * 4);
  EXPECT_EQ(r.memory().total(), size_t(W) * H * 4 + 64 * 64 * 4) << "the kept buffer counts as held";
  r.begin_frame(64, 64);
  const int b = r.target_create(W, H);
  ASSERT_EQ(r.target_pixels(b)->px.data(), memory) << "the next target of that size takes it";
  EXPECT_EQ(r.target_get_pixel(b, 5, 7), (rgba8{0, 0, 0, 0}));
  EXPECT_EQ(r.target_get_pixel(b, W - 1, H - 1), (rgba8{0, 0, 0, 0})) << "cleared like any new target";
  EXPECT_EQ(r.memory().spare, 0u);

  // An image cut from a target of that size takes it too, with the target's pixels.
  ASSERT_TRUE(r.push_target(b));
  r.clear({1, 2, 3, 255}, 1);
  r.pop_target();
  const int c = r.target_create(W, H);
  const uint8_t* c_memory = r.target_pixels(c)->px.data();
  r.target_free(c);
  const int img = r.image_from_target(b, 0, 0, W, H, 0, 0);
  ASSERT_EQ(r.image_get(img)->frames[0].px.data(), c_memory);
  EXPECT_EQ(r.image_get(img)->frames[0].at(W - 1, H - 1), (rgba8{1, 2, 3, 255}));

  // Let go of for two frames: gone, and the next target is new memory. Another size never takes it.
  r.image_delete(img);
  EXPECT_GT(r.memory().spare, 0u);
  const int other = r.target_create(W, H - 1);
  EXPECT_GT(r.memory().spare, 0u) << "another size leaves it";
  r.target_free(other);  // the newest is kept
  r.begin_frame(64, 64);
  EXPECT_GT(r.memory().spare, 0u) << "kept through the next frame";
  r.begin_frame(64, 64);
  EXPECT_EQ(r.memory().spare, 0u) << "and no longer";
  const int small = r.target_create(100, 100);
  r.target_free(small);
  EXPECT_EQ(r.memory().spare, 0u) << "a small buffer is not worth keeping";
}

// A buffer made a piece at a time (by a task that stops between pieces) holds what the one-go constructor
// gives, for sizes around a piece's and for the fills that take each way.
TEST(resources, a_pixmap_made_in_pieces_is_the_pixmap_made_at_once) {
  static int pauses = 0;
  static_assert(pixmap::PIECE_BYTES == 256 * 256 * 4, "the sizes below lie around one piece");
  struct size_case {
    int w, h;
  };
  for (const size_case c : {size_case{1, 1}, {256, 256}, {256, 257}, {512, 1025}, {700, 3}}) {
    for (const rgba8 fill : {rgba8{0, 0, 0, 0}, TRANSPARENT_WHITE, rgba8{10, 20, 30, 40}, rgba8{7, 7, 7, 7}}) {
      SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " fill " << int(fill.r) << "," << int(fill.a));
      pauses = 0;
      const pixmap pieces(c.w, c.h, fill, [] { ++pauses; });
      const pixmap once(c.w, c.h, fill);
      EXPECT_EQ(pieces.w, c.w);
      EXPECT_EQ(pieces.px, once.px);
      const size_t bytes = size_t(c.w) * c.h * 4;
      EXPECT_EQ(size_t(pauses), (bytes + pixmap::PIECE_BYTES - 1) / pixmap::PIECE_BYTES - 1) << "between pieces only";
    }
  }
  EXPECT_TRUE(pixmap(0, 5, WHITE, [] {}).empty());
  EXPECT_TRUE(pixmap(MAX_SIDE + 1, 1, WHITE, nullptr).empty());
}

// A faded draw texel for texel (a cross-fade, a picture fading in) needs no copy of its texture: it gives the
// very pixels a draw from a copy made beforehand gives, for images and targets, at several opacities and
// tints, partly outside the target, over a soft edge.
TEST(resources, faded_texel_for_texel_draws_make_no_copy_and_give_the_pixels_a_copy_gives) {
  const auto px = soft_picture(24, 16);
  struct fade {
    float alpha;
    rgba8 tint;
    float x, y;
  } fades[] = {{0.5f, WHITE, 3, 2},        {0.01f, WHITE, 3, 2},         {0.99f, WHITE, 20, 20},
               {0.7f, {255, 90, 30, 255}, -5, -3}, {0.25f, {10, 200, 255, 255}, 30, 7}};
  // Draws the source onto a grey target; with `copy_first`, a scaled draw first makes the source's copy (and
  // is covered again by the grey), so the faded draw reads that copy.
  auto faded = [](renderer& r, tex_ref src, const fade& f, bool copy_first) {
    const int t = r.target_create(40, 30);
    r.push_target(t);
    if (copy_first) r.draw_image(src, 0, 0, {1.5f, 1.5f, 0, WHITE, 1});
    r.clear({128, 128, 128}, 1);
    r.draw_image(src, f.x, f.y, {1, 1, 0, f.tint, f.alpha});
    r.pop_target();
    pixmap out = *r.target_pixels(t);
    r.target_free(t);
    return out;
  };
  for (const fade& f : fades) {
    SCOPED_TRACE(testing::Message() << "alpha " << f.alpha << " at " << f.x << ", " << f.y);
    renderer with_copy, without;
    const int a = with_copy.image_create_from_pixels(24, 16, px.data());
    const int b = without.image_create_from_pixels(24, 16, px.data());
    const pixmap want = faded(with_copy, tex_ref::of_image(a), f, true);
    ASSERT_GE(with_copy.memory().image_copies, 24u * 16 * 8);
    const pixmap got = faded(without, tex_ref::of_image(b), f, false);
    EXPECT_EQ(got.px, want.px);
    EXPECT_LE(without.memory().image_copies, 16u * 4 * sizeof(int32_t)) << "row bounds at most";
    // Something of the picture is there to compare: the grey changed.
    EXPECT_NE(got.px, faded(without, tex_ref::of_image(b), {0, WHITE, f.x, f.y}, false).px);

    // The same picture as a target's pixels.
    auto as_target = [&](renderer& r) {
      const int t = r.target_create(24, 16);
      r.push_target(t);
      r.set_blend_enabled(false);
      r.draw_image(tex_ref::of_image(r.image_create_from_pixels(24, 16, px.data())), 0, 0);
      r.set_blend_enabled(true);
      r.pop_target();
      return t;
    };
    renderer tc, tn;
    const pixmap want_t = faded(tc, tex_ref::of_target(as_target(tc)), f, true);
    ASSERT_GE(tc.memory().target_copies, 24u * 16 * 8);
    EXPECT_EQ(faded(tn, tex_ref::of_target(as_target(tn)), f, false).px, want_t.px);
    EXPECT_EQ(tn.memory().target_copies, 0u);
  }
}

TEST(resources, losing_targets_kills_their_ids_and_begin_frame_rebuilds_the_main_target) {
  renderer r;
  const int main1 = r.main_target_create(16, 9);
  const int own = r.target_create(4, 4);
  r.push_target(own);
  r.lose_all_targets();
  EXPECT_FALSE(r.target_exists(own));
  EXPECT_FALSE(r.target_exists(main1));
  EXPECT_EQ(r.main_target(), -1);
  EXPECT_EQ(r.current_target(), -1);
  r.fill_rect(0, 0, 4, 4, WHITE);  // no target at all: nothing happens
  r.begin_frame(20, 10);
  EXPECT_TRUE(r.target_exists(r.main_target()));
  EXPECT_NE(r.main_target(), main1);
  EXPECT_EQ(r.target_w(r.main_target()), 16);
  EXPECT_FALSE(r.target_exists(own));
}

TEST(resources, images_keep_frames_and_wrap_frame_indices) {
  renderer r;
  std::vector<pixmap> frames;
  frames.emplace_back(1, 1, rgba8{255, 0, 0, 255});
  frames.emplace_back(1, 1, rgba8{0, 255, 0, 255});
  const int id = r.image_create(std::move(frames), 0, 0, 0.5f);
  ASSERT_GE(id, 0);
  EXPECT_EQ(r.image_get(id)->speed, 0.5f);
  const int t = r.target_create(1, 1);
  r.push_target(t);
  r.draw_image(tex_ref::of_image(id, 3), 0, 0);
  EXPECT_EQ(r.target_get_pixel(t, 0, 0), (rgba8{0, 255, 0, 255}));
  r.draw_image(tex_ref::of_image(id, -2), 0, 0);
  EXPECT_EQ(r.target_get_pixel(t, 0, 0), (rgba8{255, 0, 0, 255}));
  std::vector<pixmap> mismatched;
  mismatched.emplace_back(1, 1);
  mismatched.emplace_back(2, 1);
  EXPECT_EQ(r.image_create(std::move(mismatched)), -1);
}

TEST(resources, bad_sizes_coordinates_and_scales_never_crash_or_write_out_of_bounds) {
  renderer r;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(r.target_create(0, 5), -1);
  EXPECT_EQ(r.target_create(-3, 5), -1);
  EXPECT_EQ(r.target_create(100000, 100000), -1);
  EXPECT_EQ(r.image_create_from_pixels(0, 0, nullptr), -1);
  EXPECT_EQ(r.image_create_from_pixels(4, 4, nullptr), -1);
  const auto one = solid(1, 1, {10, 20, 30, 255});
  const int dot = r.image_create_from_pixels(1, 1, one.data());
  const auto wide = solid(8192, 1, {40, 50, 60, 200});
  const int line = r.image_create_from_pixels(8192, 1, wide.data(), 4096, 0);
  ASSERT_GE(line, 0);
  // Drawing with no target set: nothing to draw into.
  r.draw_image(tex_ref::of_image(dot), 0, 0);
  const int t = r.target_create(33, 17);
  r.push_target(t);
  const float weird[] = {nan, inf, -inf, 1e30f, -1e30f, 1e-30f, 0, 3.5f};
  for (float a : weird)
    for (float b : weird) {
      draw_params p;
      p.xscale = a;
      p.yscale = b;
      p.angle = a;
      r.draw_image(tex_ref::of_image(dot), b, a, p);
      r.draw_image(tex_ref::of_image(line), a, 8, p);
      r.draw_image_part(tex_ref::of_image(line), -50, -3, 1 << 30, 1 << 30, a, b, p);
      r.draw_image_stretched(tex_ref::of_image(dot), a, b, b, a);
      r.fill_rect(a, b, -a, 1e9f, WHITE);
      r.outline_rect(a, b, 20, 20, a, WHITE);
      r.fill_circle(a, b, b, WHITE);
      r.outline_circle(16, 8, a, b, WHITE);
      r.draw_line(a, b, 10, 10, b, WHITE);
      const vertex v[3] = {{a, b, 0, 0, WHITE}, {1e9f, 3, a, 1, WHITE}, {5, b, 1, b, WHITE}};
      const int idx[6] = {0, 1, 2, 2, 1, 7};
      r.draw_triangles(tex_ref::of_image(dot), v, idx);
    }
  // Wider than the fast samplers take (frame strips may be): drawn by the exact path, scaled and rotated.
  const auto strip = solid(MAX_SIDE, 1, {70, 80, 90, 255});
  const int long_strip = r.image_create_from_pixels(MAX_SIDE, 1, strip.data(), 0, 0);
  ASSERT_GE(long_strip, 0);
  draw_params turned;
  turned.xscale = 0.001f;
  turned.yscale = 40;
  turned.angle = 3;
  r.draw_image(tex_ref::of_image(long_strip), 1, 1, turned);
  r.draw_image(tex_ref::of_image(long_strip), -100, 3);
  EXPECT_EQ(r.target_get_pixel(t, 5, 3), (rgba8{70, 80, 90, 255}));
  // Huge but finite magnification covers the whole target with the one texel.
  draw_params big;
  big.xscale = big.yscale = 1e7f;
  r.set_blend_enabled(false);
  r.draw_image(tex_ref::of_image(dot), 0, 0, big);
  EXPECT_EQ(r.target_get_pixel(t, 32, 16), (rgba8{10, 20, 30, 255}));
  r.draw_image(tex_ref::of_image(-7), 0, 0);
  r.draw_image(tex_ref::of_target(12345), 0, 0);
  const int negative_idx[3] = {-1, 0, 1};
  const vertex v[2] = {};
  r.draw_triangles({}, v, negative_idx);
}

}  // namespace
