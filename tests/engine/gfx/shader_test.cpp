// Shaders: registered pixel programs run per covered pixel with their uniforms and samplers, then blend.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"

namespace {

using namespace engine::gfx;

TEST(shader, a_program_sees_its_uniforms_samplers_and_the_draw_colour) {
  renderer r;
  // Paints the uniform colour; alpha from the draw's opacity.
  r.shader_register("shd_flat", [](const fragment& f, const shader_inputs& in) {
    return float4{in.uniform("col", 0), in.uniform("col", 1), in.uniform("col", 2), f.colour.a};
  });
  // Paints the sampler "s_tex" tiled by target position, 2 × 2 texels.
  r.shader_register("shd_tile", [](const fragment& f, const shader_inputs& in) {
    // fmod wraps the position into [0, 2) and halving gives [0, 1): any x in [3, 4) lands in [0.5,
    // 1), the second texel column.
    return in.sample("s_tex", std::fmod(f.x, 2.0f) / 2, std::fmod(f.y, 2.0f) / 2);
  });
  const int t = r.target_create(4, 4);
  r.push_target(t);
  r.clear({0, 0, 0}, 1);
  ASSERT_TRUE(r.shader_set("shd_flat"));
  r.shader_set_uniform("col", {1.0f, 0.5f, 0.0f});
  r.fill_rect(0, 0, 4, 2, WHITE, 1);
  r.shader_reset();
  // The last pixel the 4 by 2 fill covers. 0.5 of 255 is 127.5, which must round up to 128.
  EXPECT_EQ(r.target_get_pixel(t, 3, 1), (rgba8{255, 128, 0, 255}));
  pixmap checker(2, 2, {255, 255, 255, 255});
  checker.set(1, 0, {0, 0, 255, 255});
  checker.set(0, 1, {0, 0, 255, 255});
  const int img = r.image_create_from_pixels(2, 2, checker.px.data());
  // Unfiltered, so each pixel takes one whole texel and the exact comparisons below hold.
  r.set_filter(false);
  ASSERT_TRUE(r.shader_set("shd_tile"));
  r.shader_set_sampler("s_tex", tex_ref::of_image(img));
  r.fill_circle(2, 3, 3, WHITE);
  r.shader_reset();
  // Even x and even y pick the white texel (0, 0), odd x with even y the blue (1, 0), and odd with
  // odd the white (1, 1).
  EXPECT_EQ(r.target_get_pixel(t, 0, 2), WHITE);
  EXPECT_EQ(r.target_get_pixel(t, 1, 2), (rgba8{0, 0, 255, 255}));
  EXPECT_EQ(r.target_get_pixel(t, 1, 3), WHITE);
  // Uniforms are kept per shader.
  ASSERT_TRUE(r.shader_set("shd_flat"));
  // The colour is not set again: it must have outlived the reset and the other shader's turn.
  r.fill_rect(0, 0, 1, 1, WHITE, 1);
  EXPECT_EQ(r.target_get_pixel(t, 0, 0), (rgba8{255, 128, 0, 255}));
  r.shader_reset();
  EXPECT_EQ(r.shader_current(), "");
}

TEST(shader, a_blur_reads_the_base_texture_around_each_pixel) {
  renderer r;
  r.shader_register("shd_hrz_blur", [](const fragment& f, const shader_inputs& in) {
    const float dx = in.uniform("v_ps", 0), dy = in.uniform("v_ps", 1);
    const float4 a = in.sample_base(f.u - dx, f.v - dy), b = in.sample_base(f.u, f.v),
                 c = in.sample_base(f.u + dx, f.v + dy);
    // Weights 1, 2, 1 over 4 add up to 1, so an evenly coloured area keeps its value.
    return float4{(a.r + 2 * b.r + c.r) / 4, (a.g + 2 * b.g + c.g) / 4, (a.b + 2 * b.b + c.b) / 4,
                  (a.a + 2 * b.a + c.a) / 4};
  });
  pixmap line(5, 1, {0, 0, 0, 255});
  line.set(2, 0, {255, 255, 255, 255});
  const int img = r.image_create_from_pixels(5, 1, line.px.data());
  const int t = r.target_create(5, 1);
  r.push_target(t);
  r.set_blend_enabled(false);
  ASSERT_TRUE(r.shader_set("shd_hrz_blur"));
  r.shader_set_uniform("v_ps", {1.0f / 5, 0});
  r.draw_image(tex_ref::of_image(img), 0, 0);
  r.shader_reset();
  // The white texel weighs 1 of 4 here, 255 / 4 = 63.75, and 2 of 4 at its own pixel, 127.5. Pixel
  // 0 is two away and stays black.
  EXPECT_EQ(r.target_get_pixel(t, 1, 0).r, 64);
  EXPECT_EQ(r.target_get_pixel(t, 2, 0).r, 128);
  EXPECT_EQ(r.target_get_pixel(t, 3, 0).r, 64);
  EXPECT_EQ(r.target_get_pixel(t, 0, 0).r, 0);
}

TEST(shader, an_unknown_name_is_refused_with_a_log_line_and_drawing_stays_plain) {
  renderer r;
  std::vector<std::string> lines;
  engine::log_set_stderr(false);
  const int sink = engine::log_add_sink([&](engine::log_level, std::string_view m) { lines.emplace_back(m); });
  EXPECT_FALSE(r.shader_set("shd_missing"));
  // The sink holds a reference to `lines`, so it goes before the vector does; both log settings
  // are restored ahead of the first ASSERT, which could leave the test early.
  engine::log_remove_sink(sink);
  engine::log_set_stderr(true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("shd_missing"), std::string::npos);
  const int t = r.target_create(2, 2);
  r.push_target(t);
  r.fill_rect(0, 0, 2, 2, {1, 2, 3, 255});
  EXPECT_EQ(r.target_get_pixel(t, 1, 1), (rgba8{1, 2, 3, 255}));
}

}  // namespace
