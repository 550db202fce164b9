// The grown-up scene: where its buttons stand, the links' addresses for each system kind, rating and the
// other-games page online and offline, the language button, the back button and Back key, and the sound and
// music switches with the music that really plays.
#include <gtest/gtest.h>

#include "engine/storage/store.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/build_settings.hpp"
#include "game/dialogs/obj_dlg.hpp"
#include "game/dialogs/open_dialog.hpp"
#include "game/parental/parental_scene.hpp"
#include "game/services/bare_game.hpp"
#include "game/services/services_host.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/sound_calls.hpp"
#include "game/shell/stores.hpp"

namespace {

namespace bs = game::build_settings;
using test_support::bare_game;
using test_support::bare_options;

// Drives the parental scene in a bare game the way a finger would: tests tap buttons, give the
// click time to act, then read back the opened addresses, the globals, the saved settings and the
// sounds. scene_game builds the world and carries the helpers for pressing and reading back.
// PRESS_FRAMES is the wait allowed after a tap. The scenes are empty shells here, so a test that
// enters rm_parental again must also call create_parental again.
constexpr int PRESS_FRAMES = 12;

struct scene_game {
  // The order matters: the first frame makes the boot scene current, and create_parental runs
  // after go has entered rm_parental, whose shell creates nothing itself. The last frame lets the
  // new buttons run once before a test taps them.
  explicit scene_game(const bare_options& o) : b(o) {
    b.frame();
    host = b.w.instance_create<game::services_host>(1, 1);
    game::create_sound_manager(b.w);
    b.go("rm_parental");
    game::create_parental(b.w);
    b.frame();
  }
  template <class T>
  engine::handle<T> only() {
    // A wrong count records a failure and the test goes on. With no entity the caller gets an
    // empty handle and must test it before use; with several it gets the first.
    auto all = b.w.all<T>();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? engine::handle<T>{} : all.front();
  }
  template <class T>
  void press() {
    auto e = only<T>();
    // ASSERT returns from press but not from the calling test, which runs on with nothing tapped.
    ASSERT_TRUE(e);
    // The tap takes two frames, down and up, and the wait adds twelve, so the button has fourteen
    // frames in which to act.
    b.tap(e->x, e->y);
    b.frames(PRESS_FRAMES);
  }
  // Both links are of one type, so only<T> cannot pick one. They are told apart by x, 512 or 768,
  // on their common row.
  void press_link(double x) {
    b.tap(x, 370);
    b.frames(PRESS_FRAMES);
  }
  std::vector<std::string> opened() {
    // Waiting for idle services lets an opening still under way reach the list, which the opener
    // fills under the same mutex.
    b.services.wait_idle();
    std::lock_guard lock(b.opener->m);
    return b.opener->opened;
  }
  double saved_rate() {
    // A missing file and a missing key both give 0, just like a saved 0, so a result of 1 is the
    // one that proves a save.
    const auto m = b.saved_store(game::SETTING_FILE);
    return m ? engine::kv_number(*m, "rate", 0) : 0;
  }
  bare_game b;
  engine::handle<game::services_host> host;
};

TEST(ParentalScene, ButtonsStandWhereTheLayoutPutsThem) {
  scene_game s({.system = "desktop", .name = "layout"});
  struct at {
    double x, y;
  };
  // A failed ASSERT leaves just this lambda, so one missing button does not hide the positions of
  // the others.
  auto expect_at = [](auto h, at want, const char* what) {
    ASSERT_TRUE(h) << what;
    EXPECT_EQ(h->x, want.x) << what;
    EXPECT_EQ(h->y, want.y) << what;
  };
  expect_at(s.only<game::obj_btnBackParental>(), {60, 50}, "back");
  expect_at(s.only<game::obj_btnSound>(), {870, 50}, "sound");
  expect_at(s.only<game::obj_btnMusic>(), {964, 50}, "music");
  expect_at(s.only<game::obj_rate_it>(), {290, 230}, "rate");
  expect_at(s.only<game::obj_btnOther>(), {600, 230}, "other games");
  expect_at(s.only<game::obj_lang_menu>(), {256, 370}, "language");
  expect_at(s.only<game::obj_btnSavePictures>(), {850, 230}, "save pictures");
  auto links = s.b.w.all<game::obj_frame_link>();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0]->x, 512);
  EXPECT_EQ(links[0]->depth, -41);
  EXPECT_EQ(links[1]->x, 768);
  EXPECT_EQ(links[1]->depth, -42);
  for (auto l : links) {
    EXPECT_EQ(l->y, 370);
    EXPECT_EQ(l->btn_align_type, -1);
    EXPECT_EQ(l->text_color, game::LINK_TEXT_COLOUR);
    // The link's image is its text, fitted into 250 x 40.
    const game::sprite_ref img{l->image.sprite, -1};
    // The lower bound is needed because an empty image would also pass both upper limits.
    EXPECT_GT(game::sprite_width(s.b.w, img), 0);
    EXPECT_LE(game::sprite_width(s.b.w, img), 250);
    EXPECT_LE(game::sprite_height(s.b.w, img), 40);
  }
  EXPECT_EQ(s.only<game::obj_lang_menu>()->depth, -20);
}

