// The language scene with the real voice-pack service: first starts in other languages (folder and loopback
// HTTP sources), offline starts and the "start_lang" dialog, the flag order, grey flags following the network,
// the update entry, failures half-way and bad bytes, the back button, and stray service answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/services/remote_assets.hpp"
#include "engine/storage/store.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/build_settings.hpp"
#include "game/dialogs/dialog_actions.hpp"
#include "game/dialogs/obj_dlg.hpp"
#include "game/dialogs/open_dialog.hpp"
#include "game/locale/lang_scene.hpp"
#include "game/locale/loc_text.hpp"
#include "game/services/services_host.hpp"
#include "game/shell/save_queue.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/stage/voiceover_tables.hpp"
#include "support/game_harness.hpp"
#include "support/pack_server.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::game_harness;
using test_support::harness_options;
using test_support::scratch_dir;

// A button's press animation runs ten frames before its action.
constexpr int PRESS_FRAMES = 12;

// Each call reads and parses the build's index again, so a caller may take a piece of the result
// or change it without touching another caller's. The ordered type keeps the packs as the file
// lists them.
nlohmann::ordered_json built_index() {
  std::ifstream in(fs::path(CZ_PACKS_DIR) / "index.json");
  return nlohmann::ordered_json::parse(in);
}

// A pack source folder holding the build's packs of `codes`, listed in that order.
fs::path make_source(const std::string& name, const std::vector<std::string>& codes) {
  const fs::path dir = scratch_dir(name + "-source");
  const auto all = built_index();
  nlohmann::ordered_json packs = nlohmann::ordered_json::object();
  // A code given twice is taken once: for "ru" the first-start test passes "ru", "ru", "fr", and a
  // second copy would throw, because fs::copy is given no option for files that already exist.
  for (const auto& code : codes) {
    const std::string pack = "sound/" + code;
    if (packs.contains(pack)) continue;
    packs[pack] = all["packs"][pack];
    // fs::copy makes the last folder of its target but not the folders above it, so "sound" has to
    // be there first.
    fs::create_directories(dir / "sound");
    fs::copy(fs::path(CZ_PACKS_DIR) / pack, dir / pack, fs::copy_options::recursive);
  }
  // The order of `codes` survives into the file because the object is an ordered one; plain json
  // would sort the packs by name, and the flag order tests could no longer tell the source's order
  // from the alphabet.
  std::ofstream(dir / "index.json") << nlohmann::ordered_json{{"version", 1}, {"packs", packs}}.dump(1);
  return dir;
}

// A writable data folder whose settings already hold a language, written under the key the game
// itself reads with. "XX" is how the tests ask for a first start with no language chosen; a real
// code such as "en" takes the boot to the menu. The storage object is gone before the harness
// opens the same folder.
fs::path make_data(const std::string& name, const std::string& stored_lang) {
  const fs::path data = scratch_dir(name + "-data");
  engine::storage s(CZ_ASSETS_DIR, data);
  engine::kv_save(s, "setting.json", {{"lang", stored_lang}, {"music", 1}, {"sound", 1}, {"rate", 0}, {"run", 0}},
                  game::build_settings::STORE_KEY);
  return data;
}

// `lang` is the language the device reports, which is separate from the stored one in `data`.
// `source` is either a folder path or the base address of a pack_server.
harness_options options(const std::string& name, const std::string& lang, const fs::path& data,
                        const std::string& source) {
  harness_options o;
  o.system = "android";
  o.lang = lang;
  o.name = name;
  o.data = data;
  o.pack_source = source;
  return o;
}

// The loopback server of the services tests; `extra` asks it to misbehave.
using test_support::pack_server;

// The handle is empty until the scene has made its control, so waits for the scene test it
// together with the room name before anything is read through it.
engine::handle<game::lang_control> ctrl(game_harness& h) { return h.w.first<game::lang_control>(); }

// Gives an empty handle when the scene shows no flag for the code, as during a download; tests
// that use the result directly count on the flag being there.
engine::handle<game::obj_btn_lang> flag(game_harness& h, const std::string& code) {
  for (auto f : h.w.all<game::obj_btn_lang>())
    if (f->locale == code) return f;
  return {};
}

std::vector<std::string> flag_order(game_harness& h) {
  auto flags = h.w.all<game::obj_btn_lang>();
  // Reading order of the grid: a smaller x wins whatever the y, so a flag at the bottom of the
  // first column comes before one at the top of the second. The exact comparison of x works as
  // long as flags of one column share the same value.
  std::sort(flags.begin(), flags.end(), [](const auto& a, const auto& b) {
    return a->x != b->x ? a->x < b->x : a->y < b->y;  // columns first, top to bottom
  });
  std::vector<std::string> out;
  for (auto& f : flags) out.push_back(f->locale);
  return out;
}

bool dialog_open(game_harness& h, const std::string& kind) {
  for (auto d : h.w.all<game::obj_dlg>())
    if (d->name == kind) return true;
  return false;
}

