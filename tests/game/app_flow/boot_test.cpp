// The boot's waits for each kind of system and first run, and where it goes for each language case.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/gfx/png_io.hpp"
#include "engine/storage/store.hpp"
#include "game/app_flow/boot.hpp"
#include "game/build_settings.hpp"
#include "game/shell/picture_decoder.hpp"
#include "game/shell/save_queue.hpp"
#include "game/shell/scene_flow.hpp"
#include "support/game_harness.hpp"
#include "support/held_picture.hpp"

namespace {

using test_support::game_harness;
using test_support::harness_options;
using test_support::scratch_dir;

constexpr engine::gfx::rgba8 LOGO_RED{200, 40, 40, 255};
// The logo's frame f is red with its blue channel telling the frame.
engine::gfx::rgba8 logo_frame_colour(int f) { return {200, 40, static_cast<uint8_t>(40 + 30 * f), 255}; }

// An asset tree with a six-frame logo, so the logo's end is a real animation end.
std::filesystem::path logo_assets() {
  static const std::filesystem::path dir = [] {
    auto d = scratch_dir("boot-assets");
    std::filesystem::create_directories(d / "misc");
    engine::gfx::pixmap strip(6 * 8, 8, LOGO_RED);
    for (int f = 1; f < 6; ++f)
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) strip.set(f * 8 + x, y, logo_frame_colour(f));
    engine::gfx::png_save((d / "misc/logo.png").string(), strip);
    std::ofstream(d / "misc/sprites.json")
        << R"({"version":1,"sprites":{"spr_logo":{"file":"misc/logo.png","xorig":4,"yorig":4,"frames":6}}})";
    return d;
  }();
  return dir;
}

// A game of the system over the logo's asset tree, with a fresh data folder named after the case.
harness_options logo_boot(const std::string& system, const std::string& name) {
  harness_options o;
  o.system = system;
  o.assets = logo_assets();
  o.name = name;
  o.data = scratch_dir(o.name);
  return o;
}

// Frames until the logo's decode is in (none where there is no logo to wait for).
long frames_to_logo(game_harness& h, int max = 600) {
  for (long f = 0; f < max; ++f) {
    // The boot scene starts with the first frame.
    const auto start = h.w.first<game::obj_start>();
    if (h.w.frame() > 0 && (!start || !start->logo_waiting())) return f;
    if (!h.frames(1)) return -1;
  }
  return -1;
}

// Frames until the boot asks to leave (the release entity appears), leaving out the white frames before the
// logo was in: the boot's own waits.
long frames_to_leave(game_harness& h, int max = 2000) {
  long white = 0;
  for (long f = 0; f < max; ++f) {
    if (h.w.first<game::obj_free_res>()) return f - white;
    if (!h.frames(1)) return -1;
    const auto start = h.w.first<game::obj_start>();
    white += start && start->logo_waiting();
  }
  return -1;
}

struct wait_case {
  const char* name;
  const char* system;
  bool marker_present;
  long min_frames, max_frames;
};

TEST(Boot, WaitsAsLongAsItsSystemAndRunAskFor) {
  // Logo: 6 frames. Then timer 1 and timer 0 as the boot's table gives them, with no remote configuration.
  const wait_case cases[] = {
      {"desktop", "desktop", false, 1, 2},
      {"ios", "ios", false, 6 + 10 + 10, 6 + 10 + 10 + 3},
      {"android-second-run", "android", true, 6 + 10 + 10, 6 + 10 + 10 + 3},
      {"android-first-run", "android", false, 6 + 180 + 180, 6 + 180 + 180 + 3},
  };
  for (const auto& c : cases) {
    harness_options o = logo_boot(c.system, std::string("boot-") + c.name);
    if (c.marker_present) std::ofstream(*o.data / "first_start.txt") << "kek";
    game_harness h(o);
    const long f = frames_to_leave(h);
    EXPECT_GE(f, c.min_frames) << c.name;
    EXPECT_LE(f, c.max_frames) << c.name;
    // Only the android asset copy writes the marker (by the save worker).
    if (h.g().saves) h.g().saves->finish();
    EXPECT_EQ(std::filesystem::exists(h.data / "first_start.txt"), std::string(c.system) == "android") << c.name;
  }
}

