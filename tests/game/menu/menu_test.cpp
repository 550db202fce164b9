// The animal menu in a whole game: the sixteen still previews in place, dressing with saved and default part
// pictures, taps (colouring stage, pop-up, closing it), the one animal alive at a time, and no image left
// behind across many menu entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "engine/gfx/png_io.hpp"
#include "engine/rig/rig.hpp"
#include "engine/storage/ini.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/dialogs/obj_dlg.hpp"
#include "game/menu/menu_scene.hpp"
#include "game/menu/obj_quennet_menu_ctr.hpp"
#include "game/menu/obj_quennet_preview_animal.hpp"
#include "game/menu/obj_quennet_sub_frame.hpp"
#include "game/parental/captcha.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/save_queue.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/shell/touch_pool.hpp"
#include "game/shell/transition.hpp"
#include "support/game_harness.hpp"

namespace {

namespace fs = std::filesystem;
using game::obj_quennet_menu_ctr;
using game::obj_quennet_preview_animal;
using game::obj_quennet_sub_frame;
using test_support::game_harness;

test_support::harness_options options(const std::string& name, std::optional<fs::path> data = std::nullopt) {
  test_support::harness_options o;
  o.name = name;
  o.data = std::move(data);
  return o;
}

// Until the menu stands, every animal showing its still picture as it is now (they are rendered in the frames
// after the entry).
bool wait_for_menu(game_harness& h, uint64_t not_this_controller = 0, bool every_picture = true) {
  return h.until([&] {
    auto c = h.w.first<obj_quennet_menu_ctr>();
    return h.w.room() == "rm_menu" && c && c.id() != not_this_controller && (!every_picture || c->settled());
  }, 3000);
}

// Every animal that is not alive shows a still picture (or nothing yet) at scale 1, never its rig: a picture on
// its way is made on a copy of the rig, out of sight.
void expect_only_stills(game_harness& h) {
  for (auto p : h.w.all<obj_quennet_preview_animal>()) {
    if (p->is_animated) continue;
    SCOPED_TRACE(p->anim_name);
    EXPECT_FALSE(p->image.rig);
    EXPECT_EQ(p->image.sprite, p->preview_img.image);
    EXPECT_EQ(p->image_xscale, 1);
  }
}

obj_quennet_preview_animal* preview_of(game_harness& h, const std::string& name) {
  for (auto p : h.w.all<obj_quennet_preview_animal>())
    if (p->anim_name == name) return p.get();
  return nullptr;
}

// A tap through the touch pool, between two frames: press, then release.
void tap(game_harness& h, double x, double y) {
  auto pool = h.w.first<game::obj_mtPool>();
  ASSERT_TRUE(pool);
  auto& t = h.w.input().touches[0];
  t = {};
  t.down = t.pressed = true;
  t.x = x;
  t.y = y;
  pool->input_pass();
  t.pressed = t.down = false;
  t.released = true;
  pool->input_pass();
  t = {};
}

// Images the renderer holds right now, whoever made them.
size_t renderer_images(game_harness& h) {
  engine::gfx::pixmap one(1, 1);
  const int probe = h.gfx.image_create({one});
  size_t n = 0;
  for (int id = 0; id < probe; ++id) n += h.gfx.image_exists(id) ? 1 : 0;
  h.gfx.image_delete(probe);
  return n;
}

void write_png(const fs::path& file, int w, int h, engine::gfx::rgba8 c) {
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(engine::gfx::png_save(file.string(), engine::gfx::pixmap(w, h, c)));
}

int worst_difference(const engine::gfx::pixmap& a, const engine::gfx::pixmap& b) {
  if (a.w != b.w || a.h != b.h) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.px.size(); ++i) worst = std::max(worst, std::abs(a.px[i] - b.px[i]));
  return worst;
}

