// The pictures the game writes into writable storage (a committed part's paint and preview, the menu's still
// pictures) follow no link planted in the data folder: nothing outside it is written, and every picture lands
// as a whole file of its own.
#include <fstream>

#include "engine/gfx/png_io.hpp"
#include "game/shell/scene_flow.hpp"
#include "stage_fixture.hpp"

namespace stage_test {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool whole_png(const fs::path& p) {
  engine::gfx::pixmap img;
  return !fs::is_symlink(p) && fs::is_regular_file(p) && engine::gfx::png_load(p.string(), img) && img.w > 0;
}

TEST(SavedPictures, NoLinkInTheDataFolderIsFollowed) {
  const fs::path data = test_support::scratch_dir("saved_links");
  const fs::path outside = test_support::scratch_dir("saved_links_outside") / "precious.txt";
  std::ofstream(outside) << "keep me";
  // The names a writer with a fixed temporary would open: the bear's part pictures and its menu still.
  const std::string slot = "head";
  const fs::path still = data / "coloring_animal/animals/bear/bearpreview_img.png";
  const fs::path paint = data / "images/bear" / (slot + ".png");
  const fs::path preview = data / "images/bear" / ("preview_" + slot + ".png");
  for (const fs::path& p : {still, paint, preview}) {
    fs::create_directories(p.parent_path());
    fs::create_symlink(outside, p.string() + ".tmp");
  }
  {
    stage s("bear", "saved_links", data);
    auto* c = s.canvas();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->part_slots()[0], slot) << "the bear's first part is its head";
    double u, v;
    ASSERT_TRUE(s.opaque_point(u, v));
    // The bucket paints the whole part, so the next button opens and commits it.
    s.use_tool("bucket", 0xFF0000, s.canvas()->round_brush());
    s.down_canvas(u, v);
    s.h.frames(1);
    s.up();
    s.h.frames(1);
    ASSERT_TRUE(s.tap_next());
    ASSERT_TRUE(s.h.until([&] { return fs::exists(preview) && !fs::is_symlink(preview); }, 100));
    // Back in the menu, the bear's still picture is made again and saved.
    game::room_goto_ext(s.h.w, "rm_menu", 0, true);
    ASSERT_TRUE(s.h.until([&] { return fs::exists(still) && !fs::is_symlink(still); }, 300));
  }
  EXPECT_EQ(read_text(outside), "keep me") << "a save wrote outside the data folder through a link";
  EXPECT_TRUE(whole_png(still));
  EXPECT_TRUE(whole_png(paint));
  EXPECT_TRUE(whole_png(preview));
}

}  // namespace
}  // namespace stage_test
