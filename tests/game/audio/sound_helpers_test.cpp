// snd() under the settings, the sound queue, and obj_fsnd's voice with its single call-back.
#include "game/audio/sound_helpers.hpp"

#include <gtest/gtest.h>

#include "audio_harness.hpp"
#include "game/audio/obj_fsnd.hpp"
#include "game/shell/hooks.hpp"

namespace {

using cz_test::audio_game;
using engine::audio::NO_HANDLE;

// menu_snd and actions_snd count as music and need both settings on, while snd_logo needs sound
// alone: with sound on and music off, snd_logo still plays and the other two return NO_HANDLE.
TEST(Snd, SettingsDecideWhatPlays) {
  struct snd_case {
    bool sound, music;
    const char* asset;
    bool plays;
  };
  const std::vector<snd_case> cases = {
      {true, true, "snd_logo", true},     {true, true, "menu_snd", true},     {false, true, "menu_snd", false},
      {false, true, "snd_logo", false},   {true, false, "menu_snd", false},   {true, false, "actions_snd", false},
      {true, false, "snd_logo", true},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // The row index goes into the name because scratch() wipes and rebuilds the directory of that
    // name, and a fresh game also starts with an empty log for the check below.
    audio_game game(cz_test::test_name() + std::to_string(i));
    for (const char* name : {"snd_logo", "menu_snd", "actions_snd"})
      game.asset(std::string("misc/sound/") + name + ".ogg", 0.3);
    game.g().sound = c.sound;
    game.g().music = c.music;
    int h = game::snd(game.w, c.asset);
    EXPECT_EQ(h != NO_HANDLE, c.plays) << "case " << i << " " << c.asset;
    EXPECT_EQ(game.logged(std::string("sound: ") + c.asset), c.plays) << "case " << i;
  }
}

// The tones last 2 seconds and no frame is run, so a handle that is no longer playing was stopped
// and did not simply run out.
TEST(Snd, QueueHoldsWhatSndRecordedAndSsStopEmptiesIt) {
  audio_game game(cz_test::test_name());
  game.asset("misc/sound/snd_logo.ogg", 2.0);
  game.asset("misc/sound/menu_snd.ogg", 2.0);
  ASSERT_FALSE(game.g().sound_session.has_value());
  game::ss_stop(game.w);  // no queue yet: nothing happens
  EXPECT_FALSE(game.g().sound_session.has_value());

  int logo = game::snd(game.w, "snd_logo");
  int music = game::snd(game.w, "menu_snd", true, 1);
  // The last argument keeps this playback out of the queue, so ss_stop cannot reach it although it
  // has the same asset name as the first.
  int unrecorded = game::snd(game.w, "snd_logo", false, 10, false);
  ASSERT_TRUE(game.g().sound_session.has_value());
  EXPECT_EQ(std::vector<int>(game.g().sound_session->begin(), game.g().sound_session->end()), std::vector<int>{logo});
  // Being left out of the queue does not mean being left out of the mixer: three playbacks
  // started, and recorded() keeps their order, so index 1 is menu_snd.
  ASSERT_EQ(game.mixer.recorded().size(), 3u);
  EXPECT_TRUE(game.mixer.recorded()[1].loop);
  EXPECT_EQ(game.mixer.recorded()[1].priority, 1);

  game::ss_stop(game.w);
  // Stopping empties the queue but leaves the optional set, unlike the state before the first
  // snd().
  EXPECT_TRUE(game.g().sound_session->empty());
  EXPECT_FALSE(game.mixer.is_playing(logo));
  EXPECT_TRUE(game.mixer.is_playing(music)) << "music never enters the queue";
  EXPECT_TRUE(game.mixer.is_playing(unrecorded));
  game::ss_stop(game.w);  // an empty queue: nothing happens
  EXPECT_TRUE(game.g().sound_session->empty());
}

// Records every hook run on it, with the frame it came in.
class listener : public engine::entity, public game::hook_target {
 public:
  // The frame number is kept so that tests can tell a call-back at the voice's end from a delayed
  // or timed-out one.
  void run_hook(int n) override { calls.push_back({n, static_cast<long>(w().frame())}); }
  void on_draw() override {}
  std::vector<std::pair<int, long>> calls;
};

class FsndTest : public ::testing::Test {
 protected:
  void SetUp() override { game = std::make_unique<audio_game>(cz_test::test_name()); }
  // The fields must be set before run_hook(0), which looks up the file and starts the voice. That
  // hook may already call back and destroy the object, so a test has to check exists() before
  // using the returned handle.
  engine::handle<game::obj_fsnd> start(const std::string& name, int pd = 0, int cb_ev = 4) {
    cb = game->w.instance_create<listener>(0, 0);
    auto f = game->w.instance_create<game::obj_fsnd>(0, 0);
    f->name = name;
    f->cb_obj = engine::handle<engine::entity>(cb.get());
    f->cb_ev = cb_ev;
    f->pd = pd;
    f->run_hook(0);
    return f;
  }
  std::unique_ptr<audio_game> game;
  engine::handle<listener> cb;
};

// The game's constructor runs one frame and the tone lasts 0.25 s * 60 = 15, so the call-back is
// due near frame 16. Ten further frames of stall detection would put it near 26, outside the
// tolerance of 2.
TEST_F(FsndTest, CallsBackOnceWhenTheVoiceEnds) {
  game->g().current_mod = "de";
  game->asset("sound/de/intro_bear.ogg", 0.25);  // 15 frames
  auto f = start("intro_bear");
  EXPECT_EQ(f->f_name, "sound/de/intro_bear.ogg");
  game->frames(10);
  EXPECT_TRUE(f.exists());
  EXPECT_TRUE(cb->calls.empty());
  game->frames(30);
  EXPECT_FALSE(f.exists());
  ASSERT_EQ(cb->calls.size(), 1u);
  EXPECT_EQ(cb->calls[0].first, 4);
  EXPECT_NEAR(cb->calls[0].second, 16, 2) << "at the end, not after a stall";
  EXPECT_EQ(game->started(), std::vector<std::string>{"intro_bear"});
}

TEST_F(FsndTest, DelayedCallBackRunsPdFramesAfterTheEnd) {
  game->g().current_mod = "de";
  game->asset("sound/de/intro_bear.ogg", 0.25);
  // The name carries its extension here, and the same file must be found as for the bare name.
  auto f = start("intro_bear.ogg", 20);
  // Frame 18 lies between the voice's end (15 frames) and the end of the delay (35), so the object
  // must outlive its playback while it waits.
  game->frames(18);
  EXPECT_TRUE(f.exists());
  EXPECT_FALSE(game->mixer.is_playing(f->sound));
  EXPECT_TRUE(cb->calls.empty());
  game->frames(30);
  EXPECT_FALSE(f.exists());
  ASSERT_EQ(cb->calls.size(), 1u);
  EXPECT_NEAR(cb->calls[0].second, 16 + 20, 3);
}

// With no French file, the English one must win over the German one. Sound off sets the gain to 0
// but still starts the playback, so whatever waits for the call-back still gets it.
TEST_F(FsndTest, FallsBackToEnglishAndMutesWithSoundOff) {
  game->g().current_mod = "fr";
  game->g().sound = false;
  game->asset("sound/en/finale.ogg", 0.2);
  game->asset("sound/de/finale.ogg", 0.2);
  auto f = start("finale");
  EXPECT_EQ(f->f_name, "sound/en/finale.ogg");
  ASSERT_EQ(game->mixer.recorded().size(), 1u);
  EXPECT_EQ(game->mixer.recorded()[0].gain, 0.0) << "muted, but it runs its course";
  game->frames(30);
  EXPECT_EQ(cb->calls.size(), 1u);
}

// Neither French nor English has the file, so run_hook(0) itself calls back and destroys the
// object. The 20 frames afterwards show that no second call follows.
TEST_F(FsndTest, MissingEverywhereCallsBackAtOnce) {
  game->g().current_mod = "fr";
  game->asset("sound/de/only_german.ogg", 0.2);
  auto f = start("only_german");
  EXPECT_FALSE(f.exists());
  ASSERT_EQ(cb->calls.size(), 1u);
  game->frames(20);
  EXPECT_EQ(cb->calls.size(), 1u);
  EXPECT_TRUE(game->started().empty());
}

TEST_F(FsndTest, StalledVoiceTimesOutAfterTenFramesWithoutProgress) {
  game->g().current_mod = "en";
  game->asset("sound/en/long_line.ogg", 3.0);
  // The voice would last 180 frames, so an end after about 16 can only come from the stall check.
  auto f = start("long_line");
  game->frames(5);
  game->mixer.pause_all();  // the position stops moving
  game->frames(9);
  EXPECT_TRUE(f.exists());
  game->frames(2);
  EXPECT_FALSE(f.exists());
  ASSERT_EQ(cb->calls.size(), 1u);
  // Resumed before counting, so that a playback merely left paused would be running again and show
  // up.
  game->mixer.resume_all();
  EXPECT_EQ(game->mixer.playing_count(), 0) << "the stalled playback is stopped";
  game->frames(30);
  EXPECT_EQ(cb->calls.size(), 1u);
}

TEST_F(FsndTest, SceneEndTakesTheCallBackAlong) {
  game->g().current_mod = "en";
  game->asset("sound/en/long_line.ogg", 3.0);
  auto f = start("long_line");
  // The listener has to survive the scene change, or an empty call list would prove nothing about
  // the voice.
  cb->persistent = true;
  game->frames(3);
  game->w.room_goto("rm_quennet");
  game->frames(30);
  EXPECT_FALSE(f.exists());
  EXPECT_TRUE(cb->calls.empty());
  EXPECT_EQ(game->mixer.playing_count(), 0);
}

TEST_F(FsndTest, PathLikeNamesCallBackWithoutPlaying) {
  game->g().current_mod = "en";
  game->asset("misc/sound/snd_click.ogg", 0.2);
  // Joined to sound/en/ this name would lead to the existing click file, so it is the form of the
  // name that is refused, not a lookup that fails.
  auto f = start("../../misc/sound/snd_click");
  EXPECT_FALSE(f.exists());
  EXPECT_EQ(cb->calls.size(), 1u);
  EXPECT_TRUE(game->started().empty());
}

}  // namespace