TEST(Boot, FirstAndroidRunWritesTheMarkerOnTheAssetCopy) {
  harness_options o;
  o.system = "android";
  o.assets = logo_assets();
  o.name = "boot-marker";
  game_harness h(o);
  EXPECT_FALSE(std::filesystem::exists(h.data / "first_start.txt"));
  h.frames(2);
  // The save worker writes it.
  h.g().saves->finish();
  std::ifstream in(h.data / "first_start.txt");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "kek");
}

struct lang_case {
  const char* stored;
  const char* system_lang;
  const char* destination;
  bool update_lang;
};

TEST(Boot, GoesWhereTheLanguageCaseSays) {
  const lang_case cases[] = {
      {"XX", "en", "rm_menu", false},
      {"XX", "fr", "rm_langSel", false},
      {"en", "de", "rm_menu", false},
      {"de", "en", "rm_langSel", true},  // the pack of "de" is not installed
  };
  for (const auto& c : cases) {
    harness_options o;
    o.system = "desktop";
    o.lang = c.system_lang;
    o.assets = logo_assets();
    o.name = std::string("boot-lang-") + c.stored + c.system_lang;
    o.data = scratch_dir(o.name);
    {
      engine::storage s(o.assets, *o.data);
      engine::kv_save(s, "setting.json", {{"lang", c.stored}, {"music", 1}, {"sound", 1}, {"rate", 0}, {"run", 0}},
                      game::build_settings::STORE_KEY);
    }
    game_harness h(o);
    ASSERT_TRUE(h.until([&] { return h.w.room() == c.destination; }, 200)) << c.stored << "/" << c.system_lang;
    EXPECT_EQ(h.g().update_lang, c.update_lang);
    if (std::string(c.stored) == "XX" && std::string(c.system_lang) == "en") {
      EXPECT_EQ(h.g().current_mod, "en");
    }
  }
}

// The first frame, at the usual shapes and an odd one: the whole frame white; on phones the frames stay white
// while the logo is decoded, then the logo's first frame is at the centre. The desktop, which leaves in its
// first frame, never loads the logo it would not show.
TEST(Boot, FirstFramesAreWhiteThenTheLogoOnPhonesAndWhiteAloneOnTheDesktop) {
  struct shape {
    int w, h;
  };
  const shape shapes[] = {{1024, 575}, {1024, 768}, {1280, 800}, {844, 390}, {1001, 603}};
  for (const std::string system : {"desktop", "ios", "android"}) {
    for (const shape& sh : shapes) {
      SCOPED_TRACE(testing::Message() << system << " " << sh.w << "x" << sh.h);
      harness_options o;
      o.system = system;
      o.assets = logo_assets();
      o.window_w = sh.w;
      o.window_h = sh.h;
      o.name = "boot-first-" + system;
      o.data = scratch_dir(o.name);
      game_harness h(o);
      const bool phone = system != "desktop";
      // Up to the logo's first frame (the desktop's only one): every frame white, the logo's frame at the
      // centre once it is in.
      for (int frame = 0;; ++frame) {
        ASSERT_LT(frame, 600) << "the logo never came";
        h.frames(1);
        // The decode is found done in the frame's step, so a frame drawn after it shows the logo.
        const auto start = h.w.first<game::obj_start>();
        const bool logo = phone && start && !start->logo_waiting();
        const engine::gfx::pixmap& shown = h.gfx.window_frame();
        ASSERT_EQ(shown.w, sh.w);
        ASSERT_EQ(shown.h, sh.h);
        const auto at = [&](int x, int y) {
          const uint8_t* p = shown.row(y) + size_t(x) * 4;
          return engine::gfx::rgba8{p[0], p[1], p[2], p[3]};
        };
        // The test logo plays a frame a game frame: its first drawn frame is already its second.
        EXPECT_EQ(at(sh.w / 2, sh.h / 2), logo ? logo_frame_colour(1) : engine::gfx::WHITE) << "frame " << frame;
        // Away from the logo (a few pixels across at most), every pixel is white, the edges included.
        long not_white = 0;
        for (int y = 0; y < sh.h; ++y)
          for (int x = 0; x < sh.w; ++x)
            if (std::abs(x - sh.w / 2) > sh.w / 8 || std::abs(y - sh.h / 2) > sh.h / 8)
              not_white += at(x, y) != engine::gfx::WHITE;
        EXPECT_EQ(not_white, 0) << "frame " << frame;
        if (logo || !phone) break;
      }
      EXPECT_EQ(h.g().sprite_cache.count("spr_logo"), phone ? 1u : 0u);
    }
  }
}

