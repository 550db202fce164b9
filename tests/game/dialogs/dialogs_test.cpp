// Dialogs: the pieces of each kind where the layout tables put them, every way of closing (and of not
// closing "start_lang"), two dialogs closed at once, the button actions, the message limiter.
#include <gtest/gtest.h>

#include "engine/storage/store.hpp"
#include "game/build_settings.hpp"
#include "game/dialogs/dialog_actions.hpp"
#include "game/dialogs/obj_dlg.hpp"
#include "game/dialogs/open_dialog.hpp"
#include "game/services/bare_game.hpp"
#include "game/services/services_host.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/stores.hpp"

namespace {

using test_support::bare_game;
using test_support::bare_options;

// The frame is 420 wide and about 200 high at scale 1.5 around the scene centre: x 197..827, y ~137..438.
constexpr double OUTSIDE_X = 30, OUTSIDE_Y = 30;
// A point on the frame but clear of the "exit" dialog's button at (508, 354.5), so the tap does
// not press it.
constexpr double ON_FRAME_X = 300, ON_FRAME_Y = 170;
// A button's press animation runs ten frames before its action.
constexpr int PRESS_FRAMES = 12;

// A game standing in rm_menu with no dialog open. The services host is created before the scene
// change and before any dialog, since the pieces show the text images it brings.
struct dialog_game {
  explicit dialog_game(const bare_options& o) : b(o) {
    b.frame();
    host = b.w.instance_create<game::services_host>(1, 1);
    b.go("rm_menu");
  }
  // Two frames, because a dialog has no buttons or texts until one frame after its creation; a tap
  // or a count made sooner would miss them.
  void open(const std::string& kind) {
    game::open_dialog(b.w, kind);
    b.frames(2);
  }
  // Taps the button with this number and waits out its press animation, so its action has run on
  // return. The position is copied first and the loop left at once, because the action may close
  // the dialog and take the button with it. A number that is not there is reported as a failure,
  // and the test goes on.
  void press_button(int ind) {
    for (auto btn : b.w.all<game::obj_dlg_btn>())
      if (btn->ind == ind) {
        const double x = btn->x, y = btn->y;
        b.tap(x, y);
        b.frames(PRESS_FRAMES);
        return;
      }
    ADD_FAILURE() << "no dialog button " << ind;
  }
  // Counts the pieces of all open dialogs together, dimmers and close buttons included. Zero means
  // that nothing was left behind; the same number before and after an event means that the dialog
  // stayed whole.
  int pieces() {
    return b.w.count<game::obj_dlg>() + b.w.count<game::obj_dlg_btn>() + b.w.count<game::obj_dlg_text>() +
           b.w.count<game::obj_dlg_pic>() + b.w.count<game::obj_screen_locker>() + b.w.count<game::obj_btn_close>();
  }
  // Declared before the handle, so the game is built first and outlives the handle that refers
  // into it.
  bare_game b;
  engine::handle<game::services_host> host;
};

// --- pieces --------------------------------------------------------------------------------------------------------

struct btn_row {
  int ind;
  double x, y;
  const char* image;  // cache name
  // An index into spr_text, the list of text images, not an image number itself.
  int text;
  // Only compared with the button's own action; the pieces test never runs it.
  game::dialog_action use;
};
struct text_row {
  int ind;
  double x, y;
  int text;
};
struct pic_row {
  int ind;
  // Compared as the piece holds them, without adding the dialog's centre: the "rate_us" picture is
  // expected at (69, -131.5).
  double x, y;
  const char* image;
};
// What one dialog kind must look like. The rows stand in the order in which the world lists the
// pieces, because the test pairs them by position and then checks the numbers.
struct kind_case {
  const char* kind;
  double scale;
  // Also tells whether the back key is tracked: a kind without a close button must not react to
  // that key either.
  bool close_button;
  std::vector<btn_row> buttons;
  std::vector<text_row> texts;
  std::vector<pic_row> pics;
};

class DialogPieces : public ::testing::TestWithParam<kind_case> {};

// Opens a kind directly, not through open(), so that the state before the first frame can be
// checked as well: at that moment there are no buttons or texts.
TEST_P(DialogPieces, EachKindPlacesItsPiecesFromTheTables) {
  const kind_case c = GetParam();
  dialog_game d({.system = "desktop", .name = "pieces"});
  game::open_dialog(d.b.w, c.kind);
  // Complete one frame after its creation, not before.
  EXPECT_EQ(d.b.w.count<game::obj_dlg_btn>() + d.b.w.count<game::obj_dlg_text>(), 0);
  d.b.frames(2);
  auto dlg = d.b.w.first<game::obj_dlg>();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->name, c.kind);
  EXPECT_EQ(dlg->x, 512);
  EXPECT_EQ(dlg->y, 287.5);
  EXPECT_EQ(dlg->image_xscale, c.scale);
  EXPECT_EQ(dlg->depth, -100);
  EXPECT_EQ(dlg->track_back_key, c.close_button);
  ASSERT_TRUE(dlg->scr);
  // Depths step down by one from layer to layer: dimmer -99, dialog -100, buttons and close button
  // -101, texts -102, pictures -103.
  EXPECT_EQ(dlg->scr->depth, -99);
  EXPECT_EQ(d.b.w.count<game::obj_btn_close>(), c.close_button ? 1 : 0);
  if (c.close_button) {
    const game::sprite_ref frame = game::cached_sprite(d.b.w, "spr_base_dlg7_7");
    // The close button sits 15 inside the frame's top right corner. For a frame 420 wide that is
    // 512 + 420 * 1.5 / 2 - 15 = 812. The scale is written as 1.5 because the kinds in the table
    // that have a close button all use it.
    EXPECT_EQ(dlg->ist->x, 512 + game::sprite_width(d.b.w, frame) * 1.5 / 2 - 15);
    EXPECT_EQ(dlg->ist->y, 287.5 - game::sprite_height(d.b.w, frame) * 1.5 / 2 + 15);
    EXPECT_EQ(dlg->ist->depth, -101);
  }

