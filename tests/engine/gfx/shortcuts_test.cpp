// The renderer's shortcuts against the plain reference (reference.hpp): the measured stamp lands as the plain
// draw of the white brush would (sub-pixel positions, scales, tints, both blends it takes, over paint), and turns
// down what it cannot do; the backdrop copy gives the picture's own pixels every frame, whatever lay in the main
// target before, and is made again when the view changes. Tolerance: 1 per channel, as for the fast paths.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/gfx/renderer.hpp"
#include "reference.hpp"

namespace {

using namespace engine::gfx;

constexpr int W = 64, H = 48;
constexpr int TOL = 1;

// A white brush with a soft round edge, and its alpha as an opaque grey picture.
pixmap white_brush(int side) {
  pixmap p(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double dx = (x + 0.5) / side - 0.5, dy = (y + 0.5) / side - 0.5;
      const double r = std::sqrt(dx * dx + dy * dy) * 2;
      const int a = r < 0.5 ? 255 : r > 1 ? 0 : int(255 * (1 - r) / 0.5);
      p.set(x, y, {255, 255, 255, uint8_t(a)});
    }
  return p;
}

pixmap alpha_of(const pixmap& brush) {
  pixmap p = brush;
  for (size_t i = 0; i + 3 < p.px.size(); i += 4) {
    p.px[i] = p.px[i + 1] = p.px[i + 2] = p.px[i + 3];
    p.px[i + 3] = 255;
  }
  return p;
}

void expect_close(const pixmap& got, const pixmap& want) {
  const ref::diff_stats s = ref::compare(got, want, TOL);
  EXPECT_EQ(s.over, 0) << ref::describe(got, want, s);
}

pixmap opaque_picture(std::mt19937& rng) {
  pixmap p = ref::random_pixels(rng, 40, 30);
  for (size_t i = 3; i < p.px.size(); i += 4) p.px[i] = 255;
  return p;
}

const blend_mode FELT_TIP{blend_factor::src_alpha, blend_factor::inv_src_alpha, blend_factor::one,
                          blend_factor::inv_src_alpha};

struct stamp_case {
  float x, y, scale;
  rgba8 tint;
  bool felt_tip;  // else the normal blend
};

TEST(shortcuts, a_measured_stamp_lands_as_the_plain_draw_of_the_brush) {
  const pixmap brush = white_brush(21);
  const stamp_case cases[] = {
      {30, 20, 1, {255, 0, 0, 255}, true},        {30.5f, 20.5f, 1, {0, 128, 255, 255}, true},
      {12.3f, 31.7f, 0.8f, {20, 176, 64, 255}, true}, {40.25f, 17.9f, 1.7f, {250, 250, 10, 255}, false},
      {5, 5, 0.35f, {90, 0, 200, 255}, false},       {60.6f, 44.1f, 1.2f, {255, 255, 255, 255}, true},
      {-3.4f, 22, 1, {10, 20, 30, 255}, false},
  };
  std::mt19937 rng(11);
  for (const stamp_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stamp at " << c.x << ", " << c.y << " scale " << c.scale
                                    << (c.felt_tip ? " felt-tip" : " normal"));
    const pixmap background = ref::random_pixels(rng, W, H);
    renderer r;
    const float ox = 10.5f, oy = 10.5f;
    const int alpha = r.image_create(std::vector<pixmap>{alpha_of(brush)}, ox, oy);
    const int target = r.target_create(W, H);
    r.push_target(target);
    r.set_blend_enabled(false);
    r.draw_image(tex_ref::of_image(r.image_create_from_pixels(W, H, background.px.data())), 0, 0);
    r.set_blend_enabled(true);
    r.set_blend_mode(c.felt_tip ? FELT_TIP : blend_mode::normal());
    int scratch = -1;
    ASSERT_TRUE(r.draw_stamp(alpha, c.x, c.y, c.scale, c.tint, scratch));
    EXPECT_EQ(r.current_target(), target) << "the scratch target is popped again";
    EXPECT_EQ(r.blend().mode, c.felt_tip ? FELT_TIP : blend_mode::normal()) << "the blend is left as it was";

    pixmap want = background;
    ref::quad_draw q;
    q.tex = &brush;
    q.u1 = brush.w;
    q.v1 = brush.h;
    q.tint = {c.tint.r / 255.0, c.tint.g / 255.0, c.tint.b / 255.0, 1};
    q.blend.mode = c.felt_tip ? FELT_TIP : blend_mode::normal();
    ref::place(q, c.x, c.y, ox, oy, c.scale, c.scale, 0);
    ref::draw_quad(want, q);
    expect_close(*r.target_pixels(target), want);
  }
}