// Presses the first button with this action and runs frames until the action has happened, so
// callers can check its effect at once. Nothing is read from the button after the tap and the loop
// is left, since the action may close the dialog and take its buttons along. A missing button is
// recorded as a failure, but the test goes on.
void press_dialog_button(game_harness& h, game::dialog_action use) {
  for (auto b : h.w.all<game::obj_dlg_btn>())
    if (b->use == use) {
      const double x = b->x, y = b->y;
      h.tap(x, y);
      h.frames(PRESS_FRAMES);
      return;
    }
  ADD_FAILURE() << "the dialog has no such button";
}

// A failed ASSERT in a helper ends the helper alone; the calling test carries on and fails at its
// next check. The frames cover the press animation, so the flag's action has run on return.
void press_flag(game_harness& h, const std::string& code) {
  auto f = flag(h, code);
  ASSERT_TRUE(f) << "no flag " << code;
  const double x = f->x, y = f->y;
  h.tap(x, y);
  h.frames(PRESS_FRAMES);
}

// A flag that was not set at all reads as false, so an EXPECT_FALSE on it also holds when the key
// is absent.
bool metrica(game_harness& h, const char* key) { return engine::kv_bool(h.g().metrica, key, false); }

// Files of writable storage under "sound/<code>" and the staging area, for "nothing half-written" checks.
std::vector<std::string> files_under(const fs::path& dir) {
  // A folder that does not exist gives an empty list just like an empty folder, so the "nothing
  // left" checks accept both. The list is sorted because directory iteration has no fixed order
  // and one test compares two listings.
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::exists(dir, ec)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

// The pack's files as the index lists them, installed whole.
void expect_installed(const fs::path& data, const std::string& code) {
  // The entry is copied out of the temporary index; a reference would dangle after this line. An
  // unknown code makes operator[] add a null value, which the is_object check turns into a
  // failure. After that, presence and size of each file are compared, not the contents.
  const auto entry = built_index()["packs"]["sound/" + code];
  ASSERT_TRUE(entry.is_object());
  for (const auto& f : entry["files"]) {
    const fs::path p = data / "sound" / code / f["name"].get<std::string>();
    ASSERT_TRUE(fs::exists(p)) << p;
    EXPECT_EQ(fs::file_size(p), f["size"].get<uint64_t>()) << p;
  }
}

// Seconds of an OGG file, measured by a mixer of the test's own.
double ogg_seconds(const fs::path& p) {
  // A separate mixer measures the file without adding a stream to the one the game under test
  // plays through.
  engine::audio::mixer m;
  const int s = m.create_stream(p);
  const double len = m.stream_length(s);
  m.destroy_stream(s);
  return len;
}

// Opens the colouring stage and waits for the animal's intro voice; the length of the stream it plays.
double stage_intro_seconds(game_harness& h, const std::string& animal) {
  // These two globals are set before the room change so that the stage finds them when it starts.
  // The intro is found by its name in the sound manager's running voices, and the length comes
  // from the game's own mixer, so it tells which file was really opened. If no intro starts within
  // the limit the result is -1, which cannot equal a real length.
  h.g().coloring_animal = animal;
  h.g().source_from_coloring_frame = "repaint";
  game::room_goto_ext(h.w, "rm_quennet", 0, true);
  const std::string intro = game::get_intro_voiceover(animal);
  int stream = -1;
  h.until(
      [&] {
        auto sm = h.g().sound_manager;
        if (!sm) return false;
        auto it = sm->streams_voices.find(intro);
        if (it == sm->streams_voices.end()) return false;
        stream = it->second;
        return true;
      },
      1200);
  return stream >= 0 ? h.mixer.stream_length(stream) : -1;
}

// --- first start in another language ------------------------------------------------------------------------------

struct first_start_case {
  // The language the device reports, which is also the pack the game is expected to fetch.
  const char* lang;
  bool http;
};

class FirstStart : public ::testing::TestWithParam<first_start_case> {};

// Starts with no language stored on a device set to c.lang and touches nothing: the scene has to
// start the download, switch the language and move on to the menu by itself. Then the installed
// files, the saved setting, the texts and the spoken intro are each checked for the new language.
TEST_P(FirstStart, FetchesTheSystemLanguageAndSpeaksIt) {
  const auto c = GetParam();
  const std::string name = std::string("first-") + c.lang + (c.http ? "-http" : "-folder");
  const fs::path src = make_source(name, {"ru", c.lang, "fr"});
  // The HTTP source sends the pack's last files slowly, so the download is seen under way.
  std::vector<std::string> slow;
  const auto files = built_index()["packs"]["sound/" + std::string(c.lang)]["files"];
  // The last three files are slowed: with 20 files, numbers 17, 18 and 19. The count is unsigned,
  // so the pack needs at least three files for the loop to run.
  for (size_t i = files.size() - 3; i < files.size(); ++i)
    slow.insert(slow.end(), {"--slow", "sound/" + std::string(c.lang) + "/" + files[i]["name"].get<std::string>()});
  // Declared before the harness and so destroyed after it, which keeps the server alive as long as
  // the game may still ask it for files. In the folder cases it stays empty and no server is
  // started.
  std::optional<pack_server> server;
  if (c.http) server.emplace(src, slow);
  if (c.http) {
    ASSERT_TRUE(server->up());
  }
  const fs::path data = make_data(name, "XX");
  game_harness h(options(name, c.lang, data, c.http ? server->base() : src.string()));

  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_langSel" && ctrl(h); }, 1500));
  h.frames(1);
  auto lc = ctrl(h);
  ASSERT_TRUE(lc);
  EXPECT_EQ(lc->pending_loc, c.lang);
  // A folder source copies a whole pack faster than a frame of a loaded machine runs, so only the slow HTTP
  // source is sure to be seen half-way; the folder cases check the start by its analytics flag below.
  if (c.http) {
    EXPECT_TRUE(lc->load) << "the download starts at once";
    EXPECT_EQ(h.w.count<game::obj_btn_lang>(), 0) << "no flags while the pack is fetched";
    EXPECT_TRUE(h.g().auto_lang);
    EXPECT_EQ(h.g().current_mod, "XX") << "nothing changes the language before the pack is there";
  }

  bool saw_part = false;
  ASSERT_TRUE(h.until(
      [&] {
        // Runs again and again while the test waits for the menu, and remembers whether the bar
        // was ever strictly between empty and full. The control is looked up afresh each time,
        // because it goes away when the scene ends.
        if (auto l = ctrl(h); l && l->load && l->dl > 0 && l->dl < l->dl_size) saw_part = true;
        return h.w.room() == "rm_menu";
      },
      3000));
  if (c.http) {
    EXPECT_TRUE(saw_part) << "the progress bar had something between empty and full to show";
  }
  EXPECT_EQ(h.g().current_mod, c.lang);
  EXPECT_FALSE(h.g().auto_lang);
  EXPECT_TRUE(metrica(h, "first_enter_lang"));
  EXPECT_TRUE(metrica(h, "first_auto"));
  EXPECT_TRUE(metrica(h, "first_success_lang"));
  expect_installed(data, c.lang);
  {
    // Settings are saved through a queue, so it is finished first; a fresh storage object then
    // reads what is really on disk instead of what the game holds in memory.
    h.g().saves->finish();
    engine::storage s(CZ_ASSETS_DIR, data);
    const auto stored = engine::kv_load(s, "setting.json", game::build_settings::STORE_KEY);
    ASSERT_TRUE(stored);
    EXPECT_EQ(engine::kv_text(*stored, "lang", ""), c.lang) << "the choice is saved";
  }
  // The dialogs' texts are those of the language now.
  h.frames(2);
  EXPECT_EQ(game::loc_text(h.w, "exit"), std::string(game::loc_language_for(c.lang).texts[0]));

  // The stage's voice is the pack's file, not the English one.
  const std::string animal = "bear";
  // The pack's intro and the English one have the same file name in different folders, so the
  // length of the playing stream is what tells them apart. The test stops if the two lengths
  // happen to be equal, as the last check would then prove nothing.
  const std::string file = game::get_intro_voiceover(animal) + ".ogg";
  const double pack_len = ogg_seconds(data / "sound" / c.lang / file);
  const double en_len = ogg_seconds(fs::path(CZ_ASSETS_DIR) / "sound/en" / file);
  ASSERT_GT(pack_len, 0);
  ASSERT_NE(pack_len, en_len) << "the two voices cannot be told apart by length";
  EXPECT_DOUBLE_EQ(stage_intro_seconds(h, animal), pack_len);
}

// Each case becomes a test name such as "de_http"; gtest wants these names unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, FirstStart,
                         ::testing::Values(first_start_case{"de", false}, first_start_case{"de", true},
                                           first_start_case{"ar", false}, first_start_case{"he", false},
                                           first_start_case{"zh", false}, first_start_case{"th", false},
                                           first_start_case{"ru", true}),
                         [](const auto& info) {
                           return std::string(info.param.lang) + (info.param.http ? "_http" : "_folder");
                         });

