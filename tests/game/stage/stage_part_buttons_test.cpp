// The part buttons: the auto-advance after a lift (waiting for the part's voice-over, never on a part reached
// with prev), a touch cancelling it, two fast taps making one change, and prev on the first part.
#include "../canvas/stage_fixture.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/stage/voiceover_tables.hpp"

namespace stage_test {
namespace {

void paint_all_dots(stage& s) {
  for (auto& d : s.canvas()->lst_trackdots[static_cast<size_t>(s.canvas()->cur_part)]) d.painted = true;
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
  EXPECT_EQ(s.ctr()->cur_part, 0);
  EXPECT_EQ(next->timer[0], 29);
  s.h.g().sound_manager->_stop_voice();
  ASSERT_TRUE(s.h.until([&] { return s.ctr()->cur_part == 1; }, 100));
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
  EXPECT_EQ(s.ctr()->cur_part, 0);
}

TEST(PartButtons, NoAutoAdvanceOnPartReachedWithPrev) {
  stage s("lion", "stage_auto_prev");  // lion part 0 has no progress animation
  auto* c = s.canvas();
  paint_all_dots(s);
  ASSERT_TRUE(s.tap_next());
  ASSERT_TRUE(s.h.until([&] { return c->cur_part == 1 && c->mode == 0; }, 200));
  ASSERT_TRUE(s.h.until([&] { return !s.prev()->locked; }, 50));
  s.prev()->on_press();
  ASSERT_TRUE(s.h.until([&] { return c->cur_part == 0 && c->mode == 0; }, 200));
  EXPECT_EQ(s.ctr()->max_part, 1);
  s.h.frames(1);
  ASSERT_FALSE(s.next()->locked) << "part 0's dots are still painted";
  s.h.g().sound_manager->_stop_voice();
  s.next()->on_release_anywhere();
  s.h.frames(300);
  EXPECT_EQ(c->cur_part, 0);
  EXPECT_EQ(s.ctr()->cur_part, 0);
}

TEST(PartButtons, TwoFastTapsMakeOneChangeAndPrevShutOnFirstPart) {
  stage s("lion", "stage_double_tap");
  EXPECT_TRUE(s.prev()->locked);
  paint_all_dots(s);
  ASSERT_TRUE(s.tap_next());
  s.next()->locked = false;  // even if the canvas opened it again, the transition keeps it shut
  s.next()->on_press();
  ASSERT_TRUE(s.h.until([&] { return s.ctr()->cur_part == 1; }, 30));
  ASSERT_TRUE(s.h.until([&] { return s.canvas()->mode == 0; }, 200));
  s.h.frames(20);
  EXPECT_EQ(s.ctr()->cur_part, 1);
  EXPECT_EQ(s.ctr()->max_part, 1);
}

}  // namespace
}  // namespace stage_test
