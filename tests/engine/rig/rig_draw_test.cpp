// Drawing: mesh vertices (weighted, plain, linked, deformed), attachments made from images, rotated atlas
// regions shown upright, and a simple rig's pixels against a golden image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/gfx/png_io.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "engine/rig/rig_gfx_host.hpp"
#include "rig_test_support.hpp"

using namespace engine;

namespace {

std::filesystem::path tmp_dir() {
  const char* env = std::getenv("CZ_TEST_TMP");
  std::filesystem::path p = std::filesystem::path(env ? env : "/tmp") / "rig_draw";
  std::filesystem::create_directories(p);
  return p;
}

const rig_test::drawn_batch* batch_of(const rig_test::recording_host& host, size_t index) {
  return index < host.batches.size() ? &host.batches[index] : nullptr;
}

}  // namespace

TEST(RigDraw, WeightedPlainAndLinkedMeshes) {
  rig_test::recording_host host;
  host.page_w = 64;
  host.page_h = 32;
  rig r;
  ASSERT_TRUE(r.load(rig_test::data_path("mesh.json"), host));
  ASSERT_TRUE(r.set_animation("bend"));
  r.set_time(0.5);
  r.draw(host, {100, 100, 1, 1, 0});
  // All three slots use the one page, so they arrive as one batch.
  ASSERT_EQ(host.batches.size(), 1u);
  const auto& v = host.batches[0].vertices;
  ASSERT_EQ(v.size(), 9u);
  // Weighted: b2 moved up by 10; the middle vertex is half on each bone: 0.5·(5, 0) + 0.5·((10, 10) + (-5, 0)).
  const float expect_weighted[][4] = {{100, 100, 0, 1}, {105, 95, 0.25f, 1}, {110, 85, 0.5f, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(v[i].x, expect_weighted[i][0], 1e-4) << i;
    EXPECT_NEAR(v[i].y, expect_weighted[i][1], 1e-4) << i;
    EXPECT_NEAR(v[i].u, expect_weighted[i][2], 1e-6) << i;
    EXPECT_NEAR(v[i].v, expect_weighted[i][3], 1e-6) << i;
  }
  // Plain, deformed half way to (+2, +2) on its second vertex; the linked mesh inherits the deform.
  for (int base : {3, 6}) {
    EXPECT_NEAR(v[base + 1].x, 105, 1e-4) << base;
    EXPECT_NEAR(v[base + 1].y, 99, 1e-4) << base;
    EXPECT_NEAR(v[base + 2].x, 100, 1e-4) << base;
    EXPECT_NEAR(v[base + 2].y, 96, 1e-4) << base;
  }
  // The linked mesh maps its parent's uvs into its own, rotated, region (x 32..48 of 64, y 0..32 of 32).
  EXPECT_NEAR(v[6].u, 0.5, 1e-6);
  EXPECT_NEAR(v[6].v, 1, 1e-6);
  EXPECT_NEAR(v[7].u, 0.5, 1e-6);
  EXPECT_NEAR(v[7].v, 0, 1e-6);
  EXPECT_NEAR(v[8].u, 0.75, 1e-6);
  EXPECT_NEAR(v[8].v, 1, 1e-6);
  EXPECT_EQ(host.batches[0].indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(RigDraw, ImageAttachmentIsCentredOnItsOffset) {
  rig_test::recording_host host;
  rig r;
  ASSERT_TRUE(r.load(rig_test::data_path("anim.json"), host));
  // 40 × 20 pixels at scale 2 on the arm bone (world (1, 2)), offset (3, 0), a quarter turn.
  ASSERT_TRUE(r.create_attachment("front", "painted", 7, 40, 20, 3, 0, 2, 2, 90));
  EXPECT_EQ(r.slot_pose(r.data()->find_slot("front")).attachment_name, "painted");
  ASSERT_TRUE(r.set_attachment("back", ""));
  ASSERT_TRUE(r.set_attachment("tinted", ""));
  r.draw(host, {0, 0, 1, 1, 0});
  ASSERT_EQ(host.batches.size(), 1u);
  const auto& v = host.batches[0].vertices;
  ASSERT_EQ(v.size(), 4u);
  double cx = 0, cy = 0, min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
  for (const auto& p : v) {
    cx += p.x / 4;
    cy += p.y / 4;
    min_x = std::min<double>(min_x, p.x);
    max_x = std::max<double>(max_x, p.x);
    min_y = std::min<double>(min_y, p.y);
    max_y = std::max<double>(max_y, p.y);
  }
  EXPECT_NEAR(cx, 4, 1e-4);   // bone x 1 + offset 3
  EXPECT_NEAR(cy, -2, 1e-4);  // bone y 2, screen y down
  EXPECT_NEAR(max_x - min_x, 40, 1e-4);  // turned a quarter: the 20-pixel side at scale 2 lies along x
  EXPECT_NEAR(max_y - min_y, 80, 1e-4);
  // Asking the host for the size gives the same attachment; an unknown image is refused.
  rig_test::recording_host sized;
  sized.page_w = 40;
  sized.page_h = 20;
  rig same(r);
  ASSERT_TRUE(same.create_attachment(sized, "front", "painted2", 7, 3, 0, 2, 2, 90));
  EXPECT_EQ(same.slot_pose(same.data()->find_slot("front")).attachment->corners,
            r.slot_pose(r.data()->find_slot("front")).attachment->corners);
  rig_test::log_recorder logs;
  EXPECT_FALSE(same.create_attachment(sized, "front", "ghost", -1, 0, 0, 2, 2, 0));
  // The whole image is used.
  EXPECT_EQ(host.batches[0].image, 7);
  EXPECT_FLOAT_EQ(v[1].u, 0);
  EXPECT_FLOAT_EQ(v[1].v, 0);
  EXPECT_FLOAT_EQ(v[3].u, 1);
  EXPECT_FLOAT_EQ(v[3].v, 1);
}

TEST(RigDraw, SlotColourTintOpacityAndBlend) {
  rig_test::recording_host host;
  rig r;
  ASSERT_TRUE(r.load(rig_test::data_path("anim.json"), host));
  r.draw(host, {0, 0, 1, 1, 0}, 0x8080FF, 0.5);
  // back and front share the page and blend; tinted is additive, so it comes as its own batch.
  ASSERT_EQ(host.batches.size(), 2u);
  const auto& tinted = host.batches[1];
  EXPECT_EQ(tinted.blend, rig_blend::additive);
  EXPECT_NEAR(tinted.vertices[0].r, 128 / 255.0, 1e-3);
  EXPECT_NEAR(tinted.vertices[0].g, 0, 1e-6);
  EXPECT_NEAR(tinted.vertices[0].a, 0.5 * 128 / 255.0, 1e-3);
  EXPECT_EQ(batch_of(host, 0)->vertices.size(), 8u);
}

namespace {

// Counts pixels whose channels differ by more than `tolerance`; writes actual and diff on failure.
int compare_with_golden(const gfx::pixmap& actual, const std::string& golden_name, int tolerance) {
  const std::string golden_path = rig_test::data_path("golden/" + golden_name);
  gfx::pixmap golden;
  const std::filesystem::path out = tmp_dir();
  if (!gfx::png_load(golden_path, golden) || golden.w != actual.w || golden.h != actual.h) {
    gfx::png_save((out / ("actual_" + golden_name)).string(), actual);
    ADD_FAILURE() << "no usable golden " << golden_path << "; actual written to " << (out / ("actual_" + golden_name));
    return -1;
  }
  gfx::pixmap diff(actual.w, actual.h, gfx::BLACK);
  int bad = 0;
  for (int y = 0; y < actual.h; ++y)
    for (int x = 0; x < actual.w; ++x) {
      const gfx::rgba8 a = actual.at(x, y), g = golden.at(x, y);
      const int d = std::max({std::abs(a.r - g.r), std::abs(a.g - g.g), std::abs(a.b - g.b), std::abs(a.a - g.a)});
      if (d > tolerance) {
        ++bad;
        diff.set(x, y, {255, 0, 0, 255});
      }
    }
  if (bad > 0) {
    gfx::png_save((out / ("actual_" + golden_name)).string(), actual);
    gfx::png_save((out / ("diff_" + golden_name)).string(), diff);
  }
  return bad;
}

}  // namespace

TEST(RigDraw, SimpleRigMatchesGoldenAndRotatedRegionStandsUpright) {
  gfx::renderer renderer;
  rig_gfx_host host(renderer);
  rig r;
  ASSERT_TRUE(r.load(rig_test::data_path("simple.json"), host));
  const int target = renderer.target_create(128, 128);
  ASSERT_TRUE(renderer.push_target(target));
  renderer.clear(gfx::WHITE, 0);
  r.draw(host, {64, 64, 1, 1, 0});
  renderer.pop_target();
  const gfx::pixmap& px = *renderer.target_pixels(target);

  // The head region is stored turned on its page; drawn, its quadrants stand as painted: red top-left, green
  // top-right, blue bottom-left, white bottom-right (head centred at (74, 44), 16 × 24 pixels).
  struct probe {
    int x, y;
    gfx::rgba8 colour;
  } probes[] = {
      {70, 37, {230, 30, 30, 255}}, {78, 37, {30, 200, 60, 255}}, {70, 51, {40, 60, 230, 255}},
      {78, 51, {255, 255, 255, 255}},
      // the body, 32 × 16 centred at (64, 64)
      {52, 60, {230, 30, 30, 255}}, {76, 60, {30, 200, 60, 255}}, {52, 68, {40, 60, 230, 255}},
      {76, 68, {255, 255, 255, 255}},
  };
  for (const probe& p : probes) {
    const gfx::rgba8 c = px.at(p.x, p.y);
    EXPECT_NEAR(c.r, p.colour.r, 3) << p.x << "," << p.y;
    EXPECT_NEAR(c.g, p.colour.g, 3) << p.x << "," << p.y;
    EXPECT_NEAR(c.b, p.colour.b, 3) << p.x << "," << p.y;
    EXPECT_EQ(c.a, 255) << p.x << "," << p.y;
  }
  EXPECT_EQ(px.at(10, 10).a, 0);
  // Channels may differ by 4 (filtering and rounding of another rasteriser revision), on no pixel more.
  EXPECT_EQ(compare_with_golden(px, "simple_rig.png", 4), 0);
}

TEST(RigDraw, MirroredRigStillDraws) {
  gfx::renderer renderer;
  rig_gfx_host host(renderer);
  rig r;
  ASSERT_TRUE(r.load(rig_test::data_path("simple.json"), host));
  const int target = renderer.target_create(128, 128);
  ASSERT_TRUE(renderer.push_target(target));
  renderer.clear(gfx::WHITE, 0);
  // Mirrored, the triangles wind the other way round; they must not be culled. Red is now top-right.
  r.draw(host, {64, 64, -1, 1, 0});
  renderer.pop_target();
  const gfx::pixmap& px = *renderer.target_pixels(target);
  EXPECT_GT(px.at(76, 60).r, 200);
  EXPECT_LT(px.at(76, 60).g, 60);
  EXPECT_LT(px.at(52, 60).r, 60);  // green where red was
  EXPECT_EQ(px.at(52, 60).a, 255);
}

TEST(RigDraw, StillFrameLeavesTheInstanceAlone) {
  gfx::renderer renderer;
  rig_gfx_host host(renderer);
  rig r;
  ASSERT_TRUE(r.load(rig_test::data_path("simple.json"), host));
  ASSERT_TRUE(r.set_animation("nod"));
  const int target = renderer.target_create(128, 128);
  ASSERT_TRUE(renderer.push_target(target));
  renderer.clear(gfx::WHITE, 0);
  // Frame 15 at 30 fps: half a second in, the head has nodded 20° (its top moves left).
  r.draw_frame(host, "nod", 15, 30, {64, 64, 1, 1, 0});
  renderer.pop_target();
  EXPECT_DOUBLE_EQ(r.time(), 0);
  const gfx::pixmap& px = *renderer.target_pixels(target);
  int top_left_red = 0;
  for (int x = 60; x < 72; ++x) top_left_red += px.at(x, 34).r > 200 && px.at(x, 34).g < 80;
  EXPECT_GT(top_left_red, 3);
}

TEST(RigDraw, PagesAreLoadedOncePerHost) {
  gfx::renderer renderer;
  rig_gfx_host host(renderer);
  rig a, b;
  ASSERT_TRUE(a.load(rig_test::data_path("simple.json"), host));
  ASSERT_TRUE(b.load(rig_test::data_path("simple.json"), host));
  ASSERT_NE(a.data(), b.data());
  const int page = a.slot_pose(0).attachment->image;
  EXPECT_GE(page, 0);
  EXPECT_EQ(b.slot_pose(0).attachment->image, page);
  // An image deleted behind the host's back is loaded again rather than handed out dead.
  renderer.image_delete(page);
  rig c;
  ASSERT_TRUE(c.load(rig_test::data_path("simple.json"), host));
  EXPECT_NE(c.slot_pose(0).attachment->image, page);
  EXPECT_TRUE(renderer.image_exists(c.slot_pose(0).attachment->image));
}

namespace {

// The rig drawn at the middle of a fresh 128 x 128 target of the renderer.
gfx::pixmap drawn(gfx::renderer& renderer, rig_gfx_host& host, const rig& r) {
  const int target = renderer.target_create(128, 128);
  EXPECT_TRUE(renderer.push_target(target));
  renderer.clear(gfx::WHITE, 0);
  r.draw(host, {64, 64, 1, 1, 0});
  renderer.pop_target();
  gfx::pixmap px = *renderer.target_pixels(target);
  renderer.target_free(target);
  return px;
}

bool same_pixels(const gfx::pixmap& a, const gfx::pixmap& b) { return a.w == b.w && a.h == b.h && a.px == b.px; }

}  // namespace

TEST(RigDraw, APageGoesWithTheLastRigDataDrawingFromItAndComesBackTheSame) {
  gfx::renderer renderer;
  rig_gfx_host host(renderer);
  // Two rig files on one page, and an instance copied from one of them (as each entity copies its rig).
  auto simple = std::make_unique<rig>();
  auto clip = std::make_unique<rig>();
  ASSERT_TRUE(simple->load(rig_test::data_path("simple.json"), host));
  ASSERT_TRUE(clip->load(rig_test::data_path("clip.json"), host));
  const int page = simple->slot_pose(0).attachment->image;
  ASSERT_EQ(clip->slot_pose(1).attachment->image, page);
  const gfx::pixmap before = drawn(renderer, host, *simple);
  ASSERT_EQ(before.at(64, 64).a, 255);  // the body is there to compare
  auto copy = std::make_unique<rig>(*simple);

  // A release while every rig lives keeps the page, and so does one while only some do.
  EXPECT_EQ(host.release_unused_pages(), 0u);
  simple.reset();
  EXPECT_EQ(host.release_unused_pages(), 0u);
  clip.reset();
  EXPECT_EQ(host.release_unused_pages(), 0u);
  EXPECT_TRUE(renderer.image_exists(page));
  EXPECT_TRUE(same_pixels(drawn(renderer, host, *copy), before));

  // The last one gone, the page goes at the next release (not before).
  copy.reset();
  EXPECT_TRUE(renderer.image_exists(page));
  EXPECT_EQ(host.release_unused_pages(), 1u);
  EXPECT_FALSE(renderer.image_exists(page));
  EXPECT_EQ(host.pages_loaded(), 0u);
  EXPECT_EQ(host.release_unused_pages(), 0u);

  // Loaded again, the rig reads its page again under a new id and draws the very same pixels.
  rig again;
  ASSERT_TRUE(again.load(rig_test::data_path("simple.json"), host));
  const int new_page = again.slot_pose(0).attachment->image;
  EXPECT_NE(new_page, page);
  EXPECT_TRUE(renderer.image_exists(new_page));
  EXPECT_TRUE(same_pixels(drawn(renderer, host, again), before));
  EXPECT_EQ(host.release_unused_pages(), 0u);
  EXPECT_EQ(host.pages_loaded(), 1u);
}

TEST(RigDraw, PagesOfARigThatFailedToLoadGoAtTheNextRelease) {
  const std::filesystem::path dir = tmp_dir() / "failed_rig";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(rig_test::data_path("simple.png"), dir / "simple.png",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(rig_test::data_path("simple.atlas"), dir / "broken.atlas",
                             std::filesystem::copy_options::overwrite_existing);
  {
    std::ofstream((dir / "broken.json").string()) << R"({ "skeleton": {}, "bones": [ )";
  }
  gfx::renderer renderer;
  rig_gfx_host host(renderer);
  rig r;
  EXPECT_FALSE(r.load((dir / "broken.json").string(), host));
  // The atlas beside it loaded its page before the skeleton failed; no rig data draws from it.
  EXPECT_EQ(host.pages_loaded(), 1u);
  EXPECT_EQ(host.release_unused_pages(), 1u);
  EXPECT_EQ(host.pages_loaded(), 0u);
  EXPECT_EQ(renderer.memory().image_count, 0);
}

namespace {

gfx::pixmap draw_on_target(const char* file, const char* animation = nullptr, double time = 0) {
  gfx::renderer renderer;
  rig_gfx_host host(renderer);
  rig r;
  EXPECT_TRUE(r.load(rig_test::data_path(file), host)) << file;
  if (animation) {
    EXPECT_TRUE(r.set_animation(animation, false));
    r.set_time(time);
  }
  const int target = renderer.target_create(128, 128);
  EXPECT_TRUE(renderer.push_target(target));
  renderer.clear(gfx::WHITE, 0);
  r.draw(host, {64, 64, 1, 1, 0});
  renderer.pop_target();
  return *renderer.target_pixels(target);
}

}  // namespace

TEST(RigDraw, ClippingCutsTheSlotsUpToItsEnd) {
  // The clipping polygon (skeleton units, root scale ½): a box 128 × 64 round the body with a notch from its top
  // corners down to its centre, so on screen the notch's sides run from (32, 48) and (96, 48) to (64, 64). The
  // body (x 48..80, y 56..72) loses the part above them; the head, after the clipping's end slot, is whole.
  const gfx::pixmap px = draw_on_target("clip.json");
  struct probe {
    int x, y;
    bool drawn;
  } probes[] = {
      {64, 60, false},  // in the notch
      {56, 57, false},  // above the left side of the notch (its side is at y 60 there)
      {50, 62, true},   // below it, in the red quarter
      {76, 68, true},   // below the notch's point
      {64, 68, true},
      {78, 37, true},   // the head, outside the polygon but past its end slot
      {10, 10, false},
  };
  for (const probe& p : probes) EXPECT_EQ(px.at(p.x, p.y).a > 128, p.drawn) << p.x << "," << p.y;
  EXPECT_GT(px.at(50, 62).r, 200);
  // Edges may differ by 4 per channel (filtering, rounding of another rasteriser revision), no pixel more.
  EXPECT_EQ(compare_with_golden(px, "clipped_rig.png", 4), 0);
}

TEST(RigDraw, TwoColourTintFillsTheDarkWithTheDarkColour) {
  // Light 50% grey, dark blue: rgb = texel · light + (1 − texel) · dark. The body's white quarter stays grey,
  // its red one (230, 30, 30) turns to (115, 15, 240) and its blue one (40, 60, 230) to (20, 30, 140).
  struct probe {
    int x, y, r, g, b;
  } probes[] = {{76, 68, 128, 128, 128}, {52, 60, 115, 15, 240}, {52, 68, 20, 30, 140}};
  const gfx::pixmap px = draw_on_target("tint.json");
  for (const probe& p : probes) {
    const gfx::rgba8 c = px.at(p.x, p.y);
    EXPECT_NEAR(c.r, p.r, 3) << p.x << "," << p.y;
    EXPECT_NEAR(c.g, p.g, 3) << p.x << "," << p.y;
    EXPECT_NEAR(c.b, p.b, 3) << p.x << "," << p.y;
    EXPECT_EQ(c.a, 255);
  }
  // The animation keys both colours: at its end light white and dark red, so red stays red and blue gains red.
  const gfx::pixmap end = draw_on_target("tint.json", "glow", 1);
  EXPECT_NEAR(end.at(52, 60).r, 255, 3);
  EXPECT_NEAR(end.at(52, 68).r, 40 + 215, 4);
  EXPECT_NEAR(end.at(52, 68).b, 230, 3);
}