TEST(ParentalScene, LinkTextImagesEndWithTheScene) {
  scene_game s({.system = "desktop", .name = "link_images"});
  // The ids are plain numbers, so they can still be looked up in the renderer once the scene and
  // its links have gone.
  std::vector<int> made;
  for (auto l : s.b.w.all<game::obj_frame_link>()) made.push_back(l->image.sprite);
  s.b.go("rm_menu");
  for (int id : made) EXPECT_FALSE(s.b.gfx.image_exists(id));
}

struct link_case {
  const char* system;
  std::string privacy, terms, developer, store;
};

// GoogleTest finds this by its parameter type and prints the system's name instead of the struct's
// bytes.
void PrintTo(const link_case& c, std::ostream* os) { *os << c.system; }

class LinkAddresses : public ::testing::TestWithParam<link_case> {};

TEST_P(LinkAddresses, EachButtonOpensItsAddressForTheSystemInForce) {
  const link_case c = GetParam();
  scene_game s({.system = c.system, .name = std::string("links_") + c.system});
  // The presses follow the order of the expected list: privacy, terms, developer page, store. The
  // list is compared whole, so a missing, doubled or misplaced opening fails.
  s.press_link(512);
  s.press_link(768);
  s.press<game::obj_btnOther>();
  s.press<game::obj_rate_it>();
  EXPECT_EQ(s.opened(), (std::vector<std::string>{c.privacy, c.terms, c.developer, c.store}));
  EXPECT_EQ(s.b.w.count<game::obj_dlg>(), 0);
}

// Android and desktop expect this same store address; iOS has constants of its own for all four
// addresses.
const std::string PACKAGE = "market://details?id=" + std::string(bs::ANDROID_PACKAGE_NAME);
INSTANTIATE_TEST_SUITE_P(
    Systems, LinkAddresses,
    ::testing::Values(link_case{"android", std::string(bs::PRIVACY_POLICY_URL), std::string(bs::TERMS_OF_USE_URL),
                                std::string(bs::DEVELOPER_PAGE_URL_ANDROID), PACKAGE},
                      link_case{"desktop", std::string(bs::PRIVACY_POLICY_URL), std::string(bs::TERMS_OF_USE_URL),
                                std::string(bs::DEVELOPER_PAGE_URL_ANDROID), PACKAGE},
                      link_case{"ios", std::string(bs::PRIVACY_POLICY_URL_IOS), std::string(bs::TERMS_OF_USE_URL_IOS),
                                std::string(bs::DEVELOPER_PAGE_URL_IOS), std::string(bs::STORE_PAGE_URL_IOS)}),
    [](const auto& info) { return std::string(info.param.system); });

TEST(ParentalScene, OfflineRatingShowsNoConnectionAndLeavesRateAtZero) {
  scene_game s({.system = "android", .name = "rate_offline", .offline = true});
  s.press<game::obj_rate_it>();
  s.b.frames(2);
  auto d = s.b.w.first<game::obj_dlg>();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->name, "no_inet");
  // Checked in memory and on disk, because a rate of 1 stops the later rating offer on Android,
  // and a failed attempt must not do that.
  EXPECT_EQ(engine::kv_number(s.b.g().setting, "rate", 0), 0);
  EXPECT_EQ(s.saved_rate(), 0);
  EXPECT_TRUE(s.opened().empty());
}

