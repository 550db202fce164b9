// The part buttons: the auto-advance after a lift (waiting for the part's voice-over, never on a part reached
// with prev), a touch cancelling it, two fast taps making one change, and prev on the first part.
#include "../canvas/stage_fixture.hpp"
#include "support/canvas_access.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/stage/voiceover_tables.hpp"

namespace stage_test {
namespace {

void paint_all_dots(stage& s) {
  for (auto& d : game::canvas_test_access::current_dots(*s.canvas())) d.painted = true;
  s.h.frames(1);
}

TEST(PartButtons, AutoAdvanceTwoSecondsAfterLiftWaitingForVoice) {
  stage s("seal", "stage_auto_advance");
  auto* next = s.next();
  paint_all_dots(s);
  ASSERT_FALSE(next->locked);
  // The part's voice-over is playing when the two seconds are up: the test repeats every 30 frames.
  const std::string voice = game::get_part_voiceover("seal", 0);
  next->on_release_anywhere();
  EXPECT_EQ(next->timer[0], 120);
  s.h.frames(118);
  s.h.g().sound_manager->play_file_snd(voice, true, false, true);
  ASSERT_TRUE(s.h.g().sound_manager->_is_playing(voice));
  s.h.frames(3);
  ASSERT_TRUE(s.h.g().sound_manager->_is_playing(voice));
  EXPECT_EQ(s.ctr()->part_index(), 0);
  EXPECT_EQ(next->timer[0], 29);
  s.h.g().sound_manager->_stop_voice();
  ASSERT_TRUE(s.h.until([&] { return s.ctr()->part_index() == 1; }, 100));
  EXPECT_EQ(s.ctr()->max_part, 1);
}

TEST(PartButtons, TouchCancelsAutoAdvance) {
  stage s("seal", "stage_auto_cancel");
  auto* next = s.next();
  paint_all_dots(s);
  s.h.g().sound_manager->_stop_voice();
  next->on_release_anywhere();
  s.h.frames(60);
  next->on_press_anywhere();
  s.h.frames(200);
  EXPECT_EQ(s.ctr()->part_index(), 0);
}

TEST(PartButtons, NoAutoAdvanceOnPartReachedWithPrev) {
  stage s("lion", "stage_auto_prev");  // lion part 0 has no progress animation
  auto* c = s.canvas();
  paint_all_dots(s);
  ASSERT_TRUE(s.tap_next());
  ASSERT_TRUE(s.h.until([&] { return c->part_index() == 1 && c->painting(); }, 200));
  ASSERT_TRUE(s.h.until([&] { return !s.prev()->locked; }, 50));
  s.prev()->on_press();
  ASSERT_TRUE(s.h.until([&] { return c->part_index() == 0 && c->painting(); }, 200));
  EXPECT_EQ(s.ctr()->max_part, 1);
  s.h.frames(1);
  ASSERT_FALSE(s.next()->locked) << "part 0's dots are still painted";
  s.h.g().sound_manager->_stop_voice();
  s.next()->on_release_anywhere();
  s.h.frames(300);
  EXPECT_EQ(c->part_index(), 0);
  EXPECT_EQ(s.ctr()->part_index(), 0);
}

TEST(PartButtons, TwoFastTapsMakeOneChangeAndPrevShutOnFirstPart) {
  stage s("lion", "stage_double_tap");
  EXPECT_TRUE(s.prev()->locked);
  paint_all_dots(s);
  ASSERT_TRUE(s.tap_next());
  s.next()->locked = false;  // even if the canvas opened it again, the transition keeps it shut
  s.next()->on_press();
  ASSERT_TRUE(s.h.until([&] { return s.ctr()->part_index() == 1; }, 30));
  ASSERT_TRUE(s.h.until([&] { return s.canvas()->painting(); }, 200));
  s.h.frames(20);
  EXPECT_EQ(s.ctr()->part_index(), 1);
  EXPECT_EQ(s.ctr()->max_part, 1);
}

// Where a button's image has strong colour and is opaque: a texel (i, j) of its frame, or false.
bool coloured_texel(const engine::gfx::image& img, int& i, int& j) {
  for (j = img.h() / 4; j < img.h() * 3 / 4; ++j)
    for (i = img.w() / 4; i < img.w() * 3 / 4; ++i) {
      const auto c = img.frames[0].at(i, j);
      if (c.a == 255 && std::abs(c.r - c.g) + std::abs(c.g - c.b) + std::abs(c.r - c.b) > 80) return true;
    }
  return false;
}

// The main target's pixel under texel (i, j) of e's image, as the last frame drew it.
engine::gfx::rgba8 shown_at(stage& s, const engine::entity& e, int i, int j) {
  const auto* img = s.gfx().image_get(e.image.sprite);
  const double wx = e.x + (i + 0.5 - img->xorig) * e.image_xscale, wy = e.y + (j + 0.5 - img->yorig) * e.image_yscale;
  const auto t = s.gfx().current_transform();
  return s.gfx().target_get_pixel(s.gfx().main_target(), static_cast<int>(t.px(wx, wy)), static_cast<int>(t.py(wx, wy)));
}

bool grey(engine::gfx::rgba8 c) { return std::abs(c.r - c.g) <= 2 && std::abs(c.g - c.b) <= 2; }

// Shut buttons are grey; the frame after next opens it shows its colours, and shut again it is grey again.
TEST(PartButtons, ShutButtonsAreGreyAndTheFrameAfterAChangeShowsIt) {
  stage s("seal", "stage_grey_buttons");
  auto* next = s.next();
  auto* prev = s.prev();
  s.h.frames(1);
  ASSERT_TRUE(next->locked);
  ASSERT_TRUE(prev->locked);
  int i = 0, j = 0, pi = 0, pj = 0;
  ASSERT_TRUE(coloured_texel(*s.gfx().image_get(next->image.sprite), i, j)) << "the button art has no colour to grey";
  ASSERT_TRUE(coloured_texel(*s.gfx().image_get(prev->image.sprite), pi, pj));
  EXPECT_TRUE(grey(shown_at(s, *next, i, j)));
  EXPECT_TRUE(grey(shown_at(s, *prev, pi, pj)));

  paint_all_dots(s);
  ASSERT_FALSE(next->locked);
  const auto open = shown_at(s, *next, i, j);
  EXPECT_FALSE(grey(open));
  const auto art = s.gfx().image_get(next->image.sprite)->frames[0].at(i, j);
  EXPECT_NEAR(open.r, art.r, 24);
  EXPECT_NEAR(open.g, art.g, 24);
  EXPECT_NEAR(open.b, art.b, 24);

  next->blocked_transition = true;
  s.h.frames(1);
  EXPECT_TRUE(grey(shown_at(s, *next, i, j)));
}

}  // namespace
}  // namespace stage_test