  const auto& spr_text = d.b.g().spr_text;
  auto buttons = d.b.w.all<game::obj_dlg_btn>();
  // This has to stop the test, not just mark it failed: the loop uses one index for both lists and
  // would run past the end of the shorter one.
  ASSERT_EQ(buttons.size(), c.buttons.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    const btn_row& want = c.buttons[i];
    SCOPED_TRACE(testing::Message() << "button " << want.ind);
    EXPECT_EQ(buttons[i]->ind, want.ind);
    EXPECT_EQ(buttons[i]->x, want.x);
    EXPECT_EQ(buttons[i]->y, want.y);
    EXPECT_EQ(buttons[i]->depth, -101);
    EXPECT_EQ(buttons[i]->image.sprite, game::cached_sprite(d.b.w, want.image).image);
    EXPECT_EQ(buttons[i]->spr, spr_text[static_cast<size_t>(want.text)]);
    // The comparison above would also hold if the list and the button shared a negative number,
    // which stands for no image.
    EXPECT_GE(buttons[i]->spr, 0);
    EXPECT_EQ(buttons[i]->use, want.use);
  }
  auto texts = d.b.w.all<game::obj_dlg_text>();
  ASSERT_EQ(texts.size(), c.texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i]->ind, c.texts[i].ind);
    EXPECT_EQ(texts[i]->x, c.texts[i].x);
    EXPECT_EQ(texts[i]->y, c.texts[i].y);
    EXPECT_EQ(texts[i]->depth, -102);
    EXPECT_EQ(texts[i]->spr_text, spr_text[static_cast<size_t>(c.texts[i].text)]);
    EXPECT_EQ(texts[i]->col, 0x3190DFu);
  }
  auto pics = d.b.w.all<game::obj_dlg_pic>();
  ASSERT_EQ(pics.size(), c.pics.size());
  for (size_t i = 0; i < pics.size(); ++i) {
    EXPECT_EQ(pics[i]->ind, c.pics[i].ind);
    EXPECT_EQ(pics[i]->x, c.pics[i].x);
    EXPECT_EQ(pics[i]->y, c.pics[i].y);
    EXPECT_EQ(pics[i]->depth, -103);
    EXPECT_EQ(pics[i]->image.sprite, game::cached_sprite(d.b.w, c.pics[i].image).image);
  }
}

