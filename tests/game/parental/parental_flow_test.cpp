// The grown-up area in a whole game: through the gate from the menu into the grown-up scene, the switches that
// outlive a restart, and the child's pictures saved for the parents (one PNG per painted animal, never
// replacing a file that is there, never through a link).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "engine/gfx/png_io.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/menu/menu_scene.hpp"
#include "game/menu/obj_quennet_menu_ctr.hpp"
#include "game/parental/captcha.hpp"
#include "game/parental/parental_scene.hpp"
#include "game/parental/save_pictures.hpp"
#include "game/services/services_host.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/shell/sound_calls.hpp"
#include "support/game_harness.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::game_harness;

// Long enough for a button's press animation to end and its action to run.
constexpr int PRESS_FRAMES = 12;

// Two harnesses built from the same name and data folder, one after the other, stand for a
// restart: what the first one saved is what the second one reads.
test_support::harness_options options(const std::string& name, const fs::path& data) {
  test_support::harness_options o;
  o.name = name;
  o.data = data;
  return o;
}

// For the menu the room's name is not enough: its controller must exist too, or a tap could come
// before the menu is there to take it. Gives false when the limit runs out, so callers assert on
// it.
bool wait_for(game_harness& h, const std::string& room) {
  return h.until([&] { return h.w.room() == room && (room != "rm_menu" || h.w.first<game::obj_quennet_menu_ctr>()); },
                 3000);
}

void press(game_harness& h, double x, double y) {
  h.tap(x, y);
  h.frames(PRESS_FRAMES);
}

// Menu -> grown-up button -> the gate, answered with the number its buttons show for the sum.
void enter_grown_up_scene(game_harness& h) {
  // A failed ASSERT in a helper returns from the helper only; the calling test goes on.
  ASSERT_TRUE(wait_for(h, "rm_menu"));
  press(h, 60, 50);
  auto gate = h.w.first<game::obj_captcha>();
  ASSERT_TRUE(gate) << "the grown-up button opens the gate";
  for (auto b : h.w.all<game::obj_capBtn>())
    if (b->num == gate->num3) {
      press(h, b->x, b->y);
      // The right answer ends the gate, so the loop must leave before it reads gate->num3 or
      // another button again.
      break;
    }
  ASSERT_TRUE(wait_for(h, "rm_parental"));
  h.frames(12);  // the cross-fade
}

void write_png(const fs::path& file, int w, int h, engine::gfx::rgba8 c) {
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(engine::gfx::png_save(file.string(), engine::gfx::pixmap(w, h, c)));
}

// A file that cannot be opened gives an empty string, so a test that compares contents first makes
// sure that they are not empty.
std::string bytes_of(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// With the error code, a folder that is missing gives an empty set instead of throwing. Links are
// listed under their own names, not those of their targets.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
  return out;
}

TEST(GrownUpArea, TheGateLeadsInAndTheBackButtonOut) {
  const fs::path data = test_support::scratch_dir("parental_in_out");
  game_harness h(options("parental_in_out", data));
  enter_grown_up_scene(h);
  EXPECT_EQ(h.w.count<game::obj_captcha>(), 0);
  EXPECT_EQ(h.w.count<game::obj_frame_link>(), 2);
  // The default is false, so this holds only if entering the scene has set the flag.
  EXPECT_TRUE(engine::kv_bool(h.g().metrica, "first_enter_pc", false));
  auto back = h.w.first<game::obj_btnBackParental>();
  ASSERT_TRUE(back);
  press(h, back->x, back->y);
  EXPECT_TRUE(wait_for(h, "rm_menu"));
}

// The grown-up area in a language chosen in the language scene: the links and the flag follow it. With
// CZ_PARENTAL_SHOTS set to a folder, the gate and the scene are written there to be looked at.
class GrownUpLanguage : public ::testing::TestWithParam<std::string> {};