// Once in, the logo plays frame by frame as an image of its strip plays (a frame a game frame for this logo) and
// holds its last frame.
TEST(Boot, TheLogoPlaysItsFramesInOrderAndHoldsTheLast) {
  game_harness h(logo_boot("android", "boot-logo-frames"));
  ASSERT_GE(frames_to_logo(h), 0);
  std::vector<engine::gfx::rgba8> seen;
  for (int k = 0; k < 9; ++k) {
    if (k > 0) h.frames(1);
    const engine::gfx::pixmap& shown = h.gfx.window_frame();
    seen.push_back(shown.at(shown.w / 2, shown.h / 2));
  }
  std::vector<engine::gfx::rgba8> want;
  for (int f : {1, 2, 3, 4, 5, 5, 5, 5, 5}) want.push_back(logo_frame_colour(f));
  EXPECT_EQ(seen, want);
}

// The jingle starts with the logo's first frame (the game's own logo and sound): not during the white frames
// before, and once.
TEST(Boot, TheJingleStartsWithTheLogosFirstFrame) {
  for (const std::string system : {"ios", "android"}) {
    SCOPED_TRACE(system);
    harness_options o;
    o.system = system;
    o.name = "boot-jingle-" + system;
    o.data = scratch_dir(o.name);
    game_harness h(o);
    const auto jingles = [&] {
      return std::count_if(h.mixer.recorded().begin(), h.mixer.recorded().end(),
                           [](const auto& r) { return r.name == "snd_logo"; });
    };
    for (int frame = 0;; ++frame) {
      ASSERT_LT(frame, 600) << "the logo never came";
      h.frames(1);
      const auto start = h.w.first<game::obj_start>();
      ASSERT_TRUE(start);
      EXPECT_EQ(jingles(), start->logo_waiting() ? 0 : 1) << "frame " << frame;
      if (!start->logo_waiting()) break;
    }
    h.frames(10);
    EXPECT_EQ(jingles(), 1);
  }
}

// Where frames wait for the display, a phone's boot stays white while the logo is being decoded beside the frame
// loop (frames run back to back take it at once), and shows it once the decodes are over.
TEST(Boot, PacedFramesStayWhiteWhileTheLogoDecodes) {
  game_harness h(logo_boot("ios", "boot-held"));
  h.w.set_frames_paced(true);
  // The decoder is held on a picture whose decode cannot end yet before the boot asks for its logo, which then
  // waits behind it however fast the machine is.
  auto& decoder = h.g().prefetch = std::make_shared<game::picture_decoder>();
  const std::string held_file = (h.data / "held.png").string();
  test_support::held_picture held(held_file);
  ASSERT_TRUE(held.made());
  decoder->ask({held_file});
  for (int i = 0; i < 30000 && !decoder->decoding(held_file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(decoder->decoding(held_file)) << "the held picture's decode never started";
  h.frames(20);
  const auto start = h.w.first<game::obj_start>();
  ASSERT_TRUE(start);
  EXPECT_TRUE(start->logo_waiting());
  const engine::gfx::pixmap& shown = h.gfx.window_frame();
  for (int y = 0; y < shown.h; y += 7)
    for (int x = 0; x < shown.w; x += 7)
      ASSERT_EQ(shown.at(x, y), engine::gfx::WHITE) << "at " << x << ", " << y;
  held.let_go();
  // The decodes run at the lowest priority: on a machine busy with other work they can take seconds to end.
  for (int i = 0; i < 30000 && decoder->busy(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_FALSE(decoder->busy()) << "the held picture's decode never ended";
  h.frames(2);
  EXPECT_FALSE(start->logo_waiting()) << "still waiting once the decodes ended";
  const engine::gfx::pixmap& now = h.gfx.window_frame();
  const engine::gfx::rgba8 centre = now.at(now.w / 2, now.h / 2);
  EXPECT_EQ(centre.r, LOGO_RED.r) << "the logo shows once it is in";
  EXPECT_EQ(centre.g, LOGO_RED.g);
}

TEST(Boot, DesktopPlaysNoLogoSound) {
  harness_options o;
  o.system = "desktop";
  o.assets = logo_assets();
  o.name = "boot-silent";
  game_harness h(o);
  h.frames(5);
  for (const auto& r : h.mixer.recorded()) EXPECT_NE(r.name, "snd_logo");
}

}  // namespace
