// The sound manager as the game uses it: channels, folders, settings, stops, persistence, scene ends.
#include "game/audio/sound_manager.hpp"

#include <gtest/gtest.h>

#include "audio_harness.hpp"

namespace {

using cz_test::with_manager;
using engine::audio::NO_HANDLE;

// The arguments after the name are voice channel, loop, restart, music and ignore settings. A
// plain play of a name still sounding on its channel returns NO_HANDLE and records nothing.
TEST(SoundManager, SecondClickWhileTheFirstPlaysIsNotStarted) {
  with_manager game(cz_test::test_name());
  game.asset("misc/sound/snd_click.ogg", 0.2);  // 12 frames
  EXPECT_NE(game.sm().play_file_snd("snd_click"), NO_HANDLE);
  game.frames(3);
  EXPECT_EQ(game.sm().play_file_snd("snd_click"), NO_HANDLE);
  EXPECT_EQ(game.started(), std::vector<std::string>{"snd_click"});
  // restart true overlaps; once the click is over a plain play starts again.
  EXPECT_NE(game.sm().play_file_snd("snd_click", false, false, true), NO_HANDLE);
  // The overlapping click began at frame 3 and lasts 12 frames, so 20 more are enough for both to
  // end.
  game.frames(20);
  EXPECT_NE(game.sm().play_file_snd("snd_click"), NO_HANDLE);
  EXPECT_EQ(game.started().size(), 3u);
  EXPECT_TRUE(game.logged("sound: snd_click"));
}

// The music flag selects which setting counts: without it sound decides, with it music does, and
// ignore overrides both. An already open stream must not bypass that test.
TEST(SoundManager, SettingsAreTestedBeforeTheCache) {
  struct settings_case {
    bool sound, music, music_flag, ignore;
    bool plays;
  };
  const std::vector<settings_case> cases = {
      {true, true, false, false, true},   {false, true, false, false, false}, {true, false, false, false, true},
      {true, false, true, false, false},  {false, true, true, false, true},   {false, false, false, true, true},
      {false, false, true, true, true},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    with_manager game(cz_test::test_name() + std::to_string(i));
    game.asset("coloring_animal/sound/bear_head.ogg", 0.5);
    // Opened and played once with everything on, so the stream is in the table.
    ASSERT_NE(game.sm().play_file_snd("bear_head", true), NO_HANDLE);
    game.sm()._stop({"bear_head"});
    // _stop forgot the stream, so this play opens it again, ignoring the settings.
    ASSERT_NE(game.sm().play_file_snd("bear_head", true, false, false, c.music_flag, true), NO_HANDLE);
    // The tone lasts 30 frames, so after 40 it is over while its entry stays in the table. The
    // play under test can then be refused only by the settings, not because the name is still
    // sounding.
    game.frames(40);
    ASSERT_EQ(game.sm().streams_voices.count("bear_head"), 1u) << "open, not playing";
    game.g().sound = c.sound;
    game.g().music = c.music;
    int h = game.sm().play_file_snd("bear_head", true, false, false, c.music_flag, c.ignore);
    EXPECT_EQ(h != NO_HANDLE, c.plays) << "case " << i;
  }
}

TEST(SoundManager, SoundOffSilencesVoicesEffectsAndClicksButNotWhatPlays) {
  with_manager game(cz_test::test_name());
  game.asset("misc/sound/snd_click.ogg", 0.2);
  game.asset("coloring_animal/sound/bear_dance1.ogg", 1.0);
  game.sm().play_file_snd("bear_dance1");
  game.g().sound = false;
  EXPECT_TRUE(game.sm()._is_playing("bear_dance1")) << "a setting change stops nothing";
  EXPECT_EQ(game.sm().play_file_snd("snd_click"), NO_HANDLE);
  // Restart is true so that the refusal comes from the sound setting and not from bear_dance1
  // still playing.
  EXPECT_EQ(game.sm().play_file_snd("bear_dance1", false, false, true), NO_HANDLE);
  EXPECT_EQ(game.started().size(), 1u);
}

// The language is French, so sound/fr/ is searched along with the common folders, while a file
// that exists only under sound/de/ counts as not found.
TEST(SoundManager, FoldersAreSearchedInOrderWithoutAnotherLanguage) {
  with_manager game(cz_test::test_name());
  game.g().current_mod = "fr";
  game.asset("misc/sound/both.ogg", 0.1);
  game.asset("sound/both.ogg", 0.4);
  game.asset("sound/de/intro_bear.ogg", 0.3);
  game.asset("sound/fr/intro_fox.ogg", 0.3);
  game.asset("menu/snd_menu_bg.ogg", 0.3);

  // The two files differ in length, 0.1 against 0.4 seconds, so the stream's length tells which
  // folder won.
  int both = game.sm().load_file_snd("both", false, false, false);
  ASSERT_NE(both, NO_HANDLE);
  EXPECT_NEAR(game.mixer.stream_length(both), 0.1, 0.01) << "misc/sound/ comes first";
  EXPECT_NE(game.sm().play_file_snd("intro_fox", true), NO_HANDLE);
  EXPECT_NE(game.sm().play_file_snd("snd_menu_bg", false, true), NO_HANDLE);

  EXPECT_EQ(game.sm().play_file_snd("intro_bear", true), NO_HANDLE) << "only German has it";
  EXPECT_TRUE(game.logged("AUDIO_MENEDGER CANT FIND FILE intro_bear"));
  // An installed voice pack lives in writable storage and is found the same way.
  ASSERT_TRUE(cz_test::make_tone(game.root / "data" / "sound/fr/intro_bear.ogg", 0.3));
  // The same name failed a moment ago, so a failed lookup must not be remembered.
  EXPECT_NE(game.sm().play_file_snd("intro_bear", true), NO_HANDLE);
}

// Seen from sound/, "../sound/secret" would reach a real file, and so would "sub/ok" if its folder
// part were dropped, so refusal has to rest on the name itself.
TEST(SoundManager, PathLikeNamesAndLanguageCodesAreRefused) {
  with_manager game(cz_test::test_name());
  game.asset("sound/secret.ogg", 0.2);
  game.asset("misc/sound/ok.ogg", 0.2);
  for (const char* name : {"../sound/secret", "sub/ok", "", ".."})
    EXPECT_EQ(game.sm().play_file_snd(name), NO_HANDLE) << name;
  game.g().current_mod = "../../misc";
  EXPECT_NE(game.sm().play_file_snd("ok"), NO_HANDLE) << "a bad code only drops its own folder";
}

// The file is found but cannot be opened as a stream. That gets its own log line with the path,
// and no entry for the name may stay in the table.
TEST(SoundManager, UnreadableFileLogsCantCreateStream) {
  with_manager game(cz_test::test_name());
  game.corrupt_asset("coloring_animal/sound/bear_tail.ogg");
  EXPECT_EQ(game.sm().play_file_snd("bear_tail"), NO_HANDLE);
  EXPECT_TRUE(game.logged("CANT CREATE STREAM bear_tail coloring_animal/sound/bear_tail.ogg"));
  EXPECT_EQ(game.sm().streams_sounds.count("bear_tail"), 0u);
}

// The click lasts 30 frames and the other tones 120, so one frame after the change nothing has
// ended by itself: what is silent was stopped by the scene end.
TEST(SoundManager, SceneEndSilencesAndForgetsAllButTheClick) {
  with_manager game(cz_test::test_name());
  game.asset("misc/sound/snd_click.ogg", 0.5);
  game.asset("coloring_animal/sound/intro_bear.ogg", 2.0);
  game.asset("coloring_animal/sound/bear_walk.ogg", 2.0);
  game.sm().play_file_snd("intro_bear", true);
  game.sm().play_file_snd("bear_walk");
  game.sm().play_file_snd("snd_click");
  game.w.room_goto("rm_quennet");
  game.frames(1);
  EXPECT_EQ(game.w.room(), "rm_quennet");
  EXPECT_FALSE(game.sm()._is_playing("intro_bear"));
  EXPECT_FALSE(game.sm()._is_playing("bear_walk"));
  EXPECT_TRUE(game.sm()._is_playing("snd_click")) << "the click of the button that changed the scene plays on";
  EXPECT_TRUE(game.sm().streams_voices.empty());
  EXPECT_EQ(game.sm().streams_sounds.size(), 1u);
  EXPECT_EQ(game.mixer.playing_count(), 1);
}

// A name in persistent_sound_map survives a plain _stop while the current scene is in its list:
// rm_quennet is, rm_menu is not. The ignore argument stops it even in a listed scene.
TEST(SoundManager, PersistenceByScenesAndIgnoringIt) {
  struct stop_case {
    const char* scene;
    bool ignore;
    bool survives;
  };
  for (const stop_case& c : std::vector<stop_case>{{"rm_quennet", false, true},
                                                  {"rm_menu", false, false},
                                                  {"rm_quennet", true, false}}) {
    with_manager game(cz_test::test_name() + c.scene + (c.ignore ? "_ignore" : ""));
    game.asset("coloring_animal/sound/bear_dance2.ogg", 2.0);
    game.sm().persistent_sound_map["bear_dance2"] = {false, {"rm_parental", "rm_quennet"}};
    game.w.room_goto(c.scene);
    // The change of scene happens in this frame, so the sound is started after it; a scene end
    // would silence it before _stop is tried.
    game.frames(1);
    game.sm().play_file_snd("bear_dance2");
    game.sm()._stop({"bear_dance2"}, c.ignore);
    EXPECT_EQ(game.sm()._is_playing("bear_dance2"), c.survives) << c.scene << " ignore " << c.ignore;
    // A sound that survives must also keep its table entry, or later calls by name could not find
    // it.
    EXPECT_EQ(game.sm().streams_sounds.count("bear_dance2"), c.survives ? 1u : 0u);
  }
}

TEST(SoundManager, StoppedOrEndedNamesAreForgottenAndNotPlaying) {
  with_manager game(cz_test::test_name());
  game.asset("coloring_animal/sound/bear_head.ogg", 0.1);
  game.asset("coloring_animal/sound/bear_ears.ogg", 2.0);
  game.sm().play_file_snd("bear_head", true);
  game.sm().play_file_snd("bear_ears", true);
  // 0.1 seconds is 6 frames, so bear_head has ended by now while bear_ears, at 120 frames, goes
  // on.
  game.frames(12);  // bear_head is over, still open
  EXPECT_FALSE(game.sm()._is_playing("bear_head"));
  EXPECT_TRUE(game.sm()._is_playing("bear_ears"));
  // An ended name is dropped from the table without a stop_sound line, and a name that was never
  // opened is passed over.
  game.sm()._stop({"bear_head", "never_played"});
  EXPECT_EQ(game.sm().streams_voices.count("bear_head"), 0u);
  game.sm()._stop_voice();
  EXPECT_FALSE(game.sm()._is_playing("bear_ears"));
  EXPECT_TRUE(game.sm().streams_voices.empty());
  EXPECT_TRUE(game.logged("stop_sound bear_ears"));
  EXPECT_FALSE(game.logged("stop_sound bear_head")) << "it was not playing";
  EXPECT_FALSE(game.sm()._is_playing("never_played"));
}

// The two tables are separate, so bear_hello sounding as a voice does not block it as an effect,
// and both playbacks count.
TEST(SoundManager, OneNameMayBeOpenOnBothChannelsAndStopsByNameOnBoth) {
  with_manager game(cz_test::test_name());
  game.asset("sound/bear_hello.ogg", 1.0);
  game.asset("sound/bear_walk.ogg", 1.0);
  EXPECT_NE(game.sm().play_file_snd("bear_hello", true), NO_HANDLE);
  EXPECT_NE(game.sm().play_file_snd("bear_hello", false), NO_HANDLE);
  EXPECT_NE(game.sm().play_file_snd("bear_walk", false), NO_HANDLE);
  EXPECT_EQ(game.mixer.playing_count(), 3);
  // The voice channel's names are stopped by name, on both tables.
  game.sm()._stop_voice();
  // _stop_voice collects the names open as voices and stops them by name, so the effect playback
  // of bear_hello goes too. bear_walk was never a voice and remains, which takes the count from 3
  // to 1.
  EXPECT_FALSE(game.sm()._is_playing("bear_hello"));
  EXPECT_EQ(game.sm().streams_sounds.count("bear_hello"), 0u);
  EXPECT_TRUE(game.sm()._is_playing("bear_walk"));
  EXPECT_EQ(game.mixer.playing_count(), 1);
}

TEST(SoundManager, SoundGainReachesTheStreamOnEitherChannel) {
  with_manager game(cz_test::test_name());
  game.asset("misc/sound/snd_menu_bg.ogg", 1.0);
  int h = game.sm().play_file_snd("snd_menu_bg", false, true);
  game.sm().set_sound_gain("snd_menu_bg", 0.25, 300);
  // No frame has run since the call, yet the mixer already reports the new gain.
  EXPECT_DOUBLE_EQ(game.mixer.get_gain(h), 0.25);
  EXPECT_TRUE(game.mixer.recorded().back().loop);
}

// bear_jump lasts 3 frames and is over after 6, and intro_bear is still sounding but on the voice
// channel, so bear_walk alone is listed.
TEST(SoundManager, DebugRowsListPlayingEffectsOnly) {
  with_manager game(cz_test::test_name());
  game.asset("coloring_animal/sound/bear_walk.ogg", 1.0);
  game.asset("coloring_animal/sound/bear_jump.ogg", 0.05);
  game.asset("coloring_animal/sound/intro_bear.ogg", 1.0);
  game.sm().play_file_snd("bear_walk");
  game.sm().play_file_snd("bear_jump");
  game.sm().play_file_snd("intro_bear", true);
  game.frames(6);
  EXPECT_EQ(game.sm().debug_rows(), std::vector<std::string>{"bear_walk"});
  auto music = game.w.first<game::obj_music_new>();
  game.sm().draw_debug_audio = 1;
  // The manager object picks up the flag while a frame runs, moving from the DEPTH it was given at
  // creation to DEBUG_DEPTH.
  game.frames(1);
  EXPECT_EQ(music->depth, game::obj_music_new::DEBUG_DEPTH);
}

}  // namespace