TEST(ParentalScene, OfflineOtherGamesShowsNoConnectionAndOpensNothing) {
  scene_game s({.system = "android", .name = "other_offline", .offline = true});
  s.press<game::obj_btnOther>();
  s.b.frames(2);
  ASSERT_TRUE(s.b.w.first<game::obj_dlg>());
  EXPECT_EQ(s.b.w.first<game::obj_dlg>()->name, "no_inet");
  EXPECT_TRUE(s.opened().empty());
  // The links open their pages without asking about the connection.
  game::close_dialog(s.b.w);
  s.b.frame();
  s.press_link(512);
  EXPECT_EQ(s.opened(), std::vector<std::string>{std::string(bs::PRIVACY_POLICY_URL)});
}

TEST(ParentalScene, OnlineRatingOpensTheStoreAndKeepsRateOne) {
  scene_game s({.system = "android", .name = "rate_online"});
  s.press<game::obj_rate_it>();
  EXPECT_EQ(s.opened(), std::vector<std::string>{PACKAGE});
  EXPECT_EQ(engine::kv_number(s.b.g().setting, "rate", 0), 1);
  EXPECT_EQ(s.saved_rate(), 1) << "saved at once, not at the next settings write";
}

TEST(ParentalScene, RatingFromTheRatingDialogClosesItBeforeTheStoreOpens) {
  scene_game s({.system = "android", .name = "rate_dialog"});
  game::open_dialog(s.b.w, "rate_us");
  s.b.frames(2);
  // Button 0 is the one that leads to the store. The tap runs frames in which the dialog can
  // close, so the loop ends there instead of going on through the handles.
  for (auto btn : s.b.w.all<game::obj_dlg_btn>())
    if (btn->ind == 0) {
      s.b.tap(btn->x, btn->y);
      break;
    }
  s.b.frames(PRESS_FRAMES);
  EXPECT_EQ(s.b.w.count<game::obj_dlg>() + s.b.w.count<game::obj_dlg_btn>(), 0);
  EXPECT_EQ(s.opened(), std::vector<std::string>{PACKAGE});
  EXPECT_EQ(s.saved_rate(), 1);
}

TEST(ParentalScene, BackButtonAndBackKeyReturnToTheMenu) {
  {
    // Each block has its own game and scratch folder, so the first block's room_next_ cannot
    // satisfy the second block's check.
    scene_game s({.system = "desktop", .name = "back_button"});
    s.press<game::obj_btnBackParental>();
    EXPECT_EQ(s.b.g().room_next_, "rm_menu");
  }
  {
    scene_game s({.system = "desktop", .name = "back_key"});
    s.b.key("Backspace");
    EXPECT_EQ(s.b.g().room_next_, "rm_menu");
  }
}

TEST(ParentalScene, BackKeyClosesAnOpenDialogFirst) {
  scene_game s({.system = "android", .name = "back_dialog", .offline = true});
  s.press<game::obj_rate_it>();
  s.b.frames(2);
  ASSERT_EQ(s.b.w.count<game::obj_dlg>(), 1);
  // One press is spent on the dialog; the room check shows that it does not leave the scene as
  // well.
  s.b.key("Backspace");
  EXPECT_EQ(s.b.w.count<game::obj_dlg>(), 0);
  EXPECT_NE(s.b.g().room_next_, "rm_menu");
}

TEST(ParentalScene, LanguageButtonShowsTheCurrentFlagAndGoesToTheLanguageScene) {
  scene_game s({.system = "desktop", .name = "lang_button"});
  // The constructor has already built the scene's buttons, so the new language is seen by leaving
  // the scene and building it again.
  s.b.g().current_mod = "de";
  s.b.go("rm_free_res");
  s.b.go("rm_parental");
  game::create_parental(s.b.w);
  s.b.frame();
  auto l = s.only<game::obj_lang_menu>();
  ASSERT_TRUE(l);
  const game::sprite_ref flag = game::cached_sprite(s.b.w, "spr_lang_menu");
  EXPECT_EQ(l->image.sprite, flag.image);
  EXPECT_FALSE(s.b.logged("lang/spr_lang_de.png")) << "the flag loads without an error";
  s.press<game::obj_lang_menu>();
  EXPECT_EQ(s.b.g().room_next_, "rm_langSel");
  EXPECT_TRUE(engine::kv_bool(s.b.g().metrica, "first_action_menu", false));
}