TEST_P(GrownUpLanguage, LinksAndFlagFollowTheLanguageChosen) {
  const std::string lang = GetParam();
  const fs::path data = test_support::scratch_dir("parental_lang_" + lang);
  test_support::harness_options o = options("parental_lang_" + lang, data);
  o.lang = lang;
  o.window_w = 1280;
  o.window_h = 720;
  game_harness h(o);
  if (lang != "en") {
    // A first start in another language goes to the language scene; choosing there is that scene's work.
    ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_langSel"; }, 3000));
    // The language must be set before the room changes, so that the menu is entered with it.
    h.g().current_mod = lang;
    game::room_goto_ext(h.w, "rm_menu", 0, true);
  }
  ASSERT_TRUE(wait_for(h, "rm_menu"));
  h.frames(30);
  press(h, 60, 50);
  ASSERT_EQ(h.w.count<game::obj_captcha>(), 1);
  const char* shots = std::getenv("CZ_PARENTAL_SHOTS");
  if (shots) h.shot(fs::path(shots) / ("gate_" + lang + ".png"));
  for (auto b : h.w.all<game::obj_capBtn>())
    if (b->num == h.w.first<game::obj_captcha>()->num3) {
      press(h, b->x, b->y);
      break;
    }
  ASSERT_TRUE(wait_for(h, "rm_parental"));
  h.frames(15);
  if (shots) h.shot(fs::path(shots) / ("parental_" + lang + ".png"));

  const std::string privacy = game::loc_text(h.w, "privacy_policy");
  ASSERT_FALSE(privacy.empty());
  // In UTF-8 each byte of a character outside ASCII has its top bit set: Arabic alef is D8 A7,
  // while English letters stay below 80. So the English text must have no such byte and the Arabic
  // one at least one, which shows a text that fell back to English.
  EXPECT_EQ(std::any_of(privacy.begin(), privacy.end(), [](char c) { return (c & 0x80) != 0; }), lang != "en")
      << "the link speaks " << lang << ": " << privacy;
  auto flag = h.w.first<game::obj_lang_menu>();
  ASSERT_TRUE(flag);
  EXPECT_FALSE(h.logged("lang/spr_lang_" + lang + ".png")) << "no load error for the flag";
  EXPECT_GE(flag->image.sprite, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, GrownUpLanguage, ::testing::Values("en", "ar"),
                         [](const auto& info) { return info.param; });

// The first game lives in its own block, so it has ended before the second one opens the same data
// folder.
TEST(GrownUpArea, SoundOffSilencesEveryLaterSoundAndSurvivesARestart) {
  const fs::path data = test_support::scratch_dir("parental_sound");
  {
    game_harness h(options("parental_sound", data));
    enter_grown_up_scene(h);
    auto sw = h.w.first<game::obj_btnSound>();
    ASSERT_TRUE(sw);
    press(h, sw->x, sw->y);
    EXPECT_FALSE(h.g().sound);
    // The clicks on the way here were made with sound on; they are dropped so that only what
    // follows the switch is judged.
    h.mixer.clear_recorded();
    auto back = h.w.first<game::obj_btnBackParental>();
    press(h, back->x, back->y);
    ASSERT_TRUE(wait_for(h, "rm_menu"));
    // Gives the menu music time to start, if it were going to.
    h.frames(60);
    EXPECT_TRUE(h.mixer.recorded().empty()) << "neither the back button's click nor the menu music";
  }
  game_harness again(options("parental_sound", data));
  ASSERT_TRUE(wait_for(again, "rm_menu"));
  EXPECT_FALSE(again.g().sound);
  press(again, 60, 50);  // the grown-up button clicks silently
  EXPECT_EQ(again.w.count<game::obj_captcha>(), 1);
  EXPECT_TRUE(again.mixer.recorded().empty());
}

TEST(GrownUpArea, MusicOffStaysOffAfterARestartWhileSoundsGoOn) {
  const fs::path data = test_support::scratch_dir("parental_music");
  {
    game_harness h(options("parental_music", data));
    ASSERT_TRUE(wait_for(h, "rm_menu"));
    // Without this the later checks would also pass in a menu that never plays music.
    ASSERT_TRUE(h.g().sound_manager->_is_playing(game::MENU_MUSIC)) << "the menu plays its music";
    enter_grown_up_scene(h);
    auto sw = h.w.first<game::obj_btnMusic>();
    ASSERT_TRUE(sw);
    press(h, sw->x, sw->y);
    EXPECT_FALSE(h.g().music);
    // The switch stops the music already playing, not just the next start.
    EXPECT_FALSE(h.g().sound_manager->_is_playing(game::MENU_MUSIC));
  }
  game_harness again(options("parental_music", data));
  ASSERT_TRUE(wait_for(again, "rm_menu"));
  again.frames(30);
  EXPECT_FALSE(again.g().music);
  EXPECT_FALSE(again.g().sound_manager->_is_playing(game::MENU_MUSIC));
  // Emptied so that the last sound recorded below can only come from this press.
  again.mixer.clear_recorded();
  press(again, 60, 50);
  // An ASSERT, because back() on an empty list is undefined.
  ASSERT_FALSE(again.mixer.recorded().empty()) << "the click still sounds";
  EXPECT_EQ(again.mixer.recorded().back().name, "snd_click");
}

// A game whose data folder already holds two painted animals, with a pictures folder of its own.
// The files are written before the harness is built, which is why it is held by pointer and made
// in the constructor's body.
struct pictures_game {
  explicit pictures_game(const std::string& name) : data(test_support::scratch_dir(name)) {
    write_png(data / "images/bear/preview_head.png", 60, 50, {230, 10, 10, 255});
    // The cat has a folder but no painted part; the tests expect a picture of it too, so the
    // folder alone makes an animal count as painted.
    fs::create_directories(data / "images/cat");
    // Beside the data folder, not in it. The process id keeps test runs at the same time apart,
    // and the removal below clears what an earlier process with the same id left.
    pictures = data.parent_path() / (name + "-pictures-" + std::to_string(::getpid()));
    fs::remove_all(pictures);
    h = std::make_unique<game_harness>(options(name, data));
    // A copy for the lambda to own, so the hook does not reach back into this struct.
    const fs::path where = pictures;
    h->g().pictures_folder = [where] { return where.string(); };
  }
  // Works only in the grown-up scene, where the button is. The pictures and the toast are checked
  // right after it, so the saving must be done within the press frames.
  void save() {
    auto b = h->w.first<game::obj_btnSavePictures>();
    ASSERT_TRUE(b);
    press(*h, b->x, b->y);
  }
  fs::path folder() const { return pictures / game::PICTURES_SUBFOLDER; }
  // Uses the game's own clock, as the expected name must carry the date the game sees. Attempt 1
  // has no number in its name; the second ends in "-2".
  std::string name(const std::string& animal, int attempt = 1) {
    return game::picture_file_name(animal, h->w.now(), attempt);
  }
  fs::path data, pictures;
  std::unique_ptr<game_harness> h;
};

TEST(SavePictures, OnePngPerPaintedAnimalAsTheMenuShowsIt) {
  pictures_game p("pictures_one");
  enter_grown_up_scene(*p.h);
  // The shared text images are drawn beside the frame loop: in place first, so the count is the saving's alone.
  game::shared_text_image(p.h->w, 0);
  const size_t images_before = p.h->live_images();
  // The rig host keeps the pages of every rig it loaded for its life, by design: they are not the save's.
  const size_t pages_before = p.h->rigs.pages_loaded();
  p.save();
  EXPECT_EQ(names_in(p.folder()), (std::set<std::string>{p.name("bear"), p.name("cat")}));
  EXPECT_EQ(p.h->services.toast_text(), "Saved 2 pictures to " + p.folder().string());
  // The toast's own text image lives while the toast shows; once it has gone, nothing else may be left.
  ASSERT_TRUE(p.h->until([&] { return p.h->services.toast_text().empty(); }, 300)) << "the toast never ends";
  // One more frame, so that the toast's image is released before the count.
  p.h->frames(1);
  // Pages loaded since the first count are taken off: with 40 images before and 3 new pages, 43
  // live images pass and 44 mean a leak.
  EXPECT_EQ(p.h->live_images() - (p.h->rigs.pages_loaded() - pages_before), images_before)
      << "the dressing and the drawing leave no image behind";
  for (const char* animal : {"bear", "cat"}) {
    SCOPED_TRACE(animal);
    engine::gfx::pixmap img;
    ASSERT_TRUE(engine::gfx::png_load((p.folder() / p.name(animal)).string(), img));
    EXPECT_EQ(img.w, game::SAVED_PICTURE_WIDTH);
    EXPECT_GT(img.h, 100);
    int coloured = 0, red = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        const auto c = img.at(x, y);
        ASSERT_EQ(c.a, 255) << "flattened on white";
        // One channel under 200 is enough to count as coloured, so white and very pale edge pixels
        // stay out.
        if (c.r < 200 || c.g < 200 || c.b < 200) ++coloured;
        // The head was painted 230, 10, 10; the limits leave room for scaling and blending.
        if (c.r > 180 && c.g < 60 && c.b < 60) ++red;
      }
    // White in two opposite corners shows that the animal does not run into them.
    EXPECT_EQ(img.at(0, 0), engine::gfx::WHITE);
    EXPECT_EQ(img.at(img.w - 1, img.h - 1), engine::gfx::WHITE);
    EXPECT_GT(coloured, img.w * img.h / 10) << "the animal fills the picture";
    if (std::string(animal) == "bear") {
      EXPECT_GT(red, 1000) << "the bear wears the head the child painted red";
    }
  }
}