// The menu picture is laid from a copy of itself while nothing it depends on changes: the frame is the one the
// picture drawn anew gives, and a new view or a new picture shows in the very next frame.
TEST(Menu, ThePictureLaidFromItsCopyIsThePictureDrawnAndFollowsAChange) {
  test_support::harness_options o = options("menu_picture_copy");
  o.window_w = 1920;
  o.window_h = 1080;
  game_harness h(o);
  ASSERT_TRUE(wait_for_menu(h));
  auto ctr = h.w.first<obj_quennet_menu_ctr>();
  h.frames(2);
  ASSERT_TRUE(h.gfx.target_exists(ctr->background.target)) << "the opaque menu picture should have been copied";
  EXPECT_TRUE(ctr->background.buffer.empty()) << "the memory made for the copy is the copy's, none held beside it";
  EXPECT_FALSE(ctr->background.buffer_coming);
  // Anew, then from the copy (the animals stand still in the first two seconds).
  const auto drop_copy = [&] { h.gfx.target_free(ctr->background.target); };
  drop_copy();
  h.frames(1);
  const engine::gfx::pixmap drawn = h.gfx.capture_frame();
  ASSERT_TRUE(h.gfx.target_exists(ctr->background.target));
  h.frames(1);
  EXPECT_EQ(worst_difference(h.gfx.capture_frame(), drawn), 0);

  // The view moves by a fraction of a pixel: the next frame shows the picture drawn at the new view.
  h.w.view().x += 0.3;
  h.frames(1);
  const engine::gfx::pixmap moved = h.gfx.capture_frame();
  EXPECT_GT(worst_difference(moved, drawn), 0);
  ASSERT_TRUE(h.gfx.target_exists(ctr->background.target)) << "still covered at the new view: copied again";
  h.frames(1);
  const engine::gfx::pixmap moved_copy = h.gfx.capture_frame();
  drop_copy();
  h.frames(1);
  EXPECT_EQ(worst_difference(moved_copy, h.gfx.capture_frame()), 0);
  EXPECT_EQ(worst_difference(moved, moved_copy), 0);

  // Another picture, opaque, then translucent (never copied: what lay below would show through).
  const engine::gfx::rgba8 corner_before = h.gfx.target_get_pixel(h.gfx.main_target(), 2, 1077);
  ctr->spr_background = {h.gfx.image_create({engine::gfx::pixmap(1024, 575, {200, 30, 40, 255})}, 512, 287.5f), -1};
  h.frames(1);
  EXPECT_EQ(h.gfx.target_get_pixel(h.gfx.main_target(), 2, 1077), (engine::gfx::rgba8{200, 30, 40, 255}));
  ctr->spr_background = {h.gfx.image_create({engine::gfx::pixmap(1024, 575, {20, 200, 40, 128})}, 512, 287.5f), -1};
  h.frames(2);
  const engine::gfx::rgba8 c = h.gfx.target_get_pixel(h.gfx.main_target(), 2, 1077);
  EXPECT_GT(c.g, c.r) << "the translucent picture shows, not the copy of the opaque one";
  EXPECT_NE(c, corner_before);
}

TEST(Menu, SixteenStillPicturesStandWholeAtTheirPlaces) {
  game_harness h(options("menu_places"));
  ASSERT_TRUE(wait_for_menu(h));
  // The snapshots are written beside the frame loop.
  game::saves_of(h.w)->finish();
  auto ctr = h.w.first<obj_quennet_menu_ctr>();
  EXPECT_EQ(ctr->x, -32);
  EXPECT_EQ(ctr->y, -160);
  EXPECT_TRUE(game::sprite_exists(h.w, ctr->spr_background));
  EXPECT_EQ(game::cached_sprite(h.w, "spr_main_menu"), ctr->spr_background);

  const auto& table = game::menu_table_data();
  ASSERT_EQ(ctr->previews.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    auto p = ctr->previews[i];
    SCOPED_TRACE(table[i].name);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->anim_name, table[i].name);
    EXPECT_EQ(p->x, table[i].x);
    EXPECT_EQ(p->y, table[i].y);
    EXPECT_EQ(p->depth, -5.0 - static_cast<double>(i));
    EXPECT_EQ(p->standart_anim, "final_idle");
    // Shown as its still picture at scale 1, the dressing let go.
    EXPECT_EQ(p->image.sprite, p->preview_img.image);
    EXPECT_FALSE(p->image.rig);
    EXPECT_EQ(p->image_xscale, 1);
    EXPECT_TRUE(p->spr_die_list.empty());
    EXPECT_TRUE(game::cached_sprite(h.w, "spr_" + p->anim_name).none()) << "the rig was released";
    const auto* img = h.gfx.image_get(p->preview_img.image);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w(), 200);
    EXPECT_EQ(img->h(), 200);
    EXPECT_EQ(img->xorig, 100);
    EXPECT_EQ(img->yorig, 100);
    // Whole: something is drawn, and nothing of the animal reaches the square's border (it would be cut off).
    const auto& px = img->frames[0];
    int opaque = 0, border = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        if (px.at(x, y).a < 128) continue;
        ++opaque;
        if (x == 0 || y == 0 || x == 199 || y == 199) ++border;
      }
    EXPECT_GT(opaque, 2000);
    EXPECT_EQ(border, 0);
    EXPECT_TRUE(fs::exists(h.data / "coloring_animal/animals" / p->anim_name / (p->anim_name + "preview_img.png")));
  }
}