// "start_lang" is the one kind at scale 2 and without a close button. An unknown kind is not
// refused: it opens as an empty dialog at scale 1.5 that can still be closed. The kind doubles as
// the test name, so each may appear only once.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DialogPieces,
    ::testing::Values(
        kind_case{"no_inet", 1.5, true, {{3, 516, 374.5, "spr_btn_long", 7, game::scr_ok}}, {{2, 512, 298.5, 8}},
                  {{1, 512, 210.5, "no_inet"}}},
        kind_case{"exit", 1.5, true, {{2, 508, 354.5, "spr_btn_long", 12, game::scr_yes_exit}},
                  {{1, 512, 224.5, 14}}, {}},
        kind_case{"rate_us", 1.5, true,
                  {{0, 373, 375.5, "spr_dlg_btn", 6, game::scr_rate},
                   {1, 656, 375.5, "spr_btn_long", 10, game::scr_feedback}},
                  {{0, 512, 246.5, 11}},
                  {{0, 69, -131.5, "spr_dlg_pic"}}},
        kind_case{"start_lang", 2, false,
                  {{4, 277, 397.5, "spr_dlg_btn", 17, game::scr_retry_download},
                   {5, 511, 397.5, "spr_dlg_btn", 18, game::scr_def_lang},
                   {6, 746, 397.5, "spr_dlg_btn", 19, game::scr_another_lang}},
                  {{3, 512, 294.5, 20}},
                  {{2, 512, 194.5, "no_inet"}}},
        kind_case{"no_such_kind", 1.5, true, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.kind); });

// --- closing -------------------------------------------------------------------------------------------------------

enum class way { close_button, dimmer, back_key, frame, button };

struct close_case {
  // The test name; the kind cannot serve here because several cases share it.
  const char* what;
  const char* kind;
  way how;
  int button;  // for way::button
  // True expects no piece left at all, false expects as many pieces as before.
  bool closes;
};

class DialogClosing : public ::testing::TestWithParam<close_case> {};

// Runs offline, so that the retry button of "start_lang" has no network to go on with and its
// dialog must stay. The pieces are counted before the event to have something to compare with.
TEST_P(DialogClosing, ClosesByItsWaysAndOnlyByThem) {
  const close_case c = GetParam();
  dialog_game d({.system = "android", .name = "closing", .offline = true});
  d.open(c.kind);
  const int open_pieces = d.pieces();
  switch (c.how) {
    case way::close_button: {
      auto dlg = d.b.w.first<game::obj_dlg>();
      ASSERT_TRUE(dlg->ist);
      // Copied before the tap, since closing the dialog removes the button these values belong to.
      const double x = dlg->ist->x, y = dlg->ist->y;
      d.b.tap(x, y);
      d.b.frames(PRESS_FRAMES);
      break;
    }
    // Unlike the buttons, the dimmer, the back key and the frame have no press animation to wait
    // for, so two frames are enough.
    case way::dimmer: d.b.tap(OUTSIDE_X, OUTSIDE_Y); d.b.frames(2); break;
    case way::back_key: d.b.key("Backspace"); d.b.frames(2); break;
    case way::frame: d.b.tap(ON_FRAME_X, ON_FRAME_Y); d.b.frames(2); break;
    case way::button: d.press_button(c.button); break;
  }
  if (c.closes) {
    EXPECT_EQ(d.pieces(), 0);
  } else {
    EXPECT_EQ(d.pieces(), open_pieces);
  }
  // Closing is not agreeing: even the "exit" dialog must go away without ending the program.
  EXPECT_FALSE(d.b.w.exit_requested());
}

// The button column holds piece numbers, not positions, and its 0 is a mere filler for the other
// ways. For "start_lang" only button 6 closes here; button 5, which also changes the language and
// the scene, is tested with DefaultLanguage.
INSTANTIATE_TEST_SUITE_P(
    Ways, DialogClosing,
    ::testing::Values(close_case{"exit_close_button", "exit", way::close_button, 0, true},
                      close_case{"exit_dimmer", "exit", way::dimmer, 0, true},
                      close_case{"exit_back_key", "exit", way::back_key, 0, true},
                      close_case{"exit_frame_keeps_it", "exit", way::frame, 0, false},
                      close_case{"no_inet_ok", "no_inet", way::button, 3, true},
                      close_case{"no_inet_close_button", "no_inet", way::close_button, 0, true},
                      close_case{"no_inet_dimmer", "no_inet", way::dimmer, 0, true},
                      close_case{"no_inet_back_key", "no_inet", way::back_key, 0, true},
                      close_case{"rate_us_close_button", "rate_us", way::close_button, 0, true},
                      close_case{"rate_us_dimmer", "rate_us", way::dimmer, 0, true},
                      close_case{"rate_us_back_key", "rate_us", way::back_key, 0, true},
                      close_case{"start_lang_back_key_does_nothing", "start_lang", way::back_key, 0, false},
                      close_case{"start_lang_dimmer_does_nothing", "start_lang", way::dimmer, 0, false},
                      close_case{"start_lang_retry_offline_stays", "start_lang", way::button, 4, false},
                      close_case{"start_lang_another_language", "start_lang", way::button, 6, true},
                      close_case{"unknown_kind_close_button", "no_such_kind", way::close_button, 0, true},
                      close_case{"unknown_kind_back_key", "no_such_kind", way::back_key, 0, true}),
    [](const auto& info) { return std::string(info.param.what); });

