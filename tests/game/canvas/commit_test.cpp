// Committing parts: the attachment that replaces the part's art, the saved paint and preview images, the
// placement entries, stepping back to a committed part, and load_mask_sprite.
#include <fstream>
#include <functional>
#include <map>

#include "engine/gfx/png_io.hpp"
#include "engine/storage/ini.hpp"
#include "engine/storage/sha256.hpp"
#include "game/shell/save_queue.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/shell/image_cache.hpp"
#include "stage_fixture.hpp"
#include "support/full_disk.hpp"
#include "support/unprivileged.hpp"
#include "support/canvas_access.hpp"

namespace stage_test {
namespace {

namespace fs = std::filesystem;

// Paints on a running stage, calls commit_part and follows the result to the rig's attachment, the
// image behind it, two PNG files and the placement entries. The files are written by a queue after
// commit_part returns, so a test that looks at the disk first waits with on_disk; load_mask_sprite
// needs no wait, as it also finds saves still under way. A commit sets the part moving, so tests
// that paint the same part again first put the mode back to 0. The failure tests hold the pictures
// and the placement to one rule: saved together or not at all.
engine::gfx::pixmap read_png(const fs::path& p) {
  engine::gfx::pixmap out;
  engine::gfx::png_load(p.string(), out);
  return out;
}

// The commit's files are written beside the frame loop; this waits until they are on disk.
void on_disk(stage& s) { game::saves_of(s.h.w)->finish(); }

// Finds the slot's index by name in the rig's data, then reads the live pose at that index, where
// a commit's replacement shows. An unknown slot gives "?", which fails the "custom_" checks.
std::string current_attachment(obj_vemba_animal* c, const std::string& slot) {
  engine::rig* r = c->rig();
  for (int i = 0; i < r->slot_count(); ++i)
    if (r->data()->slots[static_cast<size_t>(i)].name == slot) return r->slot_pose(i).attachment_name;
  return "?";
}

// Each touch step needs a frame of its own to be painted. The move is about 13.4 pixels long, so
// with stamps from distance 1 at every third pixel it lays five, at 1, 4, 7, 10 and 13, after the
// one from the tap. The function returns void because ASSERT_TRUE requires it.
void paint_some(stage& s, int colour) {
  double u, v;
  ASSERT_TRUE(s.opaque_point(u, v));
  s.use_tool("felt_tip", colour);
  s.down_canvas(u, v);
  s.h.frames(1);
  s.move_canvas(u + 12, v + 6);
  s.h.frames(1);
  s.up();
}

TEST(Commit, SamePartTwiceReplacesAttachmentImageAndFiles) {
  stage s("seal", "commit_twice");
  auto* c = s.canvas();
  const std::string slot = c->part_slots()[0];
  paint_some(s, 0xFF0000);
  c->commit_part();
  on_disk(s);
  const std::string first_name = current_attachment(c, slot);
  // A search from the end limited to position 0 is a "starts with" test.
  EXPECT_EQ(first_name.rfind("custom_", 0), 0u) << first_name;
  ASSERT_EQ(c->attach_sprites().size(), 1u);
  // Kept by value, because the second commit puts another image under the same slot.
  const int first_image = c->attach_sprites().begin()->second;
  const fs::path paint = s.h.data / "images" / "seal" / (slot + ".png");
  const fs::path preview = s.h.data / "images" / "seal" / ("preview_" + slot + ".png");
  ASSERT_TRUE(fs::exists(paint));
  ASSERT_TRUE(fs::exists(preview));
  EXPECT_TRUE(s.next()->locked);
  EXPECT_TRUE(s.next()->blocked_transition);
  EXPECT_TRUE(s.prev()->locked);
  EXPECT_TRUE(c->moving());

  // Ends the motion at once, so that the same part can be painted again without waiting for it to
  // move away.
  game::canvas_test_access::mode(*c) = 0;
  paint_some(s, 0x00FF00);
  s.h.frames(1);
  c->commit_part();
  on_disk(s);
  const std::string second_name = current_attachment(c, slot);
  EXPECT_NE(second_name, first_name);
  EXPECT_FALSE(s.gfx().image_exists(first_image)) << "the first committed image is released";
  EXPECT_TRUE(s.gfx().image_exists(c->attach_sprites().begin()->second));
  // A second commit replaces the part's entry; it must not add another for the same part.
  EXPECT_EQ(c->part_sprites().size(), 1u);
  // The files hold the second painting now: green paint somewhere, and the preview matches the attachment.
  const auto saved = read_png(paint);
  // Alpha above 200 leaves out clear pixels, and red below 60 leaves out white ones, whose green
  // is high as well.
  bool green = false;
  for (size_t i = 0; i + 3 < saved.px.size(); i += 4)
    green |= saved.px[i + 3] > 200 && saved.px[i + 1] > 200 && saved.px[i] < 60;
  EXPECT_TRUE(green);
  const auto saved_preview = read_png(preview);
  const auto* attached = s.gfx().image_get(c->attach_sprites().begin()->second);
  ASSERT_NE(attached, nullptr);
  EXPECT_EQ(saved_preview.px, attached->frames[0].px);
}

TEST(Commit, OnlyErasedPartSavesTransparentImage) {
  stage s("seal", "commit_erased");
  auto* c = s.canvas();
  double u, v;
  ASSERT_TRUE(s.opaque_point(u, v));
  // Erasing on an empty layer leaves nothing to see, yet the commit must still save a picture of
  // the part's full size.
  s.use_tool("eraser", 0xFF0000);
  s.down_canvas(u, v);
  s.h.frames(1);
  s.up();
  c->commit_part();
  on_disk(s);
  const fs::path paint = s.h.data / "images" / "seal" / (c->part_slots()[0] + ".png");
  const auto img = read_png(paint);
  ASSERT_EQ(img.w, c->part_width());
  ASSERT_EQ(img.h, c->part_height());
  // Starts at the first alpha byte and steps a whole pixel. ASSERT ends at the first bad pixel
  // instead of reporting thousands.
  for (size_t i = 3; i < img.px.size(); i += 4) ASSERT_EQ(img.px[i], 0) << "pixel " << i / 4;
  EXPECT_TRUE(fs::is_directory(s.h.data / "images" / "seal"));
}

TEST(Commit, RotatedPartPlacementHolds270PlusRotation) {
  stage s("bear", "commit_rotated");
  auto* c = s.canvas();
  while (static_cast<int>(c->dot_lists().size()) < 6) game::canvas_test_access::dot_lists(*c).emplace_back();
  // Dot lists are indexed by part and a newly reached part appends its own, so the six empty lists
  // added above stand for parts 0 to 5.
  s.ctr()->cur_part = 6;
  s.ctr()->show_current_part();
  ASSERT_TRUE(s.wait_painting());
  ASSERT_EQ(c->stored_turn(), 270);
  paint_some(s, 0x336699);
  c->commit_part();
  on_disk(s);
  const engine::ini doc = engine::ini_load(s.h.store, "coloring_animal/attachment_rotation.ini");
  const std::string slot = c->part_slots()[0];
  // The saved angle is the atlas turn plus the part's own rotation: with a rotation of 10 it is
  // 280, not 10. The default of -1 makes a missing key fail.
  EXPECT_DOUBLE_EQ(doc.read_real("bear", "preview_" + slot, -1), 270 + c->part().part_rotation);
  EXPECT_DOUBLE_EQ(doc.read_real("bear", "preview_offset_x_" + slot, -1), c->part().part_x);
  EXPECT_DOUBLE_EQ(doc.read_real("bear", "preview_offset_y_" + slot, -1), c->part().part_y);
  // Only writable storage is written; the shipped file stays as it is.
  EXPECT_TRUE(fs::exists(s.h.data / "coloring_animal" / "attachment_rotation.ini"));
}

TEST(Commit, SteppingBackShowsThePaintAgainAndKeepsDots) {
  stage s("lion", "commit_back");  // the lion's first part has no progress animation: a pan
  auto* c = s.canvas();
  paint_some(s, 0xCC2200);
  s.h.frames(1);
  // A copy, as the layer itself is reused for the next part.
  const engine::gfx::pixmap painted = *s.gfx().target_pixels(c->paint_layer());
  auto& dots0 = game::canvas_test_access::dot_lists(*c)[0];
  // Marking every second dot gives a pattern that neither a cleared list nor a fully painted one
  // could match later.
  for (size_t i = 0; i < dots0.size(); i += 2) dots0[i].painted = true;
  // Copied because dots0 refers into the container that grows when the next part is reached.
  const auto flags_before = dots0;
  // Next opens only above half of the dots, and every second one of ten is exactly half, so the
  // lock is lifted by hand.
  s.next()->locked = false;
  s.next()->advance();
  ASSERT_TRUE(s.wait_painting());
  ASSERT_EQ(c->part_index(), 1);
  EXPECT_EQ(c->dot_lists().size(), 2u) << "a part reached for the first time appends its dots";
  ASSERT_FALSE(s.prev()->locked);
  s.prev()->on_click();
  ASSERT_TRUE(s.wait_painting());
  ASSERT_EQ(c->part_index(), 0);
  EXPECT_EQ(c->dot_lists().size(), 2u) << "a committed part keeps its dot list";
  for (size_t i = 0; i < flags_before.size(); ++i) EXPECT_EQ(c->dot_lists()[0][i].painted, flags_before[i].painted);
  const engine::gfx::pixmap& again = *s.gfx().target_pixels(c->paint_layer());
  ASSERT_EQ(again.px.size(), painted.px.size());
  int worst = 0;
  // Keeps the largest difference of all bytes, so a failure tells how far off the paint is; the
  // limit of 0 demands an exact match.
  for (size_t i = 0; i < again.px.size(); ++i) worst = std::max(worst, std::abs(again.px[i] - painted.px[i]));
  EXPECT_LE(worst, 0);
  // The read-back paint survives a loss of the render targets.
  s.gfx().lose_all_targets();
  // Lost targets are rebuilt during a frame, so one must run before the pixels are fetched again.
  s.h.frames(1);
  const engine::gfx::pixmap& rebuilt = *s.gfx().target_pixels(c->paint_layer());
  EXPECT_EQ(rebuilt.px, painted.px);
}

TEST(Commit, LoadMaskSpriteOnlyWithFolderAndFile) {
  stage s("seal", "commit_load_mask");
  auto* c = s.canvas();
  EXPECT_TRUE(c->load_mask_sprite("seal", "body", 1).none());
  paint_some(s, 0x00AA00);
  c->commit_part();
  const std::string slot = c->part_slots()[0];
  // Read without waiting for the disk: the pending save has to be found too.
  const game::sprite_ref a = c->load_mask_sprite("seal", slot, 7);
  ASSERT_FALSE(a.none());
  const auto* img = s.gfx().image_get(a.image);
  // With its origin at the top left corner, the loaded paint lies over the part's layer pixel for
  // pixel.
  EXPECT_EQ(img->xorig, 0);
  EXPECT_EQ(img->yorig, 0);
  EXPECT_EQ(img->w(), c->part_width());
  // Here the animal's folder exists but the file does not; for the bear below, even the folder is
  // missing.
  EXPECT_TRUE(c->load_mask_sprite("seal", "no_such_slot", 8).none());
  EXPECT_TRUE(c->load_mask_sprite("bear", slot, 9).none());
}

constexpr const char* PLACEMENT = "coloring_animal/attachment_rotation.ini";

// Binary mode keeps zero bytes and line ends as they are. A file that cannot be opened reads as an
// empty string.
std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The unnamed stream closes at the end of its statement, so the bytes are written out before the
// caller goes on.
void write_bytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The saved files of a stage's data folder (hidden temporaries included, so a leftover shows), each with its
// size and SHA-256, so a failure names the file that changed without printing its bytes.
std::map<std::string, std::string> saved_files(const fs::path& data) {
  std::map<std::string, std::string> out;
  for (const char* dir : {"images", "coloring_animal"}) {
    // Iterating a missing folder would throw. As only files are listed, an empty folder and a
    // missing one look the same here.
    if (!fs::exists(data / dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(data / dir)) {
      if (e.is_directory()) continue;
      const std::string bytes = read_bytes(e.path());
      out[fs::relative(e.path(), data).string()] =
          std::to_string(bytes.size()) + " bytes, " + engine::sha256::hex_of(bytes).substr(0, 16);
    }
  }
  return out;
}

// The size the target's pixels take as a PNG, or 0 when there is no such target or it cannot be
// encoded.
size_t png_size_of_target(stage& s, int target) {
  const auto* px = s.gfx().target_pixels(target);
  return px ? engine::gfx::png_encode(*px).value_or("").size() : 0;
}

TEST(Commit, AFullDiskKeepsTheEarlierPaintPictureAndPlacementTogether) {
  stage s("seal", "commit_full_disk");
  auto* c = s.canvas();
  paint_some(s, 0xFF0000);
  c->commit_part();
  on_disk(s);
  const auto before = saved_files(s.h.data);
  const std::string slot = c->part_slots()[0];
  // Without this, two empty listings would count as equal below.
  ASSERT_TRUE(before.count("images/seal/" + slot + ".png"));

  game::canvas_test_access::mode(*c) = 0;
  paint_some(s, 0x0000FF);
  s.h.frames(1);
  ASSERT_EQ(s.gfx().target_pixels(c->paint_layer())->w, c->part_width());
  // Room for the smaller of the part's two pictures but not the larger: one could be saved without the other.
  const size_t paint = png_size_of_target(s, c->paint_layer()), picture = png_size_of_target(s, c->picture_layer());
  // Equal sizes would leave no limit that admits one picture and refuses the other. For 1000 and
  // 3000 bytes the limit is 2000.
  ASSERT_NE(paint, picture);
  {
    cz_test::full_disk disk((std::min(paint, picture) + std::max(paint, picture)) / 2);
    ASSERT_TRUE(disk.ok());
    c->commit_part();
    // Waits inside the block, so that the writes meet the full disk before the limit ends with it.
    on_disk(s);
  }
  EXPECT_EQ(saved_files(s.h.data), before) << "all three as they were, and nothing half-written beside them";
  EXPECT_FALSE(s.h.log_lines("is not saved").empty());
}

TEST(Commit, AFullDiskAtTheFirstPartLeavesTheAnimalUnpainted) {
  stage s("seal", "commit_full_disk_first");
  auto* c = s.canvas();
  paint_some(s, 0xFF0000);
  {
    // No painted part fits: a PNG's signature, header and end chunk take 45 bytes, and the frame
    // of its data chunk another 12, which leaves 7 for the pixels.
    cz_test::full_disk disk(64);
    ASSERT_TRUE(disk.ok());
    c->commit_part();
    on_disk(s);
  }
  // The folder would tell the menu that the seal was painted.
  EXPECT_FALSE(fs::exists(s.h.data / "images" / "seal"));
  EXPECT_FALSE(fs::exists(s.h.data / PLACEMENT));
  // The part stays on the animal for this stage all the same.
  EXPECT_EQ(current_attachment(c, c->part_slots()[0]).rfind("custom_", 0), 0u);
}

TEST(Commit, APlacementFileThatCannotBeReadIsNeverWrittenOver) {
  // One way to make the file unreadable. needs_user marks a case that means nothing to a
  // superuser, who may read a file whatever its permissions.
  struct unreadable_case {
    const char* name;
    std::function<void(const fs::path& file)> spoil;
    bool needs_user;
  };
  // Both cases leave the entries themselves intact: one takes the permissions away, the other
  // appends a single comment line of 1.1 million characters.
  const std::vector<unreadable_case> cases = {
      {"no permission", [](const fs::path& f) { fs::permissions(f, fs::perms::none); }, true},
      {"larger than a placement file can be",
       [](const fs::path& f) { std::ofstream(f, std::ios::app) << std::string(1100000, ';') << "\n"; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stage s("seal", std::string("commit_unreadable_") + (c.needs_user ? "perm" : "long"));
    auto* canvas = s.canvas();
    // Ten animals' placements from earlier paintings.
    std::string earlier;
    for (const char* animal : {"bear", "cat", "dog", "lion", "owl", "pig", "fox", "cow", "hen", "elk"})
      earlier += std::string("[") + animal +
                 "]\npreview_body = 90\npreview_offset_x_body = 12\npreview_offset_y_body = 3\n";
    const fs::path file = s.h.data / PLACEMENT;
    write_bytes(file, earlier);
    c.spoil(file);
    const std::string spoiled = read_bytes(file);
    paint_some(s, 0xFF0000);
    {
      cz_test::unprivileged user;
      // Where privileges cannot be dropped, the permission case is skipped.
      if (c.needs_user && !user.ok()) continue;
      canvas->commit_part();
      on_disk(s);
    }
    // Permissions come back first, or the comparison could not read the file.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_bytes(file), spoiled);
    EXPECT_FALSE(fs::exists(s.h.data / "images" / "seal")) << "all or nothing: no pictures without their placement";
    EXPECT_FALSE(s.h.log_lines("cannot be read").empty());
  }
}

TEST(Commit, ADamagedPlacementFileIsKeptAsideAndItsReadableEntriesStay) {
  stage s("seal", "commit_damaged_placement");
  auto* c = s.canvas();
  // The zero bytes are added as a string object because a literal would end at the first one. They
  // fill a line between "[cat]" and its entry, so the reader must pass over that line and still be
  // in the cat's section.
  const std::string damaged = std::string("[bear]\npreview_body = 90\n\x01\x02garbage\xff\n[cat]\n") +
                              std::string(40, '\0') +
                              "\npreview_offset_x_tale = 7\n";
  write_bytes(s.h.data / PLACEMENT, damaged);
  paint_some(s, 0xFF0000);
  c->commit_part();
  on_disk(s);
  // The copy must match byte for byte, since the file under the usual name is written anew with
  // the readable entries and the seal's.
  EXPECT_EQ(read_bytes(s.h.data / (std::string(PLACEMENT) + ".damaged")), damaged);
  const engine::ini doc = engine::ini_load(s.h.store, PLACEMENT);
  EXPECT_DOUBLE_EQ(doc.read_real("bear", "preview_body", -1), 90);
  EXPECT_DOUBLE_EQ(doc.read_real("cat", "preview_offset_x_tale", -1), 7);
  EXPECT_TRUE(doc.has("seal", "preview_" + c->part_slots()[0]));
  EXPECT_TRUE(fs::exists(s.h.data / "images" / "seal" / (c->part_slots()[0] + ".png")));
}


// The files of a commit reach the disk after the frame that asked for them. Until then they are read back from
// memory, and whatever comes next (a scene change, the game's end) finds them whole on disk.
TEST(Commit, ACommitIsReadBackAtOnceAndIsWholeOnDiskAfterASceneChangeOrTheGamesEnd) {
  for (const bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "the game ends in the frame of the commit" : "the menu is asked for in the frame of the commit");
    // Held by pointer so that the quitting case can destroy the stage in the middle of the test.
    auto s = std::make_unique<stage>("seal", quit ? "commit_then_quit" : "commit_then_menu");
    auto* c = s->canvas();
    paint_some(*s, 0xFF0000);
    const std::string slot = c->part_slots()[0];
    // Paint and picture are copied out, because the stage that owns them may be gone when the
    // files are compared.
    const engine::gfx::pixmap paint = *s->gfx().target_pixels(c->paint_layer());
    c->commit_part();
    const engine::gfx::pixmap picture = s->gfx().image_get(c->attach_sprites().at(slot))->frames[0];
    // In the same frame: the paint as the step back or the finished animal reads it.
    const game::sprite_ref back = c->load_mask_sprite("seal", slot, 999);
    ASSERT_FALSE(back.none());
    EXPECT_EQ(s->gfx().image_get(back.image)->frames[0].px, paint.px);
    game::scr_sprite_delete(s->h.w, back);

    const fs::path data = s->h.data;
    if (quit) {
      // No wait on this path: ending the stage must itself finish the saves.
      s.reset();
    } else {
      game::room_goto_ext(s->h.w, "rm_menu", 0, true);
      ASSERT_TRUE(s->h.until([&] { return s->h.w.room() == "rm_menu"; }, 120));
      on_disk(*s);
    }
    EXPECT_EQ(read_png(data / "images" / "seal" / (slot + ".png")).px, paint.px);
    EXPECT_EQ(read_png(data / "images" / "seal" / ("preview_" + slot + ".png")).px, picture.px);
    const std::string placement = read_bytes(data / PLACEMENT);
    EXPECT_NE(placement.find("preview_offset_x_" + slot), std::string::npos);
    for (const auto& e : fs::recursive_directory_iterator(data))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << e.path();
  }
}

// Two commits of the same part in a row, both still under way: the later one is what is read and what lands.
TEST(Commit, TheLaterOfTwoCommitsInARowIsReadAndKept) {
  stage s("seal", "commit_twice_in_a_row");
  auto* c = s.canvas();
  const std::string slot = c->part_slots()[0];
  paint_some(s, 0xFF0000);
  c->commit_part();
  // Goes on without waiting for the disk, so the first commit's files may still be under way when
  // the second is asked for.
  game::canvas_test_access::mode(*c) = 0;
  paint_some(s, 0x00FF00);
  s.h.frames(1);
  const engine::gfx::pixmap second = *s.gfx().target_pixels(c->paint_layer());
  // Moves the part by 3 so that the two commits differ in their placement too; otherwise an entry
  // left from the first would pass the last check.
  game::canvas_test_access::part_x(*c) += 3;
  c->commit_part();
  const game::sprite_ref back = c->load_mask_sprite("seal", slot, 998);
  ASSERT_FALSE(back.none());
  EXPECT_EQ(s.gfx().image_get(back.image)->frames[0].px, second.px);
  game::scr_sprite_delete(s.h.w, back);
  on_disk(s);
  EXPECT_EQ(read_png(s.h.data / "images" / "seal" / (slot + ".png")).px, second.px);
  const engine::ini doc = engine::ini_load(s.h.store, PLACEMENT);
  EXPECT_DOUBLE_EQ(doc.read_real("seal", "preview_offset_x_" + slot, -1), c->part().part_x);
}

}  // namespace
}  // namespace stage_test