TEST(Menu, GrownUpButtonStandsTopLeftAndOpensTheGateUnlessThePopUpIsOpen) {
  const fs::path data = test_support::scratch_dir("menu_parental");
  fs::create_directories(data / "images/cat");
  game_harness h(options("menu_parental", data));
  ASSERT_TRUE(wait_for_menu(h));
  auto b = h.w.first<game::obj_btnParental>();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->x, 60);  // a window of the reference size has no extra world to align into
  EXPECT_EQ(b->y, 50);
  EXPECT_EQ(b->image_xscale, 1.3);
  EXPECT_EQ(b->depth, -20);

  // With the cat's pop-up open the button does nothing.
  tap(h, 913, 487);
  ASSERT_EQ(h.w.count<obj_quennet_sub_frame>(), 1);
  tap(h, 60, 50);
  h.frames(12);
  EXPECT_EQ(h.w.count<game::obj_captcha>(), 0);
  EXPECT_EQ(h.w.count<obj_quennet_sub_frame>(), 0) << "the tap was outside the pop-up's buttons";

  tap(h, 60, 50);
  h.frames(12);
  EXPECT_EQ(h.w.count<game::obj_captcha>(), 1);
  EXPECT_EQ(h.w.room(), "rm_menu");
  EXPECT_EQ(h.g().room_next_, "rm_menu");
}

TEST(Menu, PreviewWearsSavedPicturesWhereTheyExistAndDefaultsElsewhere) {
  const fs::path data = test_support::scratch_dir("menu_dressing");
  write_png(data / "images/bear/preview_head.png", 60, 50, {230, 10, 10, 255});
  {
    // The placement file in writable storage replaces the shipped one: start from the shipped entries.
    engine::storage s(CZ_ASSETS_DIR, data);
    engine::ini doc = engine::ini_load(s, game::PLACEMENT_FILE);
    ASSERT_TRUE(doc.has_section("bear"));
    doc.write_real("bear", "preview_head", 30);
    doc.write_real("bear", "preview_offset_x_head", 5);
    doc.write_real("bear", "preview_offset_y_head", -7);
    ASSERT_TRUE(engine::ini_save(s, game::PLACEMENT_FILE, doc));
  }
  game_harness h(options("menu_dressing", data));
  ASSERT_TRUE(wait_for_menu(h));
  obj_quennet_preview_animal* bear = preview_of(h, "bear");
  ASSERT_NE(bear, nullptr);

  // The child's red head shows in the still picture.
  const auto* still = h.gfx.image_get(bear->preview_img.image);
  ASSERT_NE(still, nullptr);
  int red = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const auto c = still->frames[0].at(x, y);
      red += (c.a > 200 && c.r > 200 && c.g < 40 && c.b < 40) ? 1 : 0;
    }
  EXPECT_GT(red, 20);

  bear->set_custom_anim("bear");
  const auto parts = *game::get_parts_list("bear");
  ASSERT_EQ(bear->spr_die_list.size(), parts.size());
  ASSERT_TRUE(bear->image.rig);
  const engine::rig& rig = *bear->image.rig;
  const engine::ini shipped = engine::ini::parse(*engine::read_file_bounded(fs::path(CZ_ASSETS_DIR) / game::PLACEMENT_FILE, 1 << 20));
  auto slot_pose = [&](const std::string& slot) -> const engine::rig_slot_pose* {
    for (int i = 0; i < rig.slot_count(); ++i)
      if (rig.data()->slots[static_cast<size_t>(i)].name == slot) return &rig.slot_pose(i);
    return nullptr;
  };
  for (size_t k = 0; k < parts.size(); ++k) {
    const std::string& s = parts[k][0];
    SCOPED_TRACE(s);
    const auto* pic = h.gfx.image_get(bear->spr_die_list[k].image);
    ASSERT_NE(pic, nullptr);
    const auto* pose = slot_pose(s);
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->attachment_name, "attach_" + s);
    ASSERT_TRUE(pose->attachment);
    EXPECT_EQ(pose->attachment->image, bear->spr_die_list[k].image);
    if (k == 0) {
      EXPECT_EQ(pic->w(), 60);
      EXPECT_EQ(pic->frames[0].at(30, 25), (engine::gfx::rgba8{230, 10, 10, 255}));
      EXPECT_EQ(pose->attachment->x, 5);
      EXPECT_EQ(pose->attachment->y, -7);
      EXPECT_EQ(pose->attachment->rotation, 30);
    } else {
      engine::gfx::pixmap def;
      ASSERT_TRUE(engine::gfx::png_load((fs::path(CZ_ASSETS_DIR) / "coloring_animal/animals/bear" /
                                         ("preview_" + s + ".png")).string(), def));
      EXPECT_EQ(pic->w(), def.w);
      EXPECT_EQ(pic->h(), def.h);
      EXPECT_EQ(pose->attachment->x, shipped.read_real("bear", "preview_offset_x_" + s, 0));
      EXPECT_EQ(pose->attachment->rotation, shipped.read_real("bear", "preview_" + s, 0));
    }
    EXPECT_EQ(pic->xorig, pic->w() / 2.0f) << "part pictures are centred";
  }
  // Detail slots keep the rig's own art.
  const auto* eye = slot_pose("eye1");
  ASSERT_NE(eye, nullptr);
  EXPECT_EQ(eye->attachment_name, "eye1");

  // A picture saved in between is read afresh at the next dressing (a new cache name).
  bear->release_dressing();
  write_png(h.data / "images/bear/preview_head.png", 60, 50, {10, 10, 230, 255});
  bear->set_custom_anim("bear");
  const auto* again = h.gfx.image_get(bear->spr_die_list[0].image);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->frames[0].at(30, 25), (engine::gfx::rgba8{10, 10, 230, 255}));
  bear->release_dressing();
}