// Both dialogs are opened before a frame passes, so they become complete together, each with a
// dimmer of its own. One event must then clear both, and each way of closing gets a new game.
TEST(Dialogs, TwoOpenDialogsCloseTogether) {
  for (way how : {way::close_button, way::dimmer, way::back_key}) {
    dialog_game d({.system = "android", .name = "two"});
    game::open_dialog(d.b.w, "no_inet");
    game::open_dialog(d.b.w, "exit");
    d.b.frames(2);
    ASSERT_EQ(d.b.w.count<game::obj_dlg>(), 2);
    ASSERT_EQ(d.b.w.count<game::obj_screen_locker>(), 2);
    if (how == way::close_button) {
      // Only the last dialog in the list has its close button tapped; the other one has to go
      // without being touched.
      auto front = d.b.w.all<game::obj_dlg>().back();
      const double x = front->ist->x, y = front->ist->y;
      d.b.tap(x, y);
      d.b.frames(PRESS_FRAMES);
    } else if (how == way::dimmer) {
      d.b.tap(OUTSIDE_X, OUTSIDE_Y);
      d.b.frames(2);
    } else {
      d.b.key("Backspace");
      d.b.frames(2);
    }
    EXPECT_EQ(d.pieces(), 0) << "no dimmer, close button or piece of either dialog may stay";
    EXPECT_FALSE(game::dialog_exists(d.b.w));
  }
}

// The button outside the dialog is created first, so it is already there when the dialog opens,
// and it must be enabled once button 3 has closed the dialog.
TEST(Dialogs, ClosingGivesInputBackToTheOtherButtons) {
  dialog_game d({.system = "android", .name = "buttons_back"});
  auto other = d.b.w.instance_create<game::obj_btn>(100, 500);
  d.open("no_inet");
  d.press_button(3);
  EXPECT_TRUE(other->mt_enable);
}

// No way of closing is used here: the change of scene alone has to remove the dialog, its dimmer
// and its close button.
TEST(Dialogs, TheSceneEndTakesTheDialogAlong) {
  dialog_game d({.system = "android", .name = "scene_end"});
  d.open("rate_us");
  d.b.go("rm_free_res");
  EXPECT_EQ(d.pieces(), 0);
}

// --- actions -------------------------------------------------------------------------------------------------------

TEST(DialogActions, YesEndsTheProgramWithStatusZero) {
  dialog_game d({.system = "android", .name = "yes"});
  d.open("exit");
  // The request is only recorded in the world, so the test can go on and read the exit code.
  d.press_button(2);
  EXPECT_TRUE(d.b.w.exit_requested());
  EXPECT_EQ(d.b.w.exit_code(), 0);
}

struct rate_case {
  const char* system;
  const char* address;
};

class RateAction : public ::testing::TestWithParam<rate_case> {};

TEST_P(RateAction, ClosesOpensTheStorePageAndKeepsTheRating) {
  const rate_case c = GetParam();
  dialog_game d({.system = c.system, .name = "rate"});
  d.open("rate_us");
  d.press_button(0);
  // The address is opened by a service working in the background, so the list may be read only
  // after the services are idle.
  d.b.services.wait_idle();
  EXPECT_EQ(d.pieces(), 0);
  {
    std::lock_guard lock(d.b.opener->m);
    // Compares the whole list, so a second opening would fail the test as well as a wrong address.
    EXPECT_EQ(d.b.opener->opened, std::vector<std::string>{c.address});
  }
  const auto saved = d.b.saved_store(game::SETTING_FILE);
  ASSERT_TRUE(saved);
  // The fallback is 0, so a store saved without the key fails here too.
  EXPECT_EQ(engine::kv_number(*saved, "rate", 0), 1);
}

INSTANTIATE_TEST_SUITE_P(Systems, RateAction,
                         ::testing::Values(rate_case{"android", "market://details?id=example.crayonzoo"},
                                           rate_case{"ios", "itms-apps://apps.apple.com/app/id0000000000"}),
                         [](const auto& info) { return std::string(info.param.system); });