// --- offline -------------------------------------------------------------------------------------------------------

// A source whose index can be hidden and given back: the network down and up again.
struct switchable_source {
  // Hiding the index leaves the pack files in place, so after up() the same source works again
  // unchanged. The calls have to alternate: a second down() in a row would throw, as there is no
  // index left to rename.
  fs::path dir;
  void down() { fs::rename(dir / "index.json", dir / "index.hidden"); }
  void up() { fs::rename(dir / "index.hidden", dir / "index.json"); }
};

TEST(OfflineFirstStart, ShowsStartLangAndRetryFetchesOnceTheNetworkIsBack) {
  switchable_source src{make_source("offline-retry", {"de", "ru", "fr"})};
  // The index is hidden before the game starts, so the first look at the source already fails.
  src.down();
  const fs::path data = make_data("offline-retry", "XX");
  game_harness h(options("offline-retry", "ru", data, src.dir.string()));
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_langSel" && ctrl(h); }, 1500));
  h.frames(3);
  auto lc = ctrl(h);
  EXPECT_FALSE(lc->load);
  EXPECT_EQ(lc->pending_loc, "ru");
  const auto order = flag_order(h);
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), "ru");
  EXPECT_TRUE(flag(h, "ru")->blink);
  EXPECT_TRUE(flag(h, "ru")->greyed());
  EXPECT_FALSE(flag(h, "en")->greyed()) << "English needs no download";
  EXPECT_TRUE(dialog_open(h, "start_lang"));
  EXPECT_TRUE(metrica(h, "first_no_inet"));

  // Retry while still offline: the message, the dialog stays.
  press_dialog_button(h, game::scr_retry_download);
  EXPECT_TRUE(dialog_open(h, "start_lang"));
  EXPECT_TRUE(h.logged("toast: " + std::string(game::NETWORK_MESSAGE)));
  EXPECT_EQ(h.g().current_mod, "XX");

  // The index comes back right before the press, so Retry has just the frames of that press to
  // find the source and start the download.
  src.up();
  press_dialog_button(h, game::scr_retry_download);
  EXPECT_FALSE(dialog_open(h, "start_lang"));
  EXPECT_TRUE(ctrl(h)->load);
  EXPECT_TRUE(h.g().auto_lang);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 1500));
  EXPECT_EQ(h.g().current_mod, "ru");
  EXPECT_TRUE(metrica(h, "first_auto"));
  expect_installed(data, "ru");
}