TEST(Menu, ARigThatDoesNotLoadShowsTheFallbackRigAndTheMenuGoesOn) {
  const fs::path data = test_support::scratch_dir("menu_broken_rig");
  // Writable storage is read first, so this file stands in for the shipped seal.
  fs::create_directories(data / "coloring_animal/animals/seal");
  {
    FILE* f = std::fopen((data / "coloring_animal/animals/seal/seal.json").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("{ \"bones\": [ broken", f);
    std::fclose(f);
  }
  game_harness h(options("menu_broken_rig", data));
  ASSERT_TRUE(wait_for_menu(h));
  EXPECT_EQ(h.w.count<obj_quennet_preview_animal>(), 16);
  obj_quennet_preview_animal* seal = preview_of(h, "seal");
  ASSERT_NE(seal, nullptr);
  EXPECT_TRUE(game::sprite_exists(h.w, seal->preview_img));
  EXPECT_TRUE(game::sprite_exists(h.w, h.g().skeleton_fake)) << "the fallback rig is never released";
  seal->set_custom_anim("seal");
  EXPECT_EQ(seal->rig_sprite, h.g().skeleton_fake);
  seal->release_dressing();
  EXPECT_TRUE(game::sprite_exists(h.w, h.g().skeleton_fake));
  h.frames(3);
}

TEST(Menu, TapOnANeverPaintedAnimalOpensTheColouringStageFrontPreviewWins) {
  game_harness h(options("menu_tap"));
  ASSERT_TRUE(wait_for_menu(h));
  // The squares of bear (716, 216) and rabbit (567, 200) overlap here; rabbit comes later in the table.
  tap(h, 640, 250);
  EXPECT_EQ(h.g().coloring_animal, "rabbit");
  EXPECT_EQ(h.g().source_from_coloring_frame, "repaint");
  EXPECT_EQ(h.w.count<obj_quennet_sub_frame>(), 0);
  EXPECT_EQ(h.g().room_next_, "rm_quennet");
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_quennet"; }, 10));
}

TEST(Menu, PaintedAnimalOpensThePopupATapOutsideClosesItAButtonGoesThrough) {
  const fs::path data = test_support::scratch_dir("menu_popup");
  fs::create_directories(data / "images/dog");
  game_harness h(options("menu_popup", data));
  ASSERT_TRUE(wait_for_menu(h));

  tap(h, 799, 386);
  EXPECT_EQ(h.g().coloring_animal, "dog");
  ASSERT_EQ(h.w.count<obj_quennet_sub_frame>(), 1);
  auto frame = h.w.first<obj_quennet_sub_frame>();
  EXPECT_EQ(frame->depth, -6);
  ASSERT_TRUE(frame->blur && frame->repaint && frame->play);
  EXPECT_EQ(frame->blur->depth, -999);
  EXPECT_EQ(frame->repaint->x, 512 - 180);
  EXPECT_EQ(frame->play->x, 512 + 180);
  for (auto p : h.w.all<obj_quennet_preview_animal>()) EXPECT_FALSE(p->mt_enable);
  h.frames(1);

  // A tap on an animal behind the blur is a tap outside the buttons: it only closes the pop-up.
  tap(h, 269, 470);
  EXPECT_EQ(h.g().coloring_animal, "dog");
  h.frames(2);
  EXPECT_EQ(h.w.count<obj_quennet_sub_frame>(), 0);
  EXPECT_EQ(h.w.count<game::obj_blur>(), 0);
  EXPECT_EQ(h.w.count<game::obj_btn_repaint>() + h.w.count<game::obj_btn_play>(), 0);
  for (auto p : h.w.all<obj_quennet_preview_animal>()) EXPECT_TRUE(p->mt_enable);
  EXPECT_EQ(h.w.room(), "rm_menu");
  EXPECT_TRUE(h.g().room_next_.empty() || h.g().room_next_ == "rm_menu");

  // Open again; the play button takes its tap, the pop-up stays, and the dance entry follows.
  tap(h, 799, 386);
  ASSERT_EQ(h.w.count<obj_quennet_sub_frame>(), 1);
  tap(h, 512 + 180, 287.5);
  h.frames(2);
  EXPECT_EQ(h.w.count<obj_quennet_sub_frame>(), 1);
  ASSERT_TRUE(h.until([&] { return h.g().room_next_ == "rm_quennet"; }, 20));
  EXPECT_EQ(h.g().source_from_coloring_frame, "play_dance");
}

// The blurred backdrop covers the whole view behind the pop-up: it takes every tap the pop-up's buttons do not,
// so nothing it hides (the grown-up button, a dialog) can be pressed through it, and the Back key closes the
// pop-up instead of opening the exit dialog out of sight underneath.
TEST(Menu, TheBlurTakesEveryTapOutsideThePopupsButtonsAndBackClosesThePopup) {
  const fs::path data = test_support::scratch_dir("menu_blur");
  fs::create_directories(data / "images/dog");
  game_harness h(options("menu_blur", data));
  ASSERT_TRUE(wait_for_menu(h));
  auto grown_up = h.w.first<game::obj_btnParental>();
  ASSERT_TRUE(grown_up);

  // A tap on the grown-up button goes to the blur: the button neither squashes nor clicks.
  tap(h, 799, 386);
  ASSERT_EQ(h.w.count<obj_quennet_sub_frame>(), 1);
  auto blur = h.w.first<game::obj_blur>();
  ASSERT_TRUE(blur);
  h.mixer.clear_recorded();
  auto& t = h.w.input().touches[0];
  t = {};
  t.down = t.pressed = true;
  t.x = grown_up->x;
  t.y = grown_up->y;
  h.w.first<game::obj_mtPool>()->input_pass();
  EXPECT_EQ(blur->mt_devId_p, 0) << "the blur is the front-most target under the finger";
  EXPECT_EQ(grown_up->mt_devId_p, -1);
  EXPECT_FALSE(grown_up->btn_frozen);
  t = {};
  t.released = true;
  h.w.first<game::obj_mtPool>()->input_pass();
  t = {};
  h.frames(12);
  EXPECT_EQ(h.w.count<obj_quennet_sub_frame>(), 0) << "the tap outside the buttons closed the pop-up";
  for (const auto& r : h.mixer.recorded()) EXPECT_NE(r.name, "snd_click") << "the grown-up button was pressed";

  // Back with the pop-up open closes it, and no exit dialog opens beneath.
  tap(h, 799, 386);
  ASSERT_EQ(h.w.count<obj_quennet_sub_frame>(), 1);
  h.key("Backspace");
  h.frames(2);
  EXPECT_EQ(h.w.count<obj_quennet_sub_frame>(), 0);
  EXPECT_EQ(h.w.count<game::obj_blur>(), 0);
  EXPECT_EQ(h.w.count<game::obj_dlg>(), 0) << "Back opened the exit dialog under the pop-up";
  for (auto p : h.w.all<obj_quennet_preview_animal>()) EXPECT_TRUE(p->mt_enable);
  // With the pop-up gone, Back opens the exit dialog as before.
  h.key("Backspace");
  h.frames(2);
  EXPECT_EQ(h.w.count<game::obj_dlg>(), 1);
  EXPECT_EQ(h.w.room(), "rm_menu");
}

TEST(Menu, OneAnimalAliveAtATimeNeverTheSameTwiceInARow) {
  game_harness h(options("menu_alive"));
  // From the frame the menu is built, not from its last still picture.
  ASSERT_TRUE(wait_for_menu(h, 0, false));
  auto ctr = h.w.first<obj_quennet_menu_ctr>();

  // In real time: the first animal comes to life 2 seconds after the menu is built...
  int frames = 0;
  // (A frame later when its rig's pages had to be decoded first.)
  ASSERT_TRUE(h.until([&] {
    ++frames;
    auto* p = h.w.count<obj_quennet_preview_animal>() ? preview_of(h, ctr->prev_animed_animal) : nullptr;
    return p && p->image.rig;
  }, 200));
  EXPECT_NEAR(frames, 120, 3);
  obj_quennet_preview_animal* first = preview_of(h, ctr->prev_animed_animal);
  EXPECT_TRUE(first->is_animated);
  ASSERT_TRUE(first->image.rig);
  EXPECT_EQ(first->image.rig->animation_name(), "final_idle");
  EXPECT_EQ(first->image_xscale, first->xscale);
  // ...lives at least 5 seconds, to the end of its loop, and the next one starts a second after.
  frames = 0;
  ASSERT_TRUE(h.until([&] { return ++frames, !first->is_animated; }, 1200));
  EXPECT_GE(frames, 300);
  EXPECT_EQ(first->image.sprite, first->preview_img.image);
  EXPECT_EQ(first->image_xscale, 1);
  EXPECT_TRUE(first->spr_die_list.empty());
  const std::string first_name = first->anim_name;
  frames = 0;
  ASSERT_TRUE(h.until([&] { return ++frames, ctr->prev_animed_animal != first_name; }, 200));
  EXPECT_NEAR(frames, 60, 3);

  // Many turns in quick succession: never the same animal twice in a row, never two alive.
  h.frames(2);
  std::string last = ctr->prev_animed_animal;
  for (int turn = 0; turn < 60; ++turn) {
    obj_quennet_preview_animal* alive = preview_of(h, ctr->prev_animed_animal);
    alive->flag_anim_end = true;
    alive->on_animation_end();
    ASSERT_FALSE(alive->is_animated);
    ctr->bring_one_to_life();
    // Alive now, or in the next frame when its rig's pages had to be decoded first.
    h.frames(2);
    ASSERT_TRUE(preview_of(h, ctr->prev_animed_animal)->image.rig) << "turn " << turn;
    EXPECT_NE(ctr->prev_animed_animal, last) << "turn " << turn;
    last = ctr->prev_animed_animal;
    int alive_now = 0;
    for (auto p : h.w.all<obj_quennet_preview_animal>()) alive_now += p->is_animated ? 1 : 0;
    EXPECT_EQ(alive_now, 1);
  }
}

TEST(Menu, ImagesStayBoundedAcrossTwentyMenuEntries) {
  game_harness h(options("menu_bounded"));
  ASSERT_TRUE(wait_for_menu(h));
  std::vector<size_t> images, rigs, cached;
  for (int entry = 0; entry < 20; ++entry) {
    auto ctr = h.w.first<obj_quennet_menu_ctr>();
    // Three animals come to life and go back to their pictures in each entry.
    for (int k = 0; k < 3; ++k) {
      ctr->bring_one_to_life();
      obj_quennet_preview_animal* p = preview_of(h, ctr->prev_animed_animal);
      h.frames(2);
      p->flag_anim_end = true;
      p->on_animation_end();
    }
    h.frames(1);
    // The rig host's pages stay for its life by design (one per animal at most): they are not the menu's.
    images.push_back(renderer_images(h) - h.rigs.pages_loaded());
    rigs.push_back(h.g().rigs.size());
    cached.push_back(game::live_sprite_count(h.w));
    game::room_goto_ext(h.w, "rm_menu", 0, true);
    ASSERT_TRUE(wait_for_menu(h, ctr.id()));
    h.frames(12);  // past the cross-fade
  }
  for (size_t i = 2; i < images.size(); ++i) {
    EXPECT_LE(images[i], images[1]) << "entry " << i;
    EXPECT_LE(rigs[i], rigs[1]) << "entry " << i;
    EXPECT_LE(cached[i], cached[1]) << "entry " << i;
  }
}

// Each still picture is kept on disk with what it was made of. The next entry shows the kept pictures without
// dressing a rig; one whose parts changed stands in until its new rendering a frame later, and one that no
// longer reads is rendered at once.
TEST(Menu, StillPicturesAreKeptAndRenderedAgainOnlyWhenWhatTheyShowChanges) {
  game_harness h(options("menu_kept_stills"));
  ASSERT_TRUE(wait_for_menu(h));
  game::saves_of(h.w)->finish();
  auto pixels_of = [&](const std::string& name) {
    const auto* img = h.gfx.image_get(preview_of(h, name)->preview_img.image);
    return img ? img->frames[0].px : std::vector<uint8_t>{};
  };
  std::map<std::string, std::vector<uint8_t>> first;
  for (const auto& e : game::menu_table_data()) {
    first[e.name] = pixels_of(e.name);
    EXPECT_TRUE(fs::exists(h.data / game::STILL_CACHE_FOLDER / (e.name + ".png"))) << e.name;
  }
  write_png(h.data / "images/bear/preview_head.png", 60, 50, {230, 10, 10, 255});
  {
    std::ofstream(h.data / game::STILL_CACHE_FOLDER / "cat.png", std::ios::binary) << "not a picture";
  }
  auto ctr = h.w.first<obj_quennet_menu_ctr>();
  // Back from colouring the bear.
  h.g().coloring_animal = "bear";
  game::room_goto_ext(h.w, "rm_menu", 0, true);
  ASSERT_TRUE(wait_for_menu(h, ctr.id(), false));
  ctr = h.w.first<obj_quennet_menu_ctr>();
  // Nothing was dressed to build the menu; the cat, whose kept picture no longer reads, comes first, then the
  // bear just painted, compared at once. The others are compared in the frames after.
  EXPECT_EQ(ctr->counter_process_slots, 0);
  ASSERT_EQ(ctr->out_of_date.size(), 2u);
  EXPECT_EQ(ctr->out_of_date[0]->anim_name, "cat");
  EXPECT_EQ(ctr->out_of_date[1]->anim_name, "bear");
  EXPECT_EQ(ctr->unchecked.size(), 14u);
  EXPECT_TRUE(preview_of(h, "cat")->preview_img.none()) << "nothing to show until it is rendered";
  auto red_in = [&](const std::string& name) {
    const auto px = pixels_of(name);
    int red = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4) red += px[i + 3] > 200 && px[i] > 200 && px[i + 1] < 40 ? 1 : 0;
    return red;
  };
  // The cat is rendered after the cross-fade; meanwhile and until its new rendering the out-of-date bear stands
  // in, and no animal ever shows a rig half-dressed.
  int frames = 0;
  ASSERT_TRUE(h.until([&] {
    expect_only_stills(h);
    return ++frames, !preview_of(h, "cat")->preview_img.none();
  }, 30));
  EXPECT_LE(frames, 17) << "the cross-fade (ten frames), then at worst two frames' wait for the cat's files, "
                           "its pages, dressing and drawing";
  EXPECT_EQ(ctr->counter_process_slots, static_cast<int>(game::get_parts_list("cat")->size()));
  EXPECT_TRUE(ctr->unchecked.empty()) << "every kept picture was compared during the cross-fade";
  for (const auto& e : game::menu_table_data()) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(pixels_of(e.name), first[e.name]) << "the kept picture, or one rendered just like it";
  }
  EXPECT_EQ(red_in("bear"), 0) << "the out-of-date picture stands in";
  frames = 0;
  ASSERT_TRUE(h.until([&] {
    expect_only_stills(h);
    return ++frames, ctr->settled();
  }, 10));
  EXPECT_LE(frames, 6) << "its files decoded ahead, or at worst two frames' wait, its pages, dressing, drawing";
  EXPECT_GT(red_in("bear"), 20) << "the child's new head shows";
  EXPECT_EQ(preview_of(h, "bear")->image.sprite, preview_of(h, "bear")->preview_img.image);
  EXPECT_TRUE(preview_of(h, "bear")->spr_die_list.empty());
  EXPECT_TRUE(ctr->out_of_date.empty());

  // And the third entry takes the new bear from the cache.
  game::saves_of(h.w)->finish();
  const auto bear_now = pixels_of("bear");
  const int slots_before = ctr->counter_process_slots;
  game::room_goto_ext(h.w, "rm_menu", 0, true);
  ASSERT_TRUE(wait_for_menu(h, ctr.id()));
  ctr = h.w.first<obj_quennet_menu_ctr>();
  EXPECT_EQ(ctr->counter_process_slots, 0) << slots_before;
  EXPECT_EQ(pixels_of("bear"), bear_now);
  EXPECT_TRUE(ctr->out_of_date.empty());
}