TEST(DialogActions, FeedbackOpensTheFeedbackAddressAndLeavesTheDialogOpen) {
  dialog_game d({.system = "android", .name = "feedback"});
  d.open("rate_us");
  const int open_pieces = d.pieces();
  d.press_button(1);
  d.b.services.wait_idle();
  // Held to the end of the test; being declared after d, it is released before the game is taken
  // down.
  std::lock_guard lock(d.b.opener->m);
  EXPECT_EQ(d.b.opener->opened, std::vector<std::string>{"mailto:feedback@crayonzoo.example"});
  EXPECT_EQ(d.pieces(), open_pieces);
}

struct def_lang_case {
  const char* before;
  const char* entered_from;  // the scene before the language scene
  const char* destination;
};

class DefaultLanguage : public ::testing::TestWithParam<def_lang_case> {};

TEST_P(DefaultLanguage, EnglishIsKeptAndTheGameGoesOn) {
  const def_lang_case c = GetParam();
  dialog_game d({.system = "android", .name = "def_lang"});
  // The language and the previous scene are set by hand, because the test opens the dialog without
  // passing through the language scene. The destination has to follow from room_pre.
  d.b.g().current_mod = c.before;
  d.b.g().room_pre = c.entered_from;
  d.open("start_lang");
  d.press_button(5);
  // Gives the change of scene time to happen before room() is read.
  d.b.frames(5);
  // The language is checked twice, in the running game and in the saved settings, since either
  // could change without the other.
  EXPECT_EQ(d.b.g().current_mod, "en");
  const auto saved = d.b.saved_store(game::SETTING_FILE);
  ASSERT_TRUE(saved);
  EXPECT_EQ(engine::kv_text(*saved, "lang", ""), "en");
  EXPECT_EQ(d.b.w.room(), c.destination);
  EXPECT_EQ(d.pieces(), 0);
}

INSTANTIATE_TEST_SUITE_P(From, DefaultLanguage,
                         // Sent by the boot to update a language, the child goes on to the menu, not past the gate.
                         ::testing::Values(def_lang_case{"XX", "rm_start", "rm_menu"},
                                           def_lang_case{"de", "rm_parental", "rm_parental"},
                                           def_lang_case{"de", "rm_start", "rm_menu"}),
                         [](const auto& info) {
                           // Both parts are needed for a unique name: "de" and "rm_start" each
                           // occur in two cases.
                           return std::string(info.param.before) + "_from_" + info.param.entered_from;
                         });

// --- message limiter -----------------------------------------------------------------------------------------------

TEST(MessageLimiter, OneMessagePerThreeSecondsPerDialog) {
  dialog_game d({.system = "android", .name = "limiter"});
  d.open("start_lang");
  // (seconds since the first call, shown)
  const std::vector<std::pair<double, bool>> calls{{0, true},    {1, false},  {2.9, false},
                                                   {3.05, true}, {4, false},  {6.2, true}};
  double now = 0;
  for (const auto& [at, shown] : calls) {
    // The times count from the first call, so only the difference is waited. The message at 3.05
    // starts a new span, which refuses 4 and has run out by 6.2. Refused calls do not prolong it:
    // 3.05 is only 0.15 after the refusal at 2.9.
    d.b.seconds(at - now);
    now = at;
    EXPECT_EQ(game::dialog_message(d.b.w, game::NETWORK_MESSAGE), shown) << "at " << at << " s";
  }
}

TEST(MessageLimiter, TheRetryButtonOfflineShowsTheMessageOnceHoweverOftenPressed) {
  dialog_game d({.system = "android", .name = "limiter_retry", .offline = true});
  d.open("start_lang");
  // Offline the dialog stays open after each press, so the same button can be pressed again and
  // the same limiter keeps counting.
  for (int i = 0; i < 4; ++i) d.press_button(4);  // about 0.9 s of pressing
  EXPECT_EQ(d.b.logged_count("toast: Check your network connection"), 1);
  d.b.seconds(3);
  d.press_button(4);
  // The log is never emptied, so 2 means one new message after the pause.
  EXPECT_EQ(d.b.logged_count("toast: Check your network connection"), 2);
}

TEST(MessageLimiter, WithoutADialogTheMessageAlwaysShows) {
  // No dialog is opened, and the limit belongs to a dialog, so two calls with no time between them
  // must both show the message.
  dialog_game d({.system = "android", .name = "limiter_none"});
  EXPECT_TRUE(game::dialog_message(d.b.w, game::NETWORK_MESSAGE));
  EXPECT_TRUE(game::dialog_message(d.b.w, game::NETWORK_MESSAGE));
}

}  // namespace