// One way out of the "start_lang" dialog, with the room and the language expected after it; "XX"
// as the language means that none has been chosen yet.
struct offline_choice {
  const char* name;
  game::dialog_action button;
  const char* room;  // where the child ends up
  const char* mod;
};

TEST(OfflineFirstStart, EnglishOrAnotherLanguage) {
  const offline_choice cases[] = {
      {"english", game::scr_def_lang, "rm_menu", "en"},
      {"another", game::scr_another_lang, "rm_langSel", "XX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a name of its own and with it fresh data folders, so the language chosen in
    // the first case cannot turn the second into an ordinary start.
    const std::string name = std::string("offline-") + c.name;
    harness_options o = options(name, "ru", make_data(name, "XX"), "");
    o.offline = true;  // the build's packs stay listed; nothing can be fetched
    game_harness h(o);
    ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_langSel" && dialog_open(h, "start_lang"); }, 1500));
    h.frames(2);
    // The Back key and a press outside the frame leave the child in the dialog.
    h.key("Backspace");
    h.tap(20, 20);
    h.frames(PRESS_FRAMES);
    EXPECT_TRUE(dialog_open(h, "start_lang"));
    EXPECT_EQ(h.w.room(), "rm_langSel");

    // For "another" the room is already the expected one, so this wait ends at once; what shows
    // the press worked is the closed dialog and the flags checked below.
    press_dialog_button(h, c.button);
    ASSERT_TRUE(h.until([&] { return h.w.room() == c.room; }, 300));
    EXPECT_EQ(h.g().current_mod, c.mod);
    if (std::string(c.room) == "rm_langSel") {
      EXPECT_FALSE(dialog_open(h, "start_lang"));
      EXPECT_GT(h.w.count<game::obj_btn_lang>(), 1) << "the flags are there to choose from";
      // A flag that needs a download, offline: the "no_inet" dialog; English then takes the child on.
      press_flag(h, "ru");
      EXPECT_TRUE(dialog_open(h, "no_inet"));
      // The dialog is closed before the next flag is pressed, so that the press meets the flag and
      // not an open dialog.
      press_dialog_button(h, game::scr_ok);
      press_flag(h, "en");
      ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 300));
      EXPECT_EQ(h.g().current_mod, "en");
      EXPECT_TRUE(metrica(h, "first_press_lang"));
    }
  }
}

TEST(LangScene, RetryMessageAtMostOncePerThreeSeconds) {
  harness_options o = options("retry-limit", "ru", make_data("retry-limit", "XX"), "");
  o.offline = true;
  game_harness h(o);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_langSel" && dialog_open(h, "start_lang"); }, 1500));
  h.frames(2);
  const std::string toast = "toast: " + std::string(game::NETWORK_MESSAGE);
  // Messages are counted from here, so one logged during the start does not upset the numbers.
  const size_t before = h.log_lines(toast).size();
  // Presses for just under three seconds: one message.
  for (int i = 0; i < 6; ++i) press_dialog_button(h, game::scr_retry_download);
  EXPECT_EQ(h.log_lines(toast).size(), before + 1);
  // Three full seconds counted from the last press, so the next one is beyond the limit whether
  // that runs from the first message or from the latest press.
  h.frames(h.w.seconds_to_frames(3));
  press_dialog_button(h, game::scr_retry_download);
  EXPECT_EQ(h.log_lines(toast).size(), before + 2);
}

// The device speaks a language the source has no pack for. That is not a failed download: no
// dialog opens and no flag blinks, and the scene just waits for a choice.
TEST(LangScene, DeviceLanguageWithoutPackOffersEnglishFirst) {
  const fs::path src = make_source("no-pack", {"ru", "de"});
  game_harness h(options("no-pack", "ja", make_data("no-pack", "XX"), src.string()));
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_langSel" && ctrl(h); }, 1500));
  h.frames(3);
  EXPECT_FALSE(ctrl(h)->load);
  // English comes first, then the packs in the source's own order; sorting by code would put "de"
  // before "ru".
  EXPECT_EQ(flag_order(h), (std::vector<std::string>{"en", "ru", "de"}));
  for (auto f : h.w.all<game::obj_btn_lang>()) EXPECT_FALSE(f->blink) << f->locale;
  EXPECT_FALSE(game::dialog_exists(h.w));
  press_flag(h, "en");
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 300));
  EXPECT_EQ(h.g().current_mod, "en");
}