TEST(SavePictures, ASecondSaveAddsFilesAndNeverReplacesOrFollowsALink) {
  pictures_game p("pictures_two");
  enter_grown_up_scene(*p.h);
  p.save();
  // Kept before the second save, to show byte for byte that it leaves the first files alone.
  const std::string bear1 = bytes_of(p.folder() / p.name("bear"));
  const std::string cat1 = bytes_of(p.folder() / p.name("cat"));
  ASSERT_FALSE(bear1.empty());
  // Someone left a link where the bear's second picture would go.
  const fs::path victim = p.pictures / "victim.txt";
  std::ofstream(victim) << "keep me";
  // The name is taken by the link, so the bear's next picture must go on to number 3, while the
  // cat's gets number 2. With the first two files and the link itself that makes five names.
  fs::create_symlink(victim, p.folder() / p.name("bear", 2));

  p.save();
  EXPECT_EQ(names_in(p.folder()), (std::set<std::string>{p.name("bear"), p.name("cat"), p.name("bear", 2),
                                                          p.name("bear", 3), p.name("cat", 2)}));
  EXPECT_EQ(bytes_of(p.folder() / p.name("bear")), bear1);
  EXPECT_EQ(bytes_of(p.folder() / p.name("cat")), cat1);
  // A save that wrote through the link would have changed this file.
  EXPECT_EQ(bytes_of(victim), "keep me");
  // The link is still a link: it was neither followed nor replaced by a picture.
  EXPECT_TRUE(fs::is_symlink(p.folder() / p.name("bear", 2)));
  engine::gfx::pixmap img;
  EXPECT_TRUE(engine::gfx::png_load((p.folder() / p.name("bear", 3)).string(), img));
  // The toast counts the pictures of this save, not all those in the folder.
  EXPECT_EQ(p.h->services.toast_text(), "Saved 2 pictures to " + p.folder().string());
}

