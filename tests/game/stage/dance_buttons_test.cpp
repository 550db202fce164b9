// The dance buttons: where they wait and rest, their slide-in, the middle dance that starts by itself, switching
// dances with their sounds, and the return to the idle loop with the prompt timer.
#include "dance_stage_fixture.hpp"

namespace {

using dance_test::dance_stage;

// Nothing here runs a frame before the positions are read, so these are the places the controller
// gives the buttons on creation. The buttons are built even though the stage is not yet dancing.
TEST_F(dance_stage, ButtonsWaitHiddenAndInertOffTheRightEdge) {
  open_stage();
  ASSERT_EQ(buttons.size(), 3u);
  const auto& g = h.g();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& b = buttons[static_cast<size_t>(i)];
    EXPECT_EQ(b->num, i);
    // Entry 0 of the dance list is the idle loop, so button i plays entry i + 1: button 0 gets
    // "final_action_1".
    EXPECT_EQ(b->dance, dance[static_cast<size_t>(i) + 1]);
    EXPECT_DOUBLE_EQ(b->finish_x, 412 + 100 * i);
    // The start places run opposite to the resting places. In a view 1024 wide starting at 0,
    // button 0 goes from 1124 to 412 (712 units), button 1 from 1024 to 512 and button 2 from 924
    // to 612 (312 units).
    EXPECT_DOUBLE_EQ(b->x, g.view_x + g.game_width + 100 - 100 * i);
    EXPECT_DOUBLE_EQ(b->y, g.view_y + 50);
    EXPECT_DOUBLE_EQ(b->depth, -1000);
    EXPECT_FALSE(b->visible);
    EXPECT_FALSE(b->mt_enable);
    EXPECT_FALSE(b->image.empty()) << "btn_dance_" << i << ".png";
  }
  const double x0 = buttons[0]->x;
  h.frames(60);
  EXPECT_DOUBLE_EQ(buttons[0]->x, x0) << "no entrance before it is ordered";
  EXPECT_TRUE(game::any_dance_button_hidden(h.w)) << "hidden buttons: still colouring";
}

TEST_F(dance_stage, OrderedButtonsSlideToTheirRestAndTurnTouchable) {
  open_stage();
  game::activate_button_dance(h.w);
  // The order alone flips this check; no frame has run since.
  EXPECT_FALSE(game::any_dance_button_hidden(h.w));
  // Ten frames are too few for even the shortest slide: 312 units at 512 units a second take about
  // 37 frames.
  h.frames(10);
  for (const auto& b : buttons) {
    EXPECT_FALSE(b->mt_enable) << "still sliding";
    EXPECT_LT(b->x, h.g().view_x + h.g().game_width + 100 - 100 * b->num) << "on its way left";
  }
  // 1024 units take 2 s at speed 5: the furthest button (712 units) arrives within about 1.4 s.
  ASSERT_TRUE(h.until([&] { return all_resting(); }, 120));
  for (const auto& b : buttons) {
    // Compared exactly: the slide has to end on finish_x itself, with no overshoot or leftover
    // fraction.
    EXPECT_DOUBLE_EQ(b->x, b->finish_x);
    EXPECT_DOUBLE_EQ(b->y, h.g().view_y + 50);
  }
}

TEST_F(dance_stage, TheMiddleDanceStartsByItselfOnceWhenTheButtonsHaveArrived) {
  open_stage();
  game::activate_button_dance(h.w);
  // No frame runs between this wait and the checks below, so the dance and its sound must already
  // be on when the middle button turns touchable.
  ASSERT_TRUE(h.until([&] { return buttons[1]->mt_enable; }, 120));
  EXPECT_EQ(playing(), "final_action_2");
  EXPECT_TRUE(sound_playing("bear_final_action_2"));
  EXPECT_FALSE(buttons[1]->anim_flag);
  // It plays through, the animal goes back to its idle loop, and nothing starts it again.
  ASSERT_TRUE(h.until([&] { return playing() == "final_idle"; }, 600));
  // Two more seconds in the idle loop give a second automatic start the time to show up in the
  // count below. SetUp cleared the recorder, so that count covers this test alone.
  h.frames(120);
  EXPECT_EQ(playing(), "final_idle");
  EXPECT_EQ(sounds_started("bear_final_action_2"), 1);
}

TEST_F(dance_stage, ADanceTappedDuringAnotherSwitchesAtOnceAndStopsTheOtherSound) {
  open_stage();
  game::activate_button_dance(h.w);
  ASSERT_TRUE(h.until([&] { return playing() == "final_action_2"; }, 120));
  // Moves the first dance off frame 0; otherwise the image_index check after the switch would
  // prove nothing.
  h.frames(5);
  // on_click is called directly, past the press animation, and no frame follows: the switch of
  // animation and sound must be complete when the call returns.
  buttons[0]->on_click();
  EXPECT_EQ(playing(), "final_action_1");
  EXPECT_DOUBLE_EQ(animal_e->image_index, 0) << "from its first frame";
  EXPECT_FALSE(sound_playing("bear_final_action_2"));
  EXPECT_TRUE(sound_playing("bear_final_action_1"));
  buttons[2]->on_click();
  EXPECT_EQ(playing(), "final_action_3");
  EXPECT_FALSE(sound_playing("bear_final_action_1"));
  EXPECT_TRUE(sound_playing("bear_final_action_3"));
}