// --- flags ---------------------------------------------------------------------------------------------------------

// The game in the menu with English, then in the language scene with `mod` as the language (entered from the
// scene `from`, which a stub stands for).
void enter_lang_scene(game_harness& h, const std::string& mod, const std::string& from = "rm_menu") {
  // The data folder must hold a stored language, otherwise the boot stops in the language scene
  // and this wait runs out.
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 1500));
  h.frames(20);
  if (from != "rm_menu") {
    game::room_goto_ext(h.w, from, 0, true);
    ASSERT_TRUE(h.until([&] { return h.w.room() == from; }, 100));
    h.frames(20);
  }
  // Set directly, with no download and no save, so `mod` may be a language whose pack is absent.
  // It has to happen before the room change, because the scene arranges its flags around the
  // current language when it starts.
  h.g().current_mod = mod;
  game::room_goto_ext(h.w, "rm_langSel", 0, true);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_langSel" && ctrl(h); }, 100));
  h.frames(2);
}

// The current language leads although its pack is missing, and the installed "ru" follows. The
// source lists "ru" before "de", so the expected order cannot come from the index alone.
TEST(LangScene, FlagOrderWithOnePackPresentAndTheCurrentOneAbsent) {
  const fs::path src = make_source("order", {"ru", "de"});
  const fs::path data = make_data("order", "en");
  {
    // "ru" installed beforehand by the service itself.
    engine::storage s(CZ_ASSETS_DIR, data);
    // download() only reports that the work has started; wait_idle() then waits for it to end. The
    // block closes the service and its storage before the game opens the same folder.
    engine::service_queue q;
    engine::services::remote_assets packs(s, q, src.string(), false, 60);
    ASSERT_EQ(packs.download("sound/ru"), R"({"r":"start"})");
    packs.wait_idle();
    ASSERT_EQ(packs.check("sound/ru"), game::PACK_READY);
  }
  game_harness h(options("order", "en", data, src.string()));
  enter_lang_scene(h, "de");
  EXPECT_EQ(flag_order(h), (std::vector<std::string>{"de", "ru", "en"}));
  auto de = flag(h, "de"), ru = flag(h, "ru"), en = flag(h, "en");
  ASSERT_TRUE(de && ru && en);
  EXPECT_TRUE(de->download);
  EXPECT_TRUE(de->sel);
  EXPECT_FALSE(ru->download);
  EXPECT_FALSE(en->download);
  EXPECT_FALSE(ru->sel);
  // Grid places: columns of five from (145, 110), 90 apart.
  EXPECT_DOUBLE_EQ(de->x, 145);
  EXPECT_DOUBLE_EQ(de->y, 110);
  // The third flag of the column: 110 + 2 × 90 = 290.
  EXPECT_DOUBLE_EQ(en->y, 290);
}

// Share of the flag's box whose pixels carry colour (not grey), in the window frame.
double coloured_share(game_harness& h, const game::obj_btn_lang& f) {
  const auto& frame = h.gfx.window_frame();
  const auto& v = h.w.view();
  int coloured = 0, total = 0;
  // Samples a box of 120 × 50 world units around the flag's centre every second unit, 61 × 26 =
  // 1586 points. Each is converted to window pixels, so the share does not depend on the window's
  // size, and points outside the frame are left out.
  for (double wy = f.y - 25; wy <= f.y + 25; wy += 2)
    for (double wx = f.x - 60; wx <= f.x + 60; wx += 2) {
      const int px = static_cast<int>(v.world_to_window_x(wx)), py = static_cast<int>(v.world_to_window_y(wy));
      if (px < 0 || py < 0 || px >= frame.w || py >= frame.h) continue;
      // Four bytes a pixel, row after row. The cast comes before the multiplication so that the
      // offset is computed in size_t.
      const uint8_t* p = &frame.px[(static_cast<size_t>(py) * frame.w + px) * 4];
      ++total;
      // The spread between the strongest and weakest channel measures colour: (200, 180, 170)
      // gives 30 and counts, while any pure grey gives 0. The margin of 24 keeps slightly tinted
      // greys out.
      if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 24) ++coloured;
    }
  // A flag wholly outside the window gives 0, the same as a grey one; the checks for more than 0.3
  // around the grey phase rule that case out.
  return total ? double(coloured) / total : 0;
}