TEST(shortcuts, a_stamp_that_cannot_be_measured_draws_nothing) {
  renderer r;
  const int alpha = r.image_create(std::vector<pixmap>{alpha_of(white_brush(21))}, 10.5f, 10.5f);
  const int big = r.image_create(std::vector<pixmap>{alpha_of(white_brush(300))}, 150, 150);
  r.main_target_create(W, H);
  r.set_world_view(0, 0, W / 2.0, H / 2.0);
  const int target = r.target_create(W, H);
  int scratch = -1;
  // The main target with its view: the stamp would not be texel-aligned there.
  EXPECT_FALSE(r.draw_stamp(alpha, 20, 20, 1, WHITE, scratch));
  r.push_target(target);
  const auto untouched = [&] {
    for (uint8_t v : r.target_pixels(target)->px)
      if (v != 0) return false;
    return true;
  };
  struct refusal {
    const char* why;
    blend_state blend;
    int image;
    float scale;
    float x;
  };
  blend_state additive;
  additive.mode = blend_mode::additive();
  blend_state off;
  off.enabled = false;
  const refusal refusals[] = {
      {"a blend that changes the target where alpha is 0", additive, alpha, 1, 20},
      {"blending off", off, alpha, 1, 20},
      {"larger than the scratch target may be", {}, big, 2, 20},
      {"no size", {}, alpha, 0, 20},
      {"a position out of all reason", {}, alpha, 1, std::nanf("")},
      {"no such picture", {}, 9999, 1, 20},
  };
  for (const refusal& f : refusals) {
    r.set_blend_enabled(f.blend.enabled);
    r.set_blend_mode(f.blend.mode);
    EXPECT_FALSE(r.draw_stamp(f.image, f.x, 20, f.scale, WHITE, scratch)) << f.why;
    EXPECT_TRUE(untouched()) << f.why;
  }
}

// Draws `picture` as the backdrop over a main target first filled with `garbage`; the main target's pixels.
pixmap backdrop_frame(renderer& r, int picture, float x, float y, backdrop_copy& copy, const pixmap& garbage) {
  r.push_target(r.main_target());
  r.set_blend_enabled(false);
  const int g = r.image_create_from_pixels(W, H, garbage.px.data());
  r.draw_image(tex_ref::of_image(g), 0, 0);
  r.image_delete(g);
  r.set_blend_enabled(true);
  r.pop_target();
  r.draw_backdrop(picture, x, y, copy);
  return *r.target_pixels(r.main_target());
}

pixmap reference_backdrop(const pixmap& picture, const pixmap& garbage, double view_scale, double x, double y) {
  pixmap want = garbage;
  ref::quad_draw q;
  q.tex = &picture;
  q.u1 = picture.w;
  q.v1 = picture.h;
  ref::place(q, x * view_scale, y * view_scale, picture.w / 2.0, picture.h / 2.0, view_scale, view_scale, 0);
  ref::draw_quad(want, q);
  return want;
}

TEST(shortcuts, a_backdrop_copy_gives_the_pictures_own_pixels_every_frame) {
  std::mt19937 rng(5);
  pixmap picture = opaque_picture(rng);
  renderer r;
  const int id = r.image_create(std::vector<pixmap>{picture}, 20, 15);
  r.main_target_create(W, H);
  r.set_world_view(0, 0, W / 2.0, H / 2.0);  // magnified twice
  backdrop_copy copy;
  const pixmap first_garbage = ref::random_pixels(rng, W, H);
  pixmap first;
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    const pixmap garbage = frame == 0 ? first_garbage : ref::random_pixels(rng, W, H);
    const pixmap got = backdrop_frame(r, id, W / 4.0f, H / 4.0f, copy, garbage);
    expect_close(got, reference_backdrop(picture, garbage, 2, W / 4.0, H / 4.0));
    if (frame == 0) {
      first = got;
      // The first frame draws the picture only: the copy would add to the heaviest frame of a scene.
      EXPECT_FALSE(r.target_exists(copy.target)) << "copied on the frame that first drew it";
      continue;
    }
    EXPECT_TRUE(r.target_exists(copy.target)) << "an opaque picture over the whole frame is kept as a copy";
    EXPECT_EQ(r.memory().image_copies, 0u) << "the copy stands in for the picture's own premultiplied texels";
  }
  // A view that still shows only the picture, moved: the copy is made again, not laid where it no longer fits.
  r.set_world_view(2, 1, W / 2.0, H / 2.0);
  const pixmap garbage = ref::random_pixels(rng, W, H);
  expect_close(backdrop_frame(r, id, W / 4.0f, H / 4.0f, copy, garbage),
               reference_backdrop(picture, garbage, 2, W / 4.0 - 2, H / 4.0 - 1));
  // Back where it was, the picture drawn again from texels made again gives the first frame exactly.
  r.set_world_view(0, 0, W / 2.0, H / 2.0);
  EXPECT_EQ(backdrop_frame(r, id, W / 4.0f, H / 4.0f, copy, first_garbage).px, first.px);
  r.backdrop_free(copy);
  EXPECT_FALSE(r.target_exists(copy.target));
}