TEST_F(dance_stage, TheSameDanceTappedAgainStartsOverWithItsSound) {
  open_stage();
  game::activate_button_dance(h.w);
  ASSERT_TRUE(h.until([&] { return all_resting(); }, 120));
  buttons[0]->on_click();
  // The animation name is the same before and after the second tap, so only a frame index well
  // above 0 here, and back at 0 afterwards, shows the restart.
  h.frames(20);
  EXPECT_GT(animal_e->image_index, 10);
  buttons[0]->on_click();
  EXPECT_EQ(playing(), "final_action_1");
  EXPECT_DOUBLE_EQ(animal_e->image_index, 0);
  EXPECT_EQ(sounds_started("bear_final_action_1"), 2) << "stopped, then started from the beginning";
  EXPECT_TRUE(sound_playing("bear_final_action_1"));
}

TEST_F(dance_stage, ATapGoesThroughThePressAnimationBeforeTheDance) {
  open_stage();
  game::activate_button_dance(h.w);
  ASSERT_TRUE(h.until([&] { return all_resting(); }, 120));
  // Drops the middle dance's own start from the record, leaving only what the press causes.
  h.mixer.clear_recorded();
  buttons[2]->on_press();
  // The middle dance began as its button arrived and is still running, so it is what must go on
  // playing through the squash.
  EXPECT_EQ(playing(), "final_action_2") << "the dance waits for the end of the squash";
  ASSERT_TRUE(h.until([&] { return playing() == "final_action_3"; }, 20));
  EXPECT_EQ(sounds_started("bear_final_action_3"), 1);
}

TEST_F(dance_stage, ADanceEndReturnsToTheIdleLoopAndRestartsThePromptTimer) {
  open_stage();
  buttons_in();
  buttons[0]->on_click();
  // Cleared so that the value found at the end can only have been set by the end of the dance.
  animal_e->timer[game::PROMPT_TIMER] = 0;
  // The rig gives its duration in seconds; times the frame rate it becomes the frame limit for the
  // wait, with five frames to spare.
  const double length = animal_e->image.rig->duration() * h.w.fps();
  ASSERT_TRUE(h.until([&] { return playing() != "final_action_1"; }, static_cast<int>(length) + 5));
  EXPECT_EQ(playing(), "final_idle");
  // Armed at the end of the dance for 5 s; it has not yet counted down a frame.
  EXPECT_GE(animal_e->timer[game::PROMPT_TIMER], 5 * 60 - 1);
}

TEST_F(dance_stage, OnlyADanceEndGoesBackToIdle) {
  open_stage();
  struct row {
    std::string animation;
    bool back;
  };
  // "final_walk" is in the dance list too, as entry 4, yet it stays: only entries 1 to 3 count as
  // dances that end in the idle loop.
  for (const row& r : std::vector<row>{{"final_idle", false},
                                       {"progress_1", false},
                                       {"final_walk", false},
                                       {"final_action_1", true},
                                       {"final_action_2", true},
                                       {"final_action_3", true}}) {
    SCOPED_TRACE(r.animation);
    ASSERT_TRUE(game::set_rig_animation(*animal_e, r.animation));
    // 7 is a marker: it must survive when nothing happens, and becomes 300 (5 s of 60 frames) when
    // the animal goes back to idle.
    animal_e->timer[game::PROMPT_TIMER] = 7;
    EXPECT_EQ(game::dance_back_to_idle(*animal_e, dance), r.back);
    EXPECT_EQ(playing(), r.back ? "final_idle" : r.animation);
    EXPECT_EQ(animal_e->timer[game::PROMPT_TIMER], r.back ? 300 : 7);
  }
}

TEST_F(dance_stage, ProgressAnimationPlaysWithItsSoundAndAMissingOnePlaysNothing) {
  open_stage();
  game::play_progress_animation(*animal_e, "bear", "progress_2");
  EXPECT_EQ(playing(), "progress_2");
  EXPECT_TRUE(sound_playing("bear_progress_2"));
  // The sound of "progress_2" is already on record; without this the empty name could not be shown
  // to start none.
  h.mixer.clear_recorded();
  game::play_progress_animation(*animal_e, "bear", "");
  EXPECT_EQ(playing(), "progress_2") << "\"\" is no animation";
  EXPECT_TRUE(h.mixer.recorded().empty());
  // An unknown name is reported by the return value.
  EXPECT_FALSE(game::set_rig_animation(*animal_e, "no_such_dance"));
  h.frames(2);  // and the stage goes on
}

TEST_F(dance_stage, WithoutAFinishedAnimalADanceTapOnlySaysSo) {
  open_stage();
  // From here animal_e points at no animal, so playing(), which reads through it, must not be
  // called in the rest of this test.
  animal_e->instance_destroy();
  buttons[0]->on_click();
  EXPECT_TRUE(h.logged("no finished animal"));
  // The buttons were never ordered in, so no middle dance has put a sound on the record either.
  EXPECT_TRUE(h.mixer.recorded().empty());
}

}  // namespace