TEST(LangScene, OfflineFlagsTurnGreyAndBackWithinFiveSeconds) {
  switchable_source src{make_source("grey", {"de", "fr"})};
  game_harness h(options("grey", "en", make_data("grey", "en"), src.dir.string()));
  enter_lang_scene(h, "en");
  auto de = flag(h, "de");
  ASSERT_TRUE(de);
  EXPECT_FALSE(de->greyed());
  EXPECT_GT(coloured_share(h, *de), 0.3);

  src.down();
  // The scene looks at the network from time to time, so the limit is five seconds of frames plus
  // two spare. The same flag object is watched through both changes: it is recoloured, not
  // replaced.
  ASSERT_TRUE(h.until([&] { return de->greyed(); }, h.w.seconds_to_frames(5) + 2));
  h.frames(1);
  EXPECT_LT(coloured_share(h, *de), 0.02) << "the flag and its badges are drawn grey";
  EXPECT_FALSE(flag(h, "en")->greyed());

  src.up();
  ASSERT_TRUE(h.until([&] { return !de->greyed(); }, h.w.seconds_to_frames(5) + 2));
  h.frames(1);
  EXPECT_GT(coloured_share(h, *de), 0.3);
}

// Entered from the grown-up scene, the language scene must lead back there once the pack is
// installed, where a first start goes on to the menu instead.
TEST(LangScene, PickingAFlagFetchesItsPackThenReturnsToTheGrownUpScene) {
  const fs::path src = make_source("pick", {"de", "fr"});
  const fs::path data = make_data("pick", "en");
  game_harness h(options("pick", "en", data, src.string()));
  enter_lang_scene(h, "en", "rm_parental");
  press_flag(h, "fr");
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_parental"; }, 600));
  EXPECT_EQ(h.g().current_mod, "fr");
  EXPECT_TRUE(metrica(h, "first_press_lang"));
  EXPECT_TRUE(metrica(h, "first_success_lang"));
  EXPECT_FALSE(metrica(h, "first_auto")) << "the grown-up chose it";
  expect_installed(data, "fr");
}

// --- the back button -------------------------------------------------------------------------------------------------

TEST(LangScene, BackButtonOnlyWhenEnteredFromTheGrownUpScene) {
  const fs::path src = make_source("back", {"de"});
  game_harness h(options("back", "en", make_data("back", "en"), src.string()));
  enter_lang_scene(h, "en");
  auto back = h.w.first<game::obj_btn_loc_back>();
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->active());
  // Both ways back are tried, the key and the button's place on screen, since either alone could
  // still work by mistake.
  h.key("Backspace");
  h.tap(back->x, back->y);
  h.frames(PRESS_FRAMES);
  EXPECT_EQ(h.w.room(), "rm_langSel") << "from the menu there is no way back but a flag";

  game::room_goto_ext(h.w, "rm_parental", 0, true);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_parental"; }, 100));
  h.frames(5);
  game::room_goto_ext(h.w, "rm_langSel", 0, true);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_langSel" && ctrl(h); }, 100));
  h.frames(2);
  // The earlier handle belongs to the first visit's button; the new visit has made its own, which
  // must be looked up again.
  back = h.w.first<game::obj_btn_loc_back>();
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->active());
  h.key("Backspace");
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_parental"; }, 100));
}

TEST(LangScene, BackDuringADownloadCancelsItAndLeavesNothingHalfWritten) {
  const fs::path src = make_source("back-cancel", {"de"});
  const auto files = built_index()["packs"]["sound/de"]["files"];
  // All files of the pack are slowed, so the download is sure to be still running when Back is
  // pressed a few frames later.
  std::vector<std::string> slow_args;
  for (const auto& f : files) {
    slow_args.push_back("--slow");
    slow_args.push_back("sound/de/" + f["name"].get<std::string>());
  }
  pack_server server(src, slow_args);
  ASSERT_TRUE(server.up());
  const fs::path data = make_data("back-cancel", "en");
  game_harness h(options("back-cancel", "en", data, server.base()));
  enter_lang_scene(h, "en", "rm_parental");
  // Pressing a grey flag would open the "no_inet" dialog instead of starting a download, so the
  // test first waits until the scene has seen that the server answers.
  ASSERT_TRUE(h.until([&] { return flag(h, "de") && !flag(h, "de")->greyed(); }, 400));
  press_flag(h, "de");
  ASSERT_TRUE(ctrl(h)->load);
  h.frames(10);
  h.key("Backspace");
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_parental"; }, 100));
  // The room changes before the service has finished cancelling. Looking at the folder earlier
  // could catch files it is still about to remove.
  ASSERT_TRUE(h.until([&] { return !h.services.packs().downloading(); }, 600));
  h.frames(5);
  EXPECT_EQ(h.g().current_mod, "en");
  EXPECT_TRUE(files_under(data / "sound" / "de").empty());
}

// --- failures --------------------------------------------------------------------------------------------------------

// The index promises other bytes than the source holds for one of the pack's files.
void spoil_one_file(const fs::path& src, const std::string& code) {
  const auto files = built_index()["packs"]["sound/" + code]["files"];
  // The second file is spoiled, so a good one comes before it in the index and must not be left
  // behind either.
  const fs::path p = src / "sound" / code / files[1]["name"].get<std::string>();
  // Opened for reading and writing, which keeps the contents; writing alone would empty the file.
  // One byte changes and the size stays right, so the damage shows in the checksum and not in the
  // length.
  std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(40);
  f.put('\x5a');
}

