// Desktop layout editing: Tab switches it on, a held piece follows the pointer and snaps, buttons do not act,
// Home writes the entry of the piece's number into a copy of the layout source.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/dialogs/dialog_editing.hpp"
#include "game/dialogs/obj_dlg.hpp"
#include "game/dialogs/open_dialog.hpp"
#include "game/services/bare_game.hpp"
#include "game/services/services_host.hpp"

namespace {

using test_support::bare_game;
namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A project folder holding a copy of the real layout source, so nothing of the checkout is touched.
fs::path project_copy(const bare_game& b) {
  const fs::path project = b.data / "project";
  fs::create_directories(project / "src/game/dialogs");
  // copy_file makes no folders, so the parent path has to exist first; overwriting lets a copy
  // left by an earlier run be replaced instead of raising an error.
  fs::copy_file(fs::path(CZ_SOURCE_DIR) / game::LAYOUT_SOURCE, project / game::LAYOUT_SOURCE,
                fs::copy_options::overwrite_existing);
  return project;
}

// A desktop game with the "rate_us" dialog open and layout editing on. The dialog gets its pieces
// a frame after it is opened, so two frames pass before Tab is pressed.
struct editing : ::testing::Test {
  void SetUp() override {
    b.frame();
    b.w.instance_create<game::services_host>(1, 1);  // the text images
    game::open_dialog(b.w, "rate_us");
    b.frames(2);
    b.key("Tab");
  }
  game::obj_dlg_btn* button(int ind) {
    for (auto btn : b.w.all<game::obj_dlg_btn>())
      if (btn->ind == ind) return btn.get();
    return nullptr;
  }
  // Three frames of one touch: press at (x0, y0), move to (x1, y1), release there. With lift false
  // the touch stays down after the move, so a test can look at what shows only while a piece is
  // held.
  void drag(double x0, double y0, double x1, double y1, bool lift = true) {
    auto& t = b.w.input().touches[0];
    t.pressed = t.down = true;
    t.x = x0;
    t.y = y0;
    b.frame();
    t.down = true;
    t.x = x1;
    t.y = y1;
    b.frame();
    if (!lift) return;
    t.released = true;
    t.down = false;
    b.frame();
  }
  bare_game b{{.system = "desktop", .name = "editing"}};
};

TEST_F(editing, TabSwitchesEveryPieceAndAHeldButtonFollowsWithoutActing) {
  for (auto btn : b.w.all<game::obj_dlg_btn>()) EXPECT_TRUE(btn->dev_mode);
  for (auto t : b.w.all<game::obj_dlg_text>()) EXPECT_TRUE(t->dev_mode);
  auto* rate = button(0);
  ASSERT_TRUE(rate);
  // The press is on the button's own position, so it ends exactly where the pointer does, 30 right
  // and 40 up; at 40 from the other button's y nothing snaps.
  drag(373, 375.5, 403, 335.5);
  b.frames(12);  // longer than a press animation
  EXPECT_EQ(rate->x, 403);
  EXPECT_EQ(rate->y, 335.5);
  EXPECT_TRUE(game::dialog_exists(b.w)) << "an edited button does not act";
  EXPECT_TRUE(b.opener->opened.empty());
  b.key("Tab");
  EXPECT_FALSE(rate->dev_mode);
}

TEST_F(editing, ButtonsSnapToEachOtherAndTextsToTheCentre) {
  auto* rate = button(0);
  // Within 10 of the other button's y (375.5): snapped, with its guide while held.
  drag(373, 375.5, 380, 383, false);
  EXPECT_EQ(rate->y, 375.5);
  ASSERT_TRUE(rate->guide_y);
  EXPECT_EQ(*rate->guide_y, 375.5);
  EXPECT_FALSE(rate->guide_x);
  drag(380, 375.5, 380, 375.5);
  EXPECT_FALSE(rate->guide_y) << "the guide goes with the release";
  // 12 away: free.
  drag(380, 375.5, 380, 363.5);
  EXPECT_EQ(rate->y, 363.5);

  auto text = b.w.first<game::obj_dlg_text>();
  ASSERT_TRUE(text->dev_mode);
  // The text starts at (512, 246.5). Moved by 14, its x is pulled back to the centre 512 while y
  // takes the full 20; the next drag, by 16, leaves it free at 528.
  drag(text->x, text->y, text->x + 14, text->y + 20);
  EXPECT_EQ(text->x, 512);
  EXPECT_EQ(text->y, 266.5);
  drag(text->x, text->y, text->x + 16, text->y);
  EXPECT_EQ(text->x, 528);
}

TEST_F(editing, HomeWritesTheEntryOfTheNumberIntoTheLayoutSource) {
  const fs::path project = project_copy(b);
  // Home writes below this folder, so it must name the copy before the key is pressed.
  b.g().project_directory = project.string();
  const std::string before = read(project / game::LAYOUT_SOURCE);
  // The new y is 14.5 from the other button's 375.5, outside the snapping reach, so the entry gets
  // exactly 640, 390.
  drag(656, 375.5, 640, 390);
  b.key("Home");
  const std::string after = read(project / game::LAYOUT_SOURCE);
  EXPECT_NE(after.find("    {640, 390},  // btn 1\n"), std::string::npos);
  EXPECT_EQ(after.find("{656, 375.5},  // btn 1"), std::string::npos);
  // Only the pieces' own entries changed: every other line is as it was.
  std::istringstream a(before), c(after);
  // Lines are compared in pairs, so an added or dropped line would shift the ones after it and
  // push the count up.
  std::string la, lc;
  int changed = 0;
  while (std::getline(a, la) && std::getline(c, lc))
    if (la != lc) ++changed;
  EXPECT_EQ(changed, 1) << "the buttons 0 and 1, the text 0 and the picture 0 stand where their entries say, "
                           "except the moved one";
  EXPECT_TRUE(b.logged("dialog layout: wrote {640, 390},  // btn 1"));
}

TEST(LayoutEntry, AMissingEntryOrFolderWritesNothing) {
  bare_game b({.system = "desktop", .name = "editing_missing"});
  const fs::path project = project_copy(b);
  const std::string before = read(project / game::LAYOUT_SOURCE);
  // A number with no entry, a table name that does not exist, an empty folder and a folder without
  // the source: each call must return false and the copy must keep its text.
  EXPECT_FALSE(game::write_layout_entry(project.string(), "btn", 17, 1, 2));
  EXPECT_FALSE(game::write_layout_entry(project.string(), "nothing", 0, 1, 2));
  EXPECT_FALSE(game::write_layout_entry("", "btn", 0, 1, 2));
  EXPECT_FALSE(game::write_layout_entry((b.data / "elsewhere").string(), "btn", 0, 1, 2));
  EXPECT_EQ(read(project / game::LAYOUT_SOURCE), before);
}

TEST(LayoutEntry, OnlyTheDesktopKindEdits) {
  bare_game b({.system = "android", .name = "editing_android"});
  b.frame();
  game::open_dialog(b.w, "exit");
  b.frames(2);
  b.key("Tab");
  for (auto btn : b.w.all<game::obj_dlg_btn>()) EXPECT_FALSE(btn->dev_mode);
}

}  // namespace