// Here the folder itself is the link, set before the game first saves. The saving must give up as
// a whole, since any file it wrote would land in the link's target.
TEST(SavePictures, OurFolderBeingALinkIsRefused) {
  pictures_game p("pictures_link");
  const fs::path elsewhere = p.pictures / "elsewhere";
  // Also makes the pictures folder, which must exist before the link can be put in it.
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, p.folder());
  enter_grown_up_scene(*p.h);
  p.save();
  EXPECT_TRUE(names_in(elsewhere).empty());
  EXPECT_EQ(p.h->services.toast_text(), "Could not save the pictures in " + p.folder().string());
}

TEST(SavePictures, NothingPaintedSavesNothingAndSaysSo) {
  const fs::path data = test_support::scratch_dir("pictures_none");
  game_harness h(options("pictures_none", data));
  const fs::path where = data / "Pictures";
  h.g().pictures_folder = [where] { return where.string(); };
  enter_grown_up_scene(h);
  auto b = h.w.first<game::obj_btnSavePictures>();
  ASSERT_TRUE(b);
  press(h, b->x, b->y);
  // The folder is not made ahead of time: with nothing to save, no trace is left.
  EXPECT_FALSE(fs::exists(where));
  EXPECT_EQ(h.services.toast_text(), "No painted animals to save yet");
}