// Runs a check in the frame's draw, after every step of the frame.
struct draw_probe : engine::entity {
  std::function<void()> at_draw;
  void on_draw() override {
    if (at_draw) at_draw();
  }
};

// A tap that leaves the first menu while its still pictures are being made makes none in its own frame (which
// also captures the screen for the change); the next visit makes the rest, and every animal stands whole.
TEST(Menu, AMenuLeftWhileItsStillPicturesAreMadeMakesNoneInTheTapsFrameAndTheRestOnTheNextVisit) {
  game_harness h(options("menu_left_mid_stills"));
  const size_t animals = game::menu_table_data().size();
  ASSERT_TRUE(h.until([&] {
    auto c = h.w.first<obj_quennet_menu_ctr>();
    return h.w.room() == "rm_menu" && c && !h.w.first<game::obj_swap_room>() && c->out_of_date.size() + 2 < animals &&
           !c->settled();
  }, 3000)) << "the first menu never stood half-made";
  auto ctr = h.w.first<obj_quennet_menu_ctr>();
  const int dressed = ctr->counter_process_slots;
  std::map<std::string, int> shown;
  for (auto p : h.w.all<obj_quennet_preview_animal>()) shown[p->anim_name] = p->preview_img.image;
  bool drawn = false;
  h.w.instance_create<draw_probe>(0, 0)->at_draw = [&] {
    drawn = true;
    EXPECT_EQ(ctr->counter_process_slots, dressed) << "a rig was dressed for a picture";
    for (auto p : h.w.all<obj_quennet_preview_animal>()) EXPECT_EQ(p->preview_img.image, shown[p->anim_name]) << p->anim_name;
  };
  tap(h, 640, 250);  // the rabbit, never painted: straight to the colouring stage
  ASSERT_EQ(h.g().room_next_, "rm_quennet");
  h.frames(1);
  EXPECT_TRUE(drawn);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_quennet"; }, 60));
  game::room_goto_ext(h.w, "rm_menu", 0, true);
  ASSERT_TRUE(wait_for_menu(h, ctr.id()));
  game::saves_of(h.w)->finish();
  for (auto p : h.w.all<obj_quennet_preview_animal>()) {
    SCOPED_TRACE(p->anim_name);
    EXPECT_EQ(p->image.sprite, p->preview_img.image);
    EXPECT_TRUE(fs::exists(h.data / game::STILL_CACHE_FOLDER / (p->anim_name + ".png")));
  }
}