// Memory for the copy made ahead by the owner: the copy waits for it while it is coming (the picture is drawn),
// takes it when it is there (no new memory), and lets go of one of another size.
TEST(shortcuts, a_backdrop_copy_waits_for_its_memory_made_ahead_and_takes_it) {
  std::mt19937 rng(7);
  const pixmap picture = opaque_picture(rng);
  renderer r;
  const int id = r.image_create(std::vector<pixmap>{picture}, 20, 15);
  r.main_target_create(W, H);
  r.set_world_view(0, 0, W / 2.0, H / 2.0);
  // A frame over fresh garbage shows the picture, copied or not.
  const auto frame_shows_the_picture = [&](backdrop_copy& c) {
    const pixmap garbage = ref::random_pixels(rng, W, H);
    expect_close(backdrop_frame(r, id, W / 4.0f, H / 4.0f, c, garbage),
                 reference_backdrop(picture, garbage, 2, W / 4.0, H / 4.0));
  };
  backdrop_copy copy;
  copy.buffer_coming = true;
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(testing::Message() << "waiting, frame " << frame);
    frame_shows_the_picture(copy);
    EXPECT_FALSE(r.target_exists(copy.target)) << "no copy in new memory while its own is coming";
  }
  copy.buffer = pixmap(W, H, {0, 0, 0, 0});
  const uint8_t* memory = copy.buffer.px.data();
  frame_shows_the_picture(copy);
  ASSERT_TRUE(r.target_exists(copy.target));
  EXPECT_EQ(r.target_pixels(copy.target)->px.data(), memory) << "the copy is in the memory made for it";
  EXPECT_FALSE(copy.buffer_coming);
  frame_shows_the_picture(copy);

  // Another size (the window changed meanwhile): let go, and the copy is made in new memory at once.
  backdrop_copy other;
  other.buffer_coming = true;
  other.buffer = pixmap(W + 1, H, {0, 0, 0, 0});
  frame_shows_the_picture(other);
  frame_shows_the_picture(other);
  EXPECT_TRUE(r.target_exists(other.target));
  EXPECT_TRUE(other.buffer.empty());
  EXPECT_FALSE(other.buffer_coming);
  r.backdrop_free(copy);
  r.backdrop_free(other);
}

TEST(shortcuts, a_backdrop_that_lets_the_frame_show_through_is_drawn_every_time) {
  std::mt19937 rng(6);
  pixmap picture = opaque_picture(rng);
  picture.px[3] = 128;  // one texel half seen through
  renderer r;
  const int id = r.image_create(std::vector<pixmap>{picture}, 20, 15);
  r.main_target_create(W, H);
  r.set_world_view(0, 0, W / 2.0, H / 2.0);
  backdrop_copy copy;
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    const pixmap garbage = ref::random_pixels(rng, W, H);
    expect_close(backdrop_frame(r, id, W / 4.0f, H / 4.0f, copy, garbage),
                 reference_backdrop(picture, garbage, 2, W / 4.0, H / 4.0));
    EXPECT_FALSE(r.target_exists(copy.target)) << "what lay beneath shows through: no copy stands for it";
  }
  // Memory made ahead for a copy is let go once the picture is seen not to cover.
  copy.buffer = pixmap(W, H, {0, 0, 0, 0});
  copy.buffer_coming = true;
  backdrop_frame(r, id, W / 4.0f, H / 4.0f, copy, ref::random_pixels(rng, W, H));
  EXPECT_TRUE(copy.buffer.empty());
  EXPECT_FALSE(copy.buffer_coming);
}

}  // namespace