TEST(SavePictures, WithoutAPicturesFolderEachPictureIsOfferedAsADownload) {
  // The browser has no folder of the user's: the same pictures, under the same names, go out as downloads.
  for (const bool accepted : {true, false}) {
    SCOPED_TRACE(accepted ? "the page offers them" : "the page cannot offer them");
    // Each case has its own name, so the second game does not start from the first one's data.
    pictures_game p(accepted ? "pictures_download" : "pictures_no_download");
    std::map<std::string, std::string> offered;
    // Replaces the folder that the constructor set.
    p.h->g().pictures_folder = [] { return std::string(); };
    p.h->g().offer_download = [&](const std::string& name, std::string_view png) {
      // The view is copied, as its bytes need not outlive the call.
      offered[name] = std::string(png);
      return accepted;
    };
    enter_grown_up_scene(*p.h);
    p.save();
    // Two in both cases: when the page refuses the first picture, the second is still offered.
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_TRUE(offered.count(p.name("bear")) && offered.count(p.name("cat")));
    engine::gfx::pixmap img;
    const std::string& bear = offered[p.name("bear")];
    ASSERT_TRUE(engine::gfx::png_decode(reinterpret_cast<const uint8_t*>(bear.data()), bear.size(), img));
    EXPECT_EQ(img.w, game::SAVED_PICTURE_WIDTH);
    EXPECT_EQ(p.h->services.toast_text(),
              accepted ? "Saved 2 pictures to your downloads" : "Could not offer the pictures as downloads");
    // The constructor removed this folder, so if it exists the save has made it.
    EXPECT_FALSE(fs::exists(p.pictures)) << "no folder is made anywhere";
  }
}

TEST(SavePictures, FileNamesCarryTheAnimalAndTheDate) {
  // 2026-12-25 10:00 UTC, with the time zone of the test fixed.
  setenv("TZ", "UTC", 1);
  // Makes the C library read TZ again. The setting is for the whole process and stays for tests
  // that run later in it.
  tzset();
  // The date is the local one: in a zone 14 hours ahead the same moment is midnight and already
  // the next day, so the name would differ without the fixed zone.
  EXPECT_EQ(game::picture_file_name("bear", 1798192800, 1), "bear-2026-12-25.png");
  EXPECT_EQ(game::picture_file_name("bear", 1798192800, 2), "bear-2026-12-25-2.png");
  // The number is written as it is, without padding.
  EXPECT_EQ(game::picture_file_name("hedgehog", 1798192800, 12), "hedgehog-2026-12-25-12.png");
}

}  // namespace