// A menu left between a still picture's dressing and its drawing lets the pages made for that dressing go.
TEST(Menu, AMenuLeftWithAStillPictureHalfMadeLetsItsPagesGo) {
  game_harness h(options("menu_left_mid_dressing"));
  std::vector<int> pages;
  ASSERT_TRUE(h.until([&] {
    for (auto p : h.w.all<obj_quennet_preview_animal>())
      if (!p->still_pages().empty()) pages = p->still_pages();
    return !pages.empty();
  }, 3000)) << "no still picture was ever dressed from pages decoded ahead";
  for (int id : pages) EXPECT_TRUE(h.gfx.image_exists(id));
  game::room_goto_ext(h.w, "rm_quennet", 0, true);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_quennet"; }, 120));
  for (int id : pages) EXPECT_FALSE(h.gfx.image_exists(id)) << "a page of a dressing the menu left behind";
}

// An animal that comes to life while its picture is due plays with its dressing, and its picture is made when
// it turns back, then showing what the child painted.
TEST(Menu, AnAnimalBroughtToLifeWhileItsPictureIsDueGetsItWhenItTurnsBack) {
  game_harness h(options("menu_alive_mid_picture"));
  ASSERT_TRUE(wait_for_menu(h));
  game::saves_of(h.w)->finish();
  write_png(h.data / "images/bear/preview_head.png", 60, 50, {230, 10, 10, 255});
  auto ctr = h.w.first<obj_quennet_menu_ctr>();
  h.g().coloring_animal = "bear";
  game::room_goto_ext(h.w, "rm_menu", 0, true);
  ASSERT_TRUE(wait_for_menu(h, ctr.id(), false));
  ctr = h.w.first<obj_quennet_menu_ctr>();
  obj_quennet_preview_animal* bear = preview_of(h, "bear");
  ASSERT_NE(bear, nullptr);
  const int before = bear->preview_img.image;
  auto red = [&] {
    const auto* img = h.gfx.image_get(bear->preview_img.image);
    int n = 0;
    for (int y = 0; img && y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        const auto c = img->frames[0].at(x, y);
        n += c.a > 200 && c.r > 200 && c.g < 40 ? 1 : 0;
      }
    return n;
  };
  // Its picture is due (the cross-fade runs first) when it comes to life: the bear is the one picked (the others
  // are taken out of the draw for it).
  ASSERT_FALSE(ctr->settled());
  for (auto p : h.w.all<obj_quennet_preview_animal>()) p->is_animated = p.get() != bear;
  ctr->prev_animed_animal.clear();
  ctr->bring_one_to_life();
  for (auto p : h.w.all<obj_quennet_preview_animal>()) p->is_animated = p.get() == bear;
  ASSERT_EQ(ctr->prev_animed_animal, "bear");
  // Past the cross-fade, long enough for any picture to be made.
  for (int i = 0; i < 30; ++i) {
    h.frames(1);
    expect_only_stills(h);
  }
  ASSERT_TRUE(bear->image.rig) << "alive, it shows its rig";
  EXPECT_EQ(bear->image_xscale, bear->xscale);
  EXPECT_EQ(bear->preview_img.image, before) << "no picture is made while it is alive";
  EXPECT_FALSE(ctr->settled());

  bear->flag_anim_end = true;
  bear->on_animation_end();
  EXPECT_EQ(bear->image.sprite, before) << "its old picture stands in";
  int frames = 0;
  ASSERT_TRUE(h.until([&] {
    expect_only_stills(h);
    return ++frames, ctr->settled();
  }, 10));
  EXPECT_LE(frames, 6);
  EXPECT_NE(bear->preview_img.image, before);
  EXPECT_GT(red(), 20) << "the child's new head shows";
  EXPECT_TRUE(bear->spr_die_list.empty());
  EXPECT_FALSE(game::sprite_exists(h.w, {before, -1})) << "the old picture was let go";
}

}  // namespace
