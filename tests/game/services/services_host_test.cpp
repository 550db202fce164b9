// The services host: the rating offer, the remote-configuration reports and their countdown, the update
// prompt over "upd.map", room_pre, the Tab cycle of dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/storage/store.hpp"
#include "game/build_settings.hpp"
#include "game/dialogs/obj_dlg.hpp"
#include "game/dialogs/open_dialog.hpp"
#include "game/locale/text_image.hpp"
#include "game/services/bare_game.hpp"
#include "game/services/services_host.hpp"
#include "game/shell/sound_calls.hpp"
#include "game/shell/stores.hpp"
#include "game/audio/sound_manager.hpp"

namespace {

using test_support::bare_game;
using test_support::bare_options;
using events_t = std::vector<std::vector<std::string>>;

// Runs the services host inside a bare game and checks what it does as scenes change, frames pass
// and service records arrive. Tests set the globals first, since the host may read them from its
// start, then call start_host, walk through the scenes with go and read the result from the
// dialogs, the recorded events, the log, the saved stores or the renderer's images. Scene changes
// mostly pass through rm_free_res, the release scene, which the host treats as a passage and not
// as a place of its own. The last groups cover the shared text images and the menu music.
engine::handle<game::services_host> start_host(bare_game& b) {
  // The bare game has merely asked for rm_start; this frame enters it, so the host is created in a
  // running scene.
  b.frame();  // the boot scene is current
  auto h = b.w.instance_create<game::services_host>(1, 1);
  return h;
}

// Leaves the boot for the menu the way the boot does: through the release scene.
void boot_to_menu(bare_game& b) {
  b.go("rm_free_res");
  b.go("rm_menu");
}

events_t remote_events(const bare_game& b) {
  events_t out;
  // The event sink puts the event's name first and its values after it, so e[0] selects the kind.
  // The order of reporting is kept, and the tests rely on it.
  for (const auto& e : b.events)
    if (!e.empty() && e[0] == "Received_remote") out.push_back(e);
  return out;
}

// --- rating offer --------------------------------------------------------------------------------------------------

struct rating_case {
  // Becomes the test's name suffix, so it must be unique and hold letters, digits and underscores
  // alone.
  const char* what;
  const char* system;
  int run_count;
  // 1 means already rated, which stops the dialog on Android but not the prompt on iOS.
  int rate;
  // Visits rm_langSel before the menu, which uses up the offer for this run.
  bool via_language_scene;
  bool dialog;
  bool ios_prompt;
};

class RatingOffer : public ::testing::TestWithParam<rating_case> {};

// The offer depends on the start count: 3 and 6 divide by three and give one, 4 and 2 do not.
// Android and desktop open the rate_us dialog, while iOS logs its own prompt and opens no dialog.
TEST_P(RatingOffer, OpensOnceAtTheFirstMenuOfEveryThirdStart) {
  const rating_case c = GetParam();
  bare_game b({.system = c.system, .name = "rating"});
  // Set before the host exists, so that the host finds these values from its first step on.
  b.g().run_count = c.run_count;
  b.g().setting["rate"] = c.rate;
  auto host = start_host(b);
  if (c.via_language_scene) {
    b.go("rm_free_res");
    b.go("rm_langSel");
    b.go("rm_free_res");
  } else {
    b.go("rm_free_res");
  }
  b.go("rm_menu");
  b.frames(2);
  const int opened = b.w.count<game::obj_dlg>();
  EXPECT_EQ(opened, c.dialog ? 1 : 0);
  if (c.dialog) {
    EXPECT_EQ(b.w.first<game::obj_dlg>()->name, "rate_us");
    EXPECT_EQ(b.w.count<game::obj_dlg_btn>(), 2);
  }
  EXPECT_EQ(b.logged("ios_rate_us"), c.ios_prompt);
  // The flag is down after the first menu visit whether or not anything was offered, which is why
  // the second visit below stays quiet.
  EXPECT_FALSE(host->first_start);

  // Back to the menu later in the same run: nothing is offered again.
  game::close_dialog(b.w);
  b.go("rm_free_res");
  b.go("rm_quennet");
  b.go("rm_free_res");
  b.go("rm_menu");
  b.frames(2);
  EXPECT_EQ(b.w.count<game::obj_dlg>(), 0);
  // The log keeps the first prompt, so the count must stay at 1 for the iOS case; a second prompt
  // would make it 2.
  EXPECT_EQ(b.logged_count("ios_rate_us"), c.ios_prompt ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RatingOffer,
    ::testing::Values(rating_case{"android_third_start", "android", 3, 0, false, true, false},
                      rating_case{"android_sixth_start", "android", 6, 0, false, true, false},
                      rating_case{"android_already_rated", "android", 3, 1, false, false, false},
                      rating_case{"android_fourth_start", "android", 4, 0, false, false, false},
                      rating_case{"desktop_third_start", "desktop", 3, 0, false, true, false},
                      rating_case{"ios_asks_its_own_prompt_even_rated", "ios", 3, 1, false, false, true},
                      rating_case{"ios_second_start", "ios", 2, 0, false, false, false},
                      rating_case{"language_scene_first_offers_none", "android", 3, 0, true, false, false},
                      rating_case{"ios_language_scene_first_offers_none", "ios", 3, 0, true, false, false}),
    [](const auto& info) { return std::string(info.param.what); });

// room_pre names the last real scene left. Going rm_start, rm_free_res, rm_menu, it reads rm_start
// in both later scenes, and turns to rm_menu once the menu has been left.
TEST(ServicesHost, RoomPreSkipsTheReleaseScene) {
  bare_game b;
  start_host(b);
  EXPECT_EQ(b.g().room_pre, "");
  b.go("rm_free_res");
  EXPECT_EQ(b.g().room_pre, "rm_start");
  b.go("rm_menu");
  EXPECT_EQ(b.g().room_pre, "rm_start");
  b.go("rm_free_res");
  EXPECT_EQ(b.g().room_pre, "rm_menu");
}

// --- remote configuration ------------------------------------------------------------------------------------------

TEST(RemoteConfig, TheFirstReadingStoresTheDefaultsAndReportsNothing) {
  bare_game b({.system = "ios", .name = "remote_first", .remote_config_json = R"({"inter_gym": 2.5})"});
  b.g().run_count = 1;
  // Neither the default nor the fetched value, so the 0 read below proves that the default was
  // written over it. The source's 2.5 has not been taken over at this point.
  b.g().inter_gym = -1;
  start_host(b);
  b.frame();
  EXPECT_EQ(b.g().inter_gym, 0);
  EXPECT_TRUE(remote_events(b).empty());
}

struct fetched_case {
  const char* what;
  const char* system;
  int run_count;
  // One entry for each event, with the event's name first and then its values in the order they
  // are sent.
  events_t expected;
};

class RemoteFetched : public ::testing::TestWithParam<fetched_case> {};

// Values are stored on both systems, but reporting differs: Android reports numbers in the first
// run, marked first_launch, and stays silent about them in run 2, where iOS still reports them.
TEST_P(RemoteFetched, ValuesAreStoredAndReportedByTheRules) {
  const fetched_case c = GetParam();
  bare_game b({.system = c.system, .name = "remote_fetched",
               .remote_config_json = R"({"inter_kitchen": 1, "inter_gym": 2.5})"});
  b.g().run_count = c.run_count;
  start_host(b);
  // The result arrives some frames after the start, so frames run until it does, ten at most. The
  // ASSERT then stops the test if it never came.
  for (int i = 0; i < 10 && !b.g().remote_init; ++i) b.frame();
  ASSERT_TRUE(b.g().remote_init);
  // Two more frames leave room for the reports that follow the fetch.
  b.frames(2);
  EXPECT_EQ(b.g().inter_kitchen, 1);
  EXPECT_EQ(b.g().inter_gym, 2.5);
  // The source does not name this variable, so it keeps its default of 0, and that 0 is reported
  // like a fetched value.
  EXPECT_EQ(b.g().inter_attic, 0);
  EXPECT_EQ(remote_events(b), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteFetched,
    ::testing::Values(
        fetched_case{"android_later_run_reports_no_numbers", "android", 2, {}},
        fetched_case{"ios_reports_numbers",
                     "ios",
                     2,
                     {{"Received_remote", "inter_kitchen", "1"},
                      {"Received_remote", "inter_gym", "2.5"},
                      {"Received_remote", "inter_attic", "0"}}},
        fetched_case{"android_first_run_reports_first_launch",
                     "android",
                     1,
                     {{"Received_remote", "first_launch", "inter_kitchen", "1"},
                      {"Received_remote", "first_launch", "inter_gym", "2.5"},
                      {"Received_remote", "first_launch", "inter_attic", "0"}}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(RemoteConfig, AFailedFetchReportsTheDefaultsOnceAfterOneHundredSeconds) {
  // Ten frames a second keeps the hundred seconds short.
  bare_game b({.system = "android", .name = "remote_default", .fps = 10});
  b.g().run_count = 2;
  auto host = start_host(b);
  // The time limit of the fetch is half a second, so after one second the failure is known and the
  // countdown has begun.
  b.seconds(1);
  ASSERT_TRUE(host->fetch_def) << "the fetch without a source should have failed within its time limit";
  // This brings the run to 99 seconds, still short of the report; the two seconds after it pass
  // the mark. The window allows for the short wait before the failure.
  b.seconds(98);
  EXPECT_TRUE(remote_events(b).empty());
  b.seconds(2);
  EXPECT_EQ(remote_events(b), (events_t{{"Received_remote", "inter_kitchen", "default_0"},
                                        {"Received_remote", "inter_gym", "default_0"},
                                        {"Received_remote", "inter_attic", "default_0"}}));
  // The flag falls with the report, which marks the countdown as spent.
  EXPECT_FALSE(host->fetch_def);
  // A later failure does not start a spent countdown again.
  b.post(engine::service_record("remote_config").set("fetch", 0.0));
  // Longer than a whole countdown, so a restarted one would have added three more events to the
  // three already there.
  b.seconds(120);
  EXPECT_EQ(remote_events(b).size(), 3u);
  EXPECT_FALSE(b.g().remote_init);
}

TEST(RemoteConfig, ASuccessAfterAFailureReportsOnceWithoutDefaults) {
  bare_game b({.system = "android", .name = "remote_late", .fps = 10});
  b.g().run_count = 1;
  auto host = start_host(b);
  // Thirty seconds in, the failure is known but its countdown is still running, so the success
  // below has to cancel it.
  b.seconds(30);
  ASSERT_TRUE(host->fetch_def);
  b.post(engine::service_record("remote_config").set("fetch", 1.0));
  b.frames(3);
  EXPECT_TRUE(b.g().remote_init);
  // At 130 seconds in all, the countdown would have ended had it not been cancelled.
  b.seconds(100);
  const events_t got = remote_events(b);
  // The posted record carries no values, so the variables are still 0. They are sent as plain
  // numbers with first_launch, as run_count is 1, and without the default_ mark of a failed fetch.
  EXPECT_EQ(got, (events_t{{"Received_remote", "first_launch", "inter_kitchen", "0"},
                           {"Received_remote", "first_launch", "inter_gym", "0"},
                           {"Received_remote", "first_launch", "inter_attic", "0"}}));
  for (const auto& e : got) EXPECT_EQ(e.back().find("default_"), std::string::npos);
}

struct text_var_case {
  const char* what;
  const char* system;
  // A complete JSON string literal with its quotes and escapes, pasted into the source as it is.
  const char* raw;
  const char* reported;
};

class RemoteText : public ::testing::TestWithParam<text_var_case> {};

// The literal "{\"a\":\"b\"}" decodes to {"a":"b"}. Android parses that text again and reports
// {a:b}, desktop passes it on unchanged, and a text that does not parse is reported behind an
// error mark.
TEST_P(RemoteText, TextVariablesAreParsedOnDevicesAndTakenRawOnDesktop) {
  const text_var_case c = GetParam();
  std::string json = std::string(R"({"greeting": )") + c.raw + "}";
  bare_game b({.system = c.system, .name = "remote_text", .remote_config_json = json});
  b.g().run_count = 2;
  auto host = start_host(b);
  // Replaces the host's list of variables before the result is handled. Names and types are paired
  // by position, so both lists must change together.
  host->remote_var_name = {"greeting"};
  host->remote_var_type = {"string"};
  for (int i = 0; i < 10 && !b.g().remote_init; ++i) b.frame();
  b.frames(2);
  // Reported on Android in run 2 as well, where numbers are not; text variables follow a different
  // rule.
  EXPECT_EQ(remote_events(b), (events_t{{"Received_remote", "greeting", c.reported}}));
  EXPECT_EQ(host->remote_text["greeting"], c.reported);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteText,
    ::testing::Values(text_var_case{"object_loses_its_quotes", "android", R"("{\"a\":\"b\"}")", "{a:b}"},
                      text_var_case{"not_json_is_marked", "android", R"("not json{")", "error_json_parsing__not json{"},
                      text_var_case{"desktop_takes_the_raw_text", "desktop", R"("{\"a\":\"b\"}")", R"({"a":"b"})"}),
    [](const auto& info) { return std::string(info.param.what); });

// Whole numbers carry no decimal point, and 0.1 must not show the digits of its inexact binary
// value.
TEST(RemoteConfig, NumbersReadAsTheirShortestText) {
  EXPECT_EQ(game::number_text(0), "0");
  EXPECT_EQ(game::number_text(-3), "-3");
  EXPECT_EQ(game::number_text(2.5), "2.5");
  EXPECT_EQ(game::number_text(0.1), "0.1");
}

// --- update prompt -------------------------------------------------------------------------------------------------

struct update_case {
  const char* what;
  // How often the flexible prompt has been closed. At 0 the date plays no part in these cases, at
  // 1 it decides, and at 2 no date brings the prompt back.
  int flexible_start;
  double days_since_close;  // < 0: the default date of "last_showFlex"
  bool prompted;
};

class UpdatePrompt : public ::testing::TestWithParam<update_case> {};

TEST_P(UpdatePrompt, AskedTenFramesAfterTheMenuStartsByTheCloseCountAndTheDate) {
  const update_case c = GetParam();
  bare_game b({.name = "update"});
  b.g().updMap["flexible_start"] = c.flexible_start;
  // A negative number leaves the stored date alone. Three days gives NOW - 259200 seconds, old
  // enough after one close; one day gives NOW - 86400, which is too recent.
  if (c.days_since_close >= 0)
    b.g().updMap["last_showFlex"] = engine::kv_datetime{bare_game::NOW - c.days_since_close * 86400};
  start_host(b);
  boot_to_menu(b);
  // Nine frames must pass in silence and two more must be enough, so the check brackets the tenth
  // frame without depending on how the menu's first frame is counted.
  b.frames(9);
  EXPECT_FALSE(b.logged("popUP_update(0)"));
  b.frames(2);
  EXPECT_EQ(b.logged("popUP_update(0)"), c.prompted);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdatePrompt,
                         ::testing::Values(update_case{"never_closed", 0, -1, true},
                                           update_case{"closed_once_three_days_ago", 1, 3, true},
                                           update_case{"closed_once_yesterday", 1, 1, false},
                                           update_case{"closed_twice_long_ago", 2, 30, false},
                                           update_case{"closed_twice_default_date", 2, -1, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(UpdatePrompt, AnswersKeepTheCountAndTheDate) {
  bare_game b({.name = "update_answers"});
  start_host(b);
  b.post(engine::service_record("Update").set("event", "Flexible_close"));
  b.frame();
  auto saved = b.saved_store(game::UPD_FILE);
  ASSERT_TRUE(saved);
  EXPECT_EQ(engine::kv_number(*saved, "flexible_start", -1), 1);
  // The game's clock was started at NOW and the date must equal it exactly.
  EXPECT_EQ(engine::kv_time(*saved, "last_showFlex", {}).seconds, bare_game::NOW);

  b.post(engine::service_record("Update").set("event", "Immediate_close"));
  b.frame();
  // The count goes up in memory, while the file read next still gives 0.
  EXPECT_EQ(engine::kv_number(b.g().updMap, "immediate_start", -1), 1);
  saved = b.saved_store(game::UPD_FILE);
  EXPECT_EQ(engine::kv_number(*saved, "immediate_start", 0), 0) << "the immediate close is not saved";

  b.post(engine::service_record("Update").set("event", "Last_ver"));
  b.frame();
  saved = b.saved_store(game::UPD_FILE);
  // With -1 as the fallback, a missing key fails here: the reset must write both zeros, and the
  // date goes back to its default.
  EXPECT_EQ(engine::kv_number(*saved, "flexible_start", -1), 0);
  EXPECT_EQ(engine::kv_number(*saved, "immediate_start", -1), 0);
  EXPECT_EQ(engine::kv_time(*saved, "last_showFlex", {}), engine::kv_datetime_utc(2001, 6, 12, 10, 49, 15));
}

TEST(UpdatePrompt, TwoClosesHoldThePromptUntilTheLatestVersionIsReported) {
  bare_game b({.name = "update_cycle"});
  b.g().updMap["flexible_start"] = 2;
  start_host(b);
  boot_to_menu(b);
  // Past the tenth frame, so the silence comes from the two closes and not from asking too early.
  b.frames(12);
  EXPECT_FALSE(b.logged("popUP_update(0)"));
  b.post(engine::service_record("Update").set("event", "Last_ver"));
  b.frame();
  // The question is put at a menu start, so after the reset the menu has to be entered afresh.
  b.go("rm_free_res");
  b.go("rm_menu");
  b.frames(12);
  EXPECT_TRUE(b.logged("popUP_update(0)"));
}

// --- desktop Tab cycle ---------------------------------------------------------------------------------------------

TEST(TabCycle, OpensTheNextKindOnlyWhileNoDialogIsOpen) {
  bare_game b({.system = "desktop", .name = "tab"});
  start_host(b);
  boot_to_menu(b);
  std::vector<std::string> opened;
  // Five rounds over four kinds, so the last one shows the cycle returning to no_inet.
  for (int i = 0; i < 5; ++i) {
    b.key("Tab");
    b.frame();
    ASSERT_EQ(b.w.count<game::obj_dlg>(), 1);
    opened.push_back(b.w.first<game::obj_dlg>()->name);
    // This press must not advance the cycle either: the expected names follow one another without
    // a gap.
    b.key("Tab");  // a dialog is open: nothing more opens
    EXPECT_EQ(b.w.count<game::obj_dlg>(), 1);
    // The dialog has to be gone before the next round, or its Tab would be ignored like the one
    // above.
    game::close_dialog(b.w);
    b.frame();
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"no_inet", "exit", "rate_us", "start_lang", "no_inet"}));
}

TEST(TabCycle, OnlyOnDesktop) {
  bare_game b({.system = "android", .name = "tab_android"});
  start_host(b);
  boot_to_menu(b);
  b.key("Tab");
  b.frame();
  EXPECT_FALSE(game::dialog_exists(b.w));
}

}  // namespace

namespace {

// --- shared text images ----------------------------------------------------------------------------------------

std::pair<int, int> image_size(bare_game& b, int id) {
  // An id the renderer does not hold gives 0 x 0 instead of a null pointer to follow.
  const auto* img = b.gfx.image_get(id);
  return img ? std::pair{img->w(), img->h()} : std::pair{0, 0};
}

// Every shared text image as a reader gets it (waiting for texts still being drawn).
std::vector<int> text_images(bare_game& b) {
  std::vector<int> out;
  for (int i = 0; i < game::SPR_TEXT_COUNT; ++i) out.push_back(game::shared_text_image(b.w, i));
  return out;
}

TEST(SharedTexts, TheTableIndicesHoldImagesAndLeavingTheLanguageSceneRemakesThem) {
  bare_game b({.system = "desktop", .name = "texts"});
  b.g().current_mod = "en";
  start_host(b);
  // The table has 21 places and these twelve hold images; the others must stay negative.
  const std::vector<int> listed{3, 6, 7, 8, 10, 11, 12, 14, 17, 18, 19, 20};
  const std::vector<int> before = text_images(b);
  ASSERT_EQ(before.size(), 21u);
  for (int i = 0; i < 21; ++i) {
    const bool is_listed = std::find(listed.begin(), listed.end(), i) != listed.end();
    EXPECT_EQ(before[static_cast<size_t>(i)] >= 0, is_listed) << "index " << i;
  }
  // Two probes taken in English: index 17 has a fixed English text, index 7 the translated "ok".
  // Their sizes tell later whether a text was drawn anew in another language.
  const auto fixed_size = image_size(b, before[17]);
  const auto ok_size = image_size(b, before[7]);

  b.go("rm_free_res");
  b.go("rm_langSel");
  // Changed while the language scene is current, as leaving that scene is what triggers the
  // remaking.
  b.g().current_mod = "ru";
  // Out of the language scene through the release scene: remade there, and again at the destination.
  b.go("rm_free_res");
  const std::vector<int> at_release = text_images(b);
  EXPECT_NE(at_release, before);
  b.go("rm_menu");
  const std::vector<int> after = text_images(b);
  EXPECT_NE(after, at_release);
  // Both earlier sets must be freed, or images would pile up with every visit to the language
  // scene.
  for (int i : listed) {
    EXPECT_FALSE(b.gfx.image_exists(before[static_cast<size_t>(i)])) << "old image " << i << " still lives";
    EXPECT_FALSE(b.gfx.image_exists(at_release[static_cast<size_t>(i)])) << "image " << i << " made twice";
    EXPECT_TRUE(b.gfx.image_exists(after[static_cast<size_t>(i)])) << "index " << i;
  }
  // The language dialog's buttons stay English; "OK" is now Russian.
  EXPECT_EQ(image_size(b, after[17]), fixed_size);
  EXPECT_NE(image_size(b, after[7]), ok_size);
  b.go("rm_free_res");
  b.go("rm_quennet");
  // Leaving an ordinary scene remakes nothing, so the very same ids stay in the table.
  EXPECT_EQ(b.g().spr_text, after);
}

// The texts are drawn beside the frame loop: each image is what the frame loop would have made itself (same size,
// origin and pixels), and they are in place within a few frames without anyone asking.
TEST(SharedTexts, DrawnBesideTheFrameLoopAsTheFrameLoopWouldDrawThem) {
  for (const std::string system : {"desktop", "android"}) {
    bare_game b({.system = system, .name = "texts_beside_" + system});
    b.g().current_mod = "en";
    start_host(b);
    // Frames as a game runs them, the rest of each one left to the task (ten seconds at most: a hung task).
    for (int i = 0; i < 10000 && b.g().spr_text[7] < 0; ++i) {
      b.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(b.g().spr_text[7], 0) << system << ": never put in place by the frames";
    const engine::context& ctx = b.w.ctx();
    struct made_here {
      int index;
      int image;
    };
    // Reference images drawn here, on the test's own thread, with the arguments the table uses.
    // Index 11 joins two texts with a line break, and index 17 is a literal, untouched by the
    // language.
    const made_here cases[] = {
        {7, game::_text_to_sprite(ctx, game::loc_text(b.w, "ok"), 36, 6, 250)},
        {6, game::ums_resize(ctx, 26, game::loc_text(b.w, "rate_us"), 6, 190, 60)},
        {11, game::ums_resize(ctx, 32, game::loc_text(b.w, "like_game") + "\n" + game::loc_text(b.w, "rate_it"), 6,
                              500, 150)},
        {17, game::_text_to_sprite(ctx, "retry download", 26, 6, 200)},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << system << ", index " << c.index);
      // Sets the reference image's origin, without which the origin checks below would compare
      // unlike images.
      game::text_sprite_align(ctx, c.image, 1, 1);
      const auto* want = b.gfx.image_get(c.image);
      const auto* got = b.gfx.image_get(game::shared_text_image(b.w, c.index));
      ASSERT_TRUE(want && got);
      EXPECT_EQ(got->xorig, want->xorig);
      EXPECT_EQ(got->yorig, want->yorig);
      ASSERT_EQ(got->frames.size(), 1u);
      EXPECT_EQ(got->frames[0].w, want->frames[0].w);
      EXPECT_EQ(got->frames[0].h, want->frames[0].h);
      // A plain comparison inside EXPECT_TRUE keeps a failure from printing the whole pixel
      // buffer.
      EXPECT_TRUE(got->frames[0].px == want->frames[0].px) << "the pixels differ";
    }
  }
}

TEST(SharedTexts, TheHostReleasesItsImagesWhenItEnds) {
  bare_game b({.system = "desktop", .name = "texts_end"});
  auto host = start_host(b);
  const std::vector<int> made = text_images(b);
  host->instance_destroy();
  for (int id : made) {
    // Unused places of the table hold negative ids, which were never images and have nothing to
    // release.
    if (id >= 0) {
      EXPECT_FALSE(b.gfx.image_exists(id));
    }
  }
}

}  // namespace

namespace {

// --- menu music ----------------------------------------------------------------------------------------------------

bool menu_music_playing(bare_game& b) { return b.g().sound_manager->_is_playing("snd_menu_bg"); }

// Follows the music through two menu visits with rm_quennet between them: it starts at both,
// loops, and is silent in the other scenes visited.
TEST(MenuMusic, PlaysLoopingAtEveryMenuStartAndStopsElsewhere) {
  bare_game b({.name = "music"});
  auto host = start_host(b);
  game::create_sound_manager(b.w);
  ASSERT_TRUE(b.g().sound_manager);
  b.go("rm_free_res");
  EXPECT_FALSE(menu_music_playing(b));
  b.go("rm_menu");
  ASSERT_TRUE(menu_music_playing(b));
  const auto& rec = b.mixer.recorded();
  ASSERT_FALSE(rec.empty());
  EXPECT_EQ(rec.back().name, "snd_menu_bg");
  EXPECT_TRUE(rec.back().loop);
  b.go("rm_free_res");
  b.go("rm_quennet");
  EXPECT_FALSE(menu_music_playing(b));
  b.go("rm_free_res");
  b.go("rm_menu");
  EXPECT_TRUE(menu_music_playing(b));
}

TEST(MenuMusic, StoppedOutsideTheMenuEvenWhereMarkedToSurvive) {
  bare_game b({.name = "music_kept"});
  start_host(b);
  game::create_sound_manager(b.w);
  // Marks the music to live through scene changes. The release scene then lets it play on, but the
  // next real scene other than the menu stops it in spite of the mark.
  b.g().sound_manager->persistent_sound_map["snd_menu_bg"] = game::sound_persistence{true, {}};
  b.go("rm_menu");
  ASSERT_TRUE(menu_music_playing(b));
  b.go("rm_free_res");
  EXPECT_TRUE(menu_music_playing(b)) << "the release scene is not a scene to stop the music in";
  b.go("rm_quennet");
  EXPECT_FALSE(menu_music_playing(b));
}

TEST(MenuMusic, NotStartedWithMusicOff) {
  bare_game b({.name = "music_off"});
  // Turned off before the menu starts, so this covers the decision to start the music and not the
  // stopping of music already playing.
  b.g().music = false;
  start_host(b);
  game::create_sound_manager(b.w);
  b.go("rm_menu");
  EXPECT_FALSE(menu_music_playing(b));
}

}  // namespace