TEST(LangScene, BadBytesOnAFirstStartReachTheMenuInEnglish) {
  const fs::path src = make_source("bad-bytes", {"de", "fr"});
  spoil_one_file(src, "de");
  const fs::path data = make_data("bad-bytes", "XX");
  game_harness h(options("bad-bytes", "de", data, src.string()));
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_langSel" && dialog_open(h, "start_lang"); }, 1500));
  h.frames(2);  // the dialog builds its pieces a frame after it opens
  EXPECT_FALSE(ctrl(h)->load);
  EXPECT_GT(h.w.count<game::obj_btn_lang>(), 1) << "the flags are back behind the dialog";
  EXPECT_TRUE(metrica(h, "first_no_inet"));
  // Exactly one line: the failed download is not started again behind the dialog.
  EXPECT_EQ(h.log_lines("download failed").size(), 1u);
  EXPECT_TRUE(h.logged("checksum"));
  EXPECT_TRUE(files_under(data / "sound" / "de").empty());
  EXPECT_TRUE(files_under(data / ".pack-staging").empty());
  press_dialog_button(h, game::scr_def_lang);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 300));
  EXPECT_EQ(h.g().current_mod, "en");
}

TEST(LangScene, UpdateThatFailsHalfWayKeepsTheOldPack) {
  // "de" installed from a first source; the second offers a newer version whose file is cut half-way.
  const fs::path data = make_data("update-cut", "de");
  const fs::path first = make_source("update-cut-v1", {"de"});
  {
    engine::storage s(CZ_ASSETS_DIR, data);
    engine::service_queue q;
    engine::services::remote_assets packs(s, q, first.string(), false, 60);
    ASSERT_EQ(packs.download("sound/de"), R"({"r":"start"})");
    packs.wait_idle();
  }
  const auto before = files_under(data / "sound" / "de");
  ASSERT_FALSE(before.empty());
  const fs::path second = make_source("update-cut-v2", {"de"});
  {
    // The file is read through a temporary stream that is closed by the end of this statement, so
    // it can be written again below.
    auto index = nlohmann::ordered_json::parse(std::ifstream(second / "index.json"));
    // One version higher with the same files is enough for the service to offer an update.
    index["packs"]["sound/de"]["version"] = index["packs"]["sound/de"]["version"].get<long long>() + 1;
    std::ofstream(second / "index.json") << index.dump(1);
  }
  // The third file is the one cut, so the failure comes after the first files of the update, when
  // there is already something in staging to clean up.
  const std::string cut = "sound/de/" + built_index()["packs"]["sound/de"]["files"][2]["name"].get<std::string>();
  pack_server server(second, {"--cut", cut});
  ASSERT_TRUE(server.up());
  game_harness h(options("update-cut", "en", data, server.base()));
  h.services.packs().wait_idle();  // the boot's check sees the newer version offered

  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_langSel" && ctrl(h); }, 1500));
  EXPECT_TRUE(h.g().update_lang);
  ASSERT_TRUE(h.until([&] { return dialog_open(h, "start_lang"); }, 1200)) << "the dialog although a language is set";
  h.frames(2);
  EXPECT_FALSE(h.w.first<game::obj_btn_loc_back>()->active()) << "no back button on the update entry";
  EXPECT_EQ(h.log_lines("download failed").size(), 1u);
  // Compares the names of the files, which shows that none was removed or added by the failed
  // update.
  EXPECT_EQ(files_under(data / "sound" / "de"), before) << "the installed pack is untouched";
  EXPECT_TRUE(files_under(data / ".pack-staging").empty());
  EXPECT_EQ(h.g().current_mod, "de");
  EXPECT_TRUE(h.g().update_lang) << "kept until a download completes";

  h.key("Backspace");
  EXPECT_TRUE(dialog_open(h, "start_lang"));
  press_dialog_button(h, game::scr_another_lang);
  EXPECT_FALSE(dialog_open(h, "start_lang"));
  EXPECT_EQ(flag_order(h).front(), "de");
  press_flag(h, "en");
  // Sent here by the boot, the child goes on to the menu, not into the grown-up area.
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 300));
  EXPECT_EQ(h.g().current_mod, "en");
}

// --- stray answers -----------------------------------------------------------------------------------------------------

