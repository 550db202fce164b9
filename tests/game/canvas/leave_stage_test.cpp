// Leaving the colouring stage by its back button or the Back key keeps the child's work: the part painted
// during this visit is committed as the next button would commit it, and a part only looked at keeps what was
// saved before.
#include "engine/gfx/png_io.hpp"
#include "engine/storage/ini.hpp"
#include "game/shell/buttons.hpp"
#include "stage_fixture.hpp"

namespace stage_test {
namespace {

namespace fs = std::filesystem;

void paint_a_stroke(stage& s, int colour) {
  double u, v;
  ASSERT_TRUE(s.opaque_point(u, v));
  s.use_tool("felt_tip", colour);
  s.down_canvas(u, v);
  s.h.frames(1);
  s.move_canvas(u + 15, v + 5);
  s.h.frames(1);
  s.up();
}

bool back_in_menu(stage& s) {
  return s.h.until([&] { return s.h.w.room() == "rm_menu" && !s.h.w.first<obj_vemba_animal>(); }, 200);
}

// Pixels of a saved picture that carry the colour (more red than anything else, opaque enough to see).
int red_pixels(const fs::path& file) {
  engine::gfx::pixmap p;
  if (!engine::gfx::png_load(file.string(), p)) return -1;
  int n = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const auto c = p.at(x, y);
      n += c.a > 128 && c.r > 200 && c.g < 80 && c.b < 80;
    }
  return n;
}

struct way_out {
  const char* name;
  bool back_key;  // else a tap of the stage's back button
};
// Test names and failure lines name the case.
inline std::ostream& operator<<(std::ostream& o, const way_out& c) { return o << c.name; }


class LeaveStage : public ::testing::TestWithParam<way_out> {};

TEST_P(LeaveStage, APartPaintedThisVisitIsCommittedOnTheWayOut) {
  const way_out way = GetParam();
  const fs::path data = test_support::scratch_dir(std::string("leave_painted_") + way.name);
  std::string slot;
  {
    stage s("bear", std::string("leave_painted_") + way.name, data);
    auto* c = s.canvas();
    ASSERT_NE(c, nullptr);
    slot = c->part_slots()[0];
    paint_a_stroke(s, 0xFF0000);
    ASSERT_FALSE(fs::exists(data / "images/bear" / (slot + ".png"))) << "nothing is saved before leaving";
    if (way.back_key) {
      s.h.key("Backspace");
    } else {
      auto back = s.h.w.first<game::obj_btnBack>();
      ASSERT_TRUE(back);
      back->on_press();
    }
    ASSERT_TRUE(back_in_menu(s));
  }
  // Saved and placed as a commit saves and places it.
  EXPECT_GT(red_pixels(data / "images/bear" / (slot + ".png")), 20);
  EXPECT_GT(red_pixels(data / "images/bear" / ("preview_" + slot + ".png")), 20);
  engine::storage store(CZ_ASSETS_DIR, data);
  const engine::ini placement = engine::ini_load(store, "coloring_animal/attachment_rotation.ini");
  EXPECT_NE(placement.read_real("bear", "preview_offset_x_" + slot, 1e9), 1e9) << "the part was not placed";

}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveStage, ::testing::Values(way_out{"back_key", true}, way_out{"back_button", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeaveStageUntouched, APartOnlyLookedAtKeepsWhatWasSavedBefore) {
  const fs::path data = test_support::scratch_dir("leave_untouched");
  std::string slot0, slot1;
  {
    stage s("bear", "leave_untouched_1", data);
    slot0 = s.canvas()->part_slots()[0];
    // The bucket paints the whole part, so the next button opens.
    double u, v;
    ASSERT_TRUE(s.opaque_point(u, v));
    s.use_tool("bucket", 0xFF0000, s.canvas()->round_brush());
    s.down_canvas(u, v);
    s.h.frames(1);
    s.up();
    s.h.frames(1);
    ASSERT_TRUE(s.tap_next());
    ASSERT_TRUE(s.h.until([&] { return s.canvas()->part_index() == 1; }, 600));
    ASSERT_TRUE(s.wait_painting());
    slot1 = s.canvas()->part_slots()[0];
    ASSERT_NE(slot1, slot0);
    // The second part is shown but never painted: leaving writes nothing for it.
    s.h.key("Backspace");
    ASSERT_TRUE(back_in_menu(s));
  }
  EXPECT_TRUE(fs::exists(data / "images/bear" / (slot0 + ".png")));
  EXPECT_FALSE(fs::exists(data / "images/bear" / (slot1 + ".png"))) << "an untouched part was saved";
  EXPECT_FALSE(fs::exists(data / "images/bear" / ("preview_" + slot1 + ".png")));

  // Visit again and leave without painting: part 0's files are not written again.
  const fs::path preview0 = data / "images/bear" / ("preview_" + slot0 + ".png");
  fs::remove(preview0);
  const auto paint_time = fs::last_write_time(data / "images/bear" / (slot0 + ".png"));
  {
    stage s("bear", "leave_untouched_2", data);
    ASSERT_EQ(s.canvas()->part_slots()[0], slot0);
    s.h.frames(5);
    s.h.key("Backspace");
    ASSERT_TRUE(back_in_menu(s));
  }
  EXPECT_FALSE(fs::exists(preview0)) << "a part only looked at was committed";
  EXPECT_EQ(fs::last_write_time(data / "images/bear" / (slot0 + ".png")), paint_time);
}

}  // namespace
}  // namespace stage_test
