// The stage controller: the part voice waiting for the introduction, the last part's smaller rest scale, the
// zebra's first pose, "play_dance" with only some parts saved, the silhouette of a part, and a save that cannot be
// written.
#include <fstream>
#include <map>

#include "engine/gfx/png_io.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/stage/voiceover_tables.hpp"
#include "stage_fixture.hpp"
#include "support/canvas_access.hpp"

namespace stage_test {
namespace {

namespace fs = std::filesystem;

TEST(StageController, PartVoiceWaitsForTheIntroduction) {
  stage s("seal", "stage_intro_wait");
  auto* ctr = s.ctr();
  auto& sm = *s.h.g().sound_manager;
  // The introduction is (again) playing when the zoom onto the part has ended.
  sm.play_file_snd(game::get_intro_voiceover("seal"), true, false, true);
  ASSERT_TRUE(sm._is_playing(game::get_intro_voiceover("seal")));
  ctr->timer[2] = 1;
  s.h.frames(1);
  EXPECT_EQ(ctr->timer[2], 10) << "re-armed for 10 frames";
  EXPECT_FALSE(sm._is_playing(game::get_part_voiceover("seal", 0)));
  sm._stop_voice();
  s.h.frames(10);
  EXPECT_TRUE(sm._is_playing(game::get_part_voiceover("seal", 0)));
}

TEST(StageController, LastPartRestsAtHalfScale) {
  stage s("seal", "stage_last_part");
  auto* c = s.canvas();
  auto* ctr = s.ctr();
  const int n = ctr->part_count();
  while (static_cast<int>(c->dot_lists().size()) < n - 1) game::canvas_test_access::dot_lists(*c).emplace_back();
  ctr->cur_part = ctr->max_part = n - 1;
  ctr->show_current_part();
  ASSERT_TRUE(s.wait_painting());
  EXPECT_DOUBLE_EQ(ctr->scale_final, 0.5);
  EXPECT_DOUBLE_EQ(c->final_scale(), 0.5);
  for (auto& d : game::canvas_test_access::dot_lists(*c)[static_cast<size_t>(n - 1)]) d.painted = true;
  s.h.frames(1);
  s.next()->advance();
  EXPECT_DOUBLE_EQ(c->home_scale(), 0.5);
  ASSERT_TRUE(s.h.until([&] { return ctr->level_ended && c->dancing(); }, 600));
  EXPECT_EQ(ctr->part_index(), n);
  EXPECT_TRUE(s.next()->locked);
  EXPECT_TRUE(s.prev()->locked);
}

// The finished animal's parts: per first slot of each part, the made attachment's name and its picture's pixels.
std::map<std::string, std::pair<std::string, engine::gfx::pixmap>> made_parts(stage& s) {
  std::map<std::string, std::pair<std::string, engine::gfx::pixmap>> out;
  engine::rig* r = s.canvas()->rig();
  for (int i = 0; i < r->slot_count(); ++i) {
    const auto& pose = r->slot_pose(i);
    if (pose.attachment_name.rfind("seal_custom_", 0) != 0 || !pose.attachment) continue;
    const engine::gfx::image* img = s.gfx().image_get(pose.attachment->image);
    out[r->data()->slots[static_cast<size_t>(i)].name] = {pose.attachment_name,
                                                          img ? img->frames.at(0) : engine::gfx::pixmap()};
  }
  return out;
}

TEST(StageController, FinishedAnimalBuiltAgainWhileTheDanceButtonsHideKeepsItsPictures) {
  stage s("seal", "stage_finished_again");
  auto* c = s.canvas();
  auto* ctr = s.ctr();
  const int n = ctr->part_count();
  // Part 0 painted red, the others left white; then straight to the end of the colouring.
  double u = 0, v = 0;
  ASSERT_TRUE(s.opaque_point(u, v));
  s.use_tool("bucket", 0xFF0000, c->round_brush());
  s.down_canvas(u, v);
  s.h.frames(2);
  s.up();
  c->commit_part();
  while (static_cast<int>(c->dot_lists().size()) < n) game::canvas_test_access::dot_lists(*c).emplace_back();
  ctr->cur_part = ctr->max_part = n;
  ctr->show_current_part();
  ASSERT_TRUE(c->dancing());
  ASSERT_TRUE(ctr->any_dance_button_hidden());
  const auto first = made_parts(s);
  ASSERT_EQ(static_cast<int>(first.size()), n);
  const int images = s.gfx().memory().image_count;
  auto& sm = *s.h.g().sound_manager;
  const std::string outro = game::get_outro_voiceover("seal");

  // Two idle loops end before the buttons show: each builds the animal again, as before.
  for (int loop = 0; loop < 2; ++loop) {
    sm._stop_voice();
    c->on_animation_end();
    EXPECT_TRUE(sm._is_playing(outro)) << "the closing voice plays again, loop " << loop;
    EXPECT_TRUE(c->dancing());
    EXPECT_EQ(c->rig()->animation_name(), ctr->dance[0]);
    const auto again = made_parts(s);
    ASSERT_EQ(again.size(), first.size());
    for (const auto& [slot, part] : first) {
      const auto& [name, pixels] = again.at(slot);
      EXPECT_NE(name, part.first) << slot << ": a fresh attachment name, as every build gives";
      ASSERT_EQ(pixels.w, part.second.w) << slot;
      ASSERT_EQ(pixels.h, part.second.h) << slot;
      EXPECT_TRUE(pixels.px == part.second.px) << slot << ": the same picture";
    }
    EXPECT_EQ(s.gfx().memory().image_count, images) << "no picture made again, none left behind";
  }
  // The painted part shows its red.
  const auto& painted = first.at(ctr->arr_slots[0][0]).second;
  int red = 0;
  for (int y = 0; y < painted.h; ++y)
    for (int x = 0; x < painted.w; ++x) red += painted.at(x, y).r > 150 && painted.at(x, y).g < 100;
  EXPECT_GT(red, 0);
}

TEST(StageController, ZebraStartsInItsFinalPose) {
  stage s("zebra", "stage_zebra");
  ASSERT_NE(s.canvas()->rig(), nullptr);
  EXPECT_EQ(s.canvas()->rig()->animation_name(), "final");
  stage t("bear", "stage_not_zebra");
  EXPECT_NE(t.canvas()->rig()->animation_name(), "final");
}

TEST(StageController, PlayDanceWithSomePartsSaved) {
  const fs::path data = test_support::scratch_dir("stage_play_dance");
  // The seal's first part saved as a solid red sheet; the others never painted.
  const auto parts = game::get_parts_list("seal");
  ASSERT_TRUE(parts);
  fs::create_directories(data / "images" / "seal");
  ASSERT_TRUE(engine::gfx::png_save((data / "images" / "seal" / ((*parts)[0][0] + ".png")).string(),
                                    engine::gfx::pixmap(800, 800, {250, 0, 0, 255})));
  stage s("seal", "stage_play_dance_run", data, "play_dance");
  ASSERT_TRUE(s.h.until([&] { return s.canvas() && s.canvas()->dancing(); }, 60));
  auto* c = s.canvas();
  // Built in this frame, behind the cross-fade: drawn from the next (its first drawing has a frame of its own).
  EXPECT_FALSE(c->visible);
  s.h.frames(1);
  EXPECT_TRUE(c->visible);
  EXPECT_EQ(c->dot_lists().size(), parts->size());
  EXPECT_EQ(s.h.w.first<game::obj_btn_next>().get(), nullptr) << "no part buttons when only dancing";
  // Every part has its made attachment on its first slot.
  engine::rig* r = c->rig();
  int made = 0;
  for (int i = 0; i < r->slot_count(); ++i)
    made += r->slot_pose(i).attachment_name.rfind("seal_custom_", 0) == 0;
  EXPECT_EQ(made, static_cast<int>(parts->size()));
  // Red only where the saved part is; the rest is white silhouette.
  s.h.frames(2);
  const engine::gfx::pixmap frame = s.gfx().capture_frame();
  int red = 0;
  for (int y = 0; y < frame.h; ++y)
    for (int x = 0; x < frame.w; ++x) {
      const auto p = frame.at(x, y);
      red += p.r > 200 && p.g < 40 && p.b < 40;
    }
  EXPECT_GT(red, 500);
}

// The white silhouette of a part, worked out pixel by pixel, is the picture the renderer draws for it: the part
// texel for texel on transparent white, colour kept, alpha times itself; for every alpha, whatever the colour
// and the image's origin, at an odd size.
TEST(StageController, SilhouetteIsWhatTheRendererDraws) {
  stage s("seal", "stage_siluet");
  auto& gfx = s.gfx();
  engine::gfx::pixmap part(256, 3, {0, 0, 0, 0});
  for (int x = 0; x < 256; ++x) {
    const auto a = static_cast<uint8_t>(x);
    part.set(x, 0, {a, static_cast<uint8_t>(255 - x), 90, a});
    part.set(x, 1, {255, 255, 255, a});
    part.set(x, 2, {0, 0, 0, static_cast<uint8_t>(255 - x)});
  }
  std::vector<engine::gfx::pixmap> frames{part};
  const int source = gfx.image_create(std::move(frames), 128, 1.5f);
  ASSERT_GE(source, 0);

  const int target = gfx.target_create(256, 3);
  ASSERT_TRUE(gfx.push_target(target));
  gfx.clear(engine::gfx::WHITE, 0);
  using engine::gfx::blend_factor;
  const engine::gfx::blend_mode before = gfx.get_blend_mode();
  gfx.set_blend_mode({blend_factor::zero, blend_factor::one, blend_factor::src_alpha, blend_factor::src_alpha});
  gfx.draw_image(engine::gfx::tex_ref::of_image(source), 128, 1.5f);
  gfx.set_blend_mode(before);
  gfx.pop_target();
  const engine::gfx::pixmap drawn = *gfx.target_pixels(target);
  gfx.target_free(target);

  const int made = s.canvas()->create_siluet_sprite(source);
  const engine::gfx::image* img = gfx.image_get(made);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->xorig, 0);
  EXPECT_EQ(img->yorig, 0);
  ASSERT_EQ(img->w(), 256);
  ASSERT_EQ(img->h(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(img->frames[0].at(x, y), drawn.at(x, y)) << x << ", " << y;
  gfx.image_delete(made);
  gfx.image_delete(source);
  EXPECT_EQ(s.canvas()->create_siluet_sprite(-1), -1) << "no picture from no image";
}

TEST(StageController, UnwritableImagesFolderIsLoggedAndTheStageGoesOn) {
  stage s("seal", "stage_unwritable");
  // A file where the images folder should be: nothing can be saved under it.
  std::ofstream(s.h.data / "images") << "not a folder";
  auto* c = s.canvas();
  c->commit_part();
  EXPECT_TRUE(s.h.logged("cannot make the folder images/seal"));
  EXPECT_TRUE(fs::is_regular_file(s.h.data / "images"));
  EXPECT_EQ(c->attach_sprites().size(), 1u) << "the attachment is made all the same";
}

}  // namespace
}  // namespace stage_test