TEST(LangScene, AnswersWhileNotLoadingSetOnlyTheAnalyticsFlags) {
  const fs::path src = make_source("stray", {"de"});
  game_harness h(options("stray", "en", make_data("stray", "en"), src.string()));
  enter_lang_scene(h, "en");
  ASSERT_FALSE(ctrl(h)->load);
  const auto flags_before = flag_order(h);
  // Set by hand so that the answer below has an automatic choice to report; it is what makes
  // "first_auto" expected although no download ran.
  h.g().auto_lang = true;
  // A record built like the service's own and put into the game's queue, so the scene receives it
  // the usual way during the next frames.
  engine::service_record r("remote_assets");
  r.set("status", "complete");
  h.w.callbacks().push(r);
  h.frames(3);
  EXPECT_TRUE(metrica(h, "first_success_lang"));
  EXPECT_TRUE(metrica(h, "first_auto"));
  EXPECT_EQ(h.g().current_mod, "en");
  EXPECT_EQ(h.w.room(), "rm_langSel");
  EXPECT_EQ(h.w.count<game::obj_free_res>(), 0) << "no scene change under way";
  EXPECT_EQ(flag_order(h), flags_before);

  // The end of a download cancelled on an earlier visit: no dialog, the flags stay.
  engine::service_record e("remote_assets");
  // The reason matters: a download that fails while the scene is loading opens "start_lang", as
  // the bad bytes test shows, but a cancelled one that arrives later must change nothing.
  e.set("status", "error").set("reason", "cancelled");
  h.w.callbacks().push(e);
  h.frames(3);
  EXPECT_FALSE(game::dialog_exists(h.w));
  EXPECT_EQ(flag_order(h), flags_before);
}

TEST(LangScene, ProgressTakesWhatTheServiceReports) {
  const fs::path src = make_source("progress", {"de"});
  game_harness h(options("progress", "en", make_data("progress", "en"), src.string()));
  enter_lang_scene(h, "en");
  auto lc = ctrl(h);
  // Progress is taken in while the scene believes it is loading, so the flag is raised without
  // starting a real download.
  lc->load = true;  // as while a download runs
  // The rows run in order on the same control and build on each other. The first sets 500 of 2000;
  // in the second "x" is not a number and the count falls to 0 instead of staying at 500; the last
  // still expects the total of the rows before it.
  const struct {
    const char* total;
    const char* done;
    double dl, dl_size;
  } cases[] = {{"2000", "500", 500, 2000}, {"2000", "x", 0, 2000}, {"", "", 0, 2000}};
  for (const auto& c : cases) {
    engine::service_record r("remote_assets");
    r.set("status", "download");
    // A field goes into the record only if its text has a first character, so a row can also test
    // a report that lacks it.
    if (*c.total) r.set("total_size", c.total);
    if (*c.done) r.set("downloaded_size", c.done);
    h.w.callbacks().push(r);
    h.frames(1);
    EXPECT_DOUBLE_EQ(lc->dl, c.dl) << c.done;
    EXPECT_DOUBLE_EQ(lc->dl_size, c.dl_size) << c.total;
  }
  // Lowered again so that the harness is not taken down with a scene that waits for a download
  // nobody started.
  lc->load = false;
}

// The glow's shader paints an image's shape flat in the draw's tint: colour from the tint, coverage from the
// texel's alpha times the draw's opacity.
TEST(LangScene, GlowShaderFillsTheShapeInOneColour) {
  engine::gfx::renderer r;
  // Four RGBA texels, row by row: opaque red, half-transparent green, fully transparent blue and
  // an opaque dark one. The different colours show that none of them reaches the result.
  const uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255};
  const int img = r.image_create_from_pixels(2, 2, px);
  const int target = r.target_create(2, 2);
  ASSERT_TRUE(r.push_target(target));
  r.clear({0, 0, 0, 0}, 0);
  // Factors one and zero store the shader's output as it is. Ordinary alpha blending would mix it
  // with the cleared target, and the colour and alpha read back would no longer be the shader's.
  r.set_blend_mode(engine::gfx::blend_mode::pair(engine::gfx::blend_factor::one, engine::gfx::blend_factor::zero));
  game::register_colf_shader(r);
  ASSERT_TRUE(r.shader_set("shd_colf"));
  engine::gfx::draw_params p;
  p.tint = {192, 160, 64, 255};
  p.alpha = 0.5f;
  r.draw_image(engine::gfx::tex_ref::of_image(img), 0, 0, p);
  r.shader_reset();
  r.pop_target();
  // 255 × 0.5 is 127.5, rounded to 128, and 128 × 0.5 is 64. The checks allow 2 either way for
  // rounding.
  const int alpha[] = {128, 64, 0, 128};  // texel alpha × 0.5
  for (int i = 0; i < 4; ++i) {
    // Index i becomes column i % 2 and row i / 2, so i = 2 is the transparent texel at (0, 1). Its
    // colour is not checked, as nothing of it would be visible.
    const auto c = r.target_get_pixel(target, i % 2, i / 2);
    EXPECT_NEAR(c.a, alpha[i], 2) << i;
    if (alpha[i] > 0) {
      EXPECT_NEAR(c.r, 192, 2) << i;
      EXPECT_NEAR(c.g, 160, 2) << i;
      EXPECT_NEAR(c.b, 64, 2) << i;
    }
  }
}

// "iw" and "in" are the older codes for Hebrew and Indonesian that some devices still report.
// Upper case is lowered, and a code without another name comes back as it is, whether or not there
// is a pack for it.
TEST(LangScene, DeviceCodesTheGameKnowsByAnotherName) {
  EXPECT_EQ(game::get_lang("iw"), "he");
  EXPECT_EQ(game::get_lang("in"), "id");
  EXPECT_EQ(game::get_lang("DE"), "de");
  EXPECT_EQ(game::get_lang("ja"), "ja");
}

}  // namespace