TEST(ParentalScene, ALanguageCodeThatIsNoCodeNeverBecomesAPath) {
  scene_game s({.system = "desktop", .name = "lang_bad_code"});
  // The language code becomes part of a file name, as "de" does in lang/spr_lang_de.png. A code
  // with path parts must not get that far, yet the button still has to end up with the cached
  // image.
  s.b.g().current_mod = "../../x";
  s.b.go("rm_free_res");
  s.b.go("rm_parental");
  game::create_parental(s.b.w);
  s.b.frame();
  EXPECT_FALSE(s.b.logged("../../x"));
  EXPECT_EQ(s.only<game::obj_lang_menu>()->image.sprite, game::cached_sprite(s.b.w, "spr_lang_menu").image);
}

TEST(ParentalScene, SoundSwitchSilencesEveryLaterSound) {
  scene_game s({.system = "desktop", .name = "sound_off"});
  s.press<game::obj_btnSound>();
  EXPECT_FALSE(s.b.g().sound);
  EXPECT_EQ(s.only<game::obj_btnSound>()->image_index, 0);
  const auto m = s.b.saved_store(game::SETTING_FILE);
  ASSERT_TRUE(m);
  // The fallback of 1 makes a missing key fail, so the 0 must really be in the file.
  EXPECT_EQ(engine::kv_number(*m, "sound", 1), 0);
  s.b.mixer.clear_recorded();
  // The next button's click, a voice, and the menu's music: none sounds.
  s.press<game::obj_btnMusic>();
  s.press<game::obj_btnMusic>();
  s.b.g().sound_manager->play_file_snd("snd_click");
  s.b.go("rm_menu");
  EXPECT_TRUE(s.b.mixer.recorded().empty());
}

bool menu_music_playing(bare_game& b) { return b.g().sound_manager->_is_playing(game::MENU_MUSIC); }

TEST(ParentalScene, MusicSwitchStopsTheMenuMusicAtOnceAndStartsItAgain) {
  scene_game s({.system = "desktop", .name = "music_switch"});
  // The menu plays its music; a switch placed there shows the stop is immediate.
  s.b.go("rm_menu");
  ASSERT_TRUE(menu_music_playing(s.b));
  auto sw = s.b.w.instance_create<game::obj_btnMusic>(300, 300);
  s.b.tap(300, 300);
  // The loop stops after the frame that clears the music flag, so the checks below see the state
  // at the end of that very frame. The count bounds the wait if no click comes.
  for (int i = 0; i < PRESS_FRAMES && s.b.g().music; ++i) {
    EXPECT_TRUE(menu_music_playing(s.b)) << "still on before the click";
    s.b.frame();
  }
  EXPECT_FALSE(s.b.g().music);
  EXPECT_FALSE(menu_music_playing(s.b)) << "stopped in the frame of the click";
  EXPECT_EQ(sw->image_index, 0);
  const auto m = s.b.saved_store(game::SETTING_FILE);
  ASSERT_TRUE(m);
  EXPECT_EQ(engine::kv_number(*m, "music", 1), 0);
  s.b.go("rm_free_res");
  s.b.go("rm_menu");
  EXPECT_FALSE(menu_music_playing(s.b)) << "the next menu stays quiet";

  sw = s.b.w.instance_create<game::obj_btnMusic>(300, 300);
  s.b.tap(300, 300);
  s.b.frames(PRESS_FRAMES);
  EXPECT_TRUE(s.b.g().music);
  EXPECT_TRUE(menu_music_playing(s.b));
  EXPECT_EQ(sw->image_index, 1);
  EXPECT_EQ(s.b.mixer.recorded().back().name, game::MENU_MUSIC);
  EXPECT_TRUE(s.b.mixer.recorded().back().loop);
}

}  // namespace
