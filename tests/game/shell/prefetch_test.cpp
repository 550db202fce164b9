// The next scene's pictures decoded ahead: a load takes exactly the pixels the file decodes to, once; a file
// replaced after the decode was asked for, one never asked for or one that does not decode gives nothing, so
// the load decodes the file itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/gfx/png_io.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/canvas/saved_parts.hpp"
#include "game/shell/prefetch.hpp"
#include "game/shell/scene_flow.hpp"
#include "support/game_harness.hpp"

namespace {

namespace fs = std::filesystem;

engine::gfx::pixmap picture(int w, int h, uint8_t seed) {
  engine::gfx::pixmap p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.set(x, y, {uint8_t(x * seed), uint8_t(y + seed), uint8_t(x ^ y), uint8_t(x * y)});
  return p;
}

// An animation's strip comes cut into its frames, left to right, each exactly the strip's pixels; a strip that
// does not split into the frames asked for gives nothing (its load decodes and reports it).
TEST(Prefetch, AStripComesCutIntoItsFramesInOrder) {
  const fs::path dir = test_support::scratch_dir("prefetch-strip");
  const std::string strip = (dir / "strip.png").string(), odd = (dir / "odd.png").string();
  const engine::gfx::pixmap whole = picture(5 * 3, 4, 11);
  ASSERT_TRUE(engine::gfx::png_save(strip, whole));
  ASSERT_TRUE(engine::gfx::png_save(odd, picture(16, 4, 13)));
  game::picture_prefetch p;
  p.start({strip, odd}, 5);
  const auto frames = p.take_frames(strip);
  ASSERT_TRUE(frames);
  ASSERT_EQ(frames->size(), 5u);
  for (int f = 0; f < 5; ++f)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 3; ++x)
        ASSERT_EQ((*frames)[size_t(f)].at(x, y), whole.at(f * 3 + x, y)) << "frame " << f << " at " << x << ", " << y;
  EXPECT_FALSE(p.take_frames(odd)) << "16 pixels wide is no strip of 5 frames";
  p.start({strip}, 5);
  EXPECT_FALSE(p.take(strip)) << "a strip is no single picture";
}

TEST(Prefetch, ALoadTakesTheDecodedPixelsOnceAndNothingOfAFileThatChangedOrDoesNotDecode) {
  const fs::path dir = test_support::scratch_dir("prefetch");
  const std::string a = (dir / "a.png").string(), b = (dir / "b.png").string(), bad = (dir / "bad.png").string(),
                    never = (dir / "never.png").string(), gone = (dir / "gone.png").string();
  ASSERT_TRUE(engine::gfx::png_save(a, picture(31, 17, 3)));
  ASSERT_TRUE(engine::gfx::png_save(b, picture(8, 8, 5)));
  ASSERT_TRUE(engine::gfx::png_save(never, picture(4, 4, 7)));
  std::ofstream(bad, std::ios::binary) << "\x89PNG but not really";
  game::picture_prefetch p;
  p.start({a, b, bad, gone});
  // b is replaced by a larger picture after the decode was asked for.
  ASSERT_TRUE(engine::gfx::png_save(b, picture(40, 40, 9)));

  const auto got = p.take(a);
  ASSERT_TRUE(got);
  engine::gfx::pixmap want;
  ASSERT_TRUE(engine::gfx::png_load(a, want));
  EXPECT_EQ(got->w, want.w);
  EXPECT_EQ(got->px, want.px);
  EXPECT_FALSE(p.take(a)) << "taken once";
  EXPECT_FALSE(p.take(b)) << "changed since";
  EXPECT_FALSE(p.take(bad));
  EXPECT_FALSE(p.take(gone));
  EXPECT_FALSE(p.take(never));

  // A new start drops what the last one left.
  p.start({a});
  p.start({b});
  EXPECT_FALSE(p.take(a));
  EXPECT_TRUE(p.take(b));
}

// Asked again for the same files, the decode under way goes on; a file replaced or taken since makes it start
// over, and the replaced file's new picture is what a load then takes.
TEST(Prefetch, AskedAgainItGoesOnUnlessAFileChangedOrWasTaken) {
  const fs::path dir = test_support::scratch_dir("prefetch-again");
  const std::string a = (dir / "a.png").string(), b = (dir / "b.png").string();
  ASSERT_TRUE(engine::gfx::png_save(a, picture(31, 17, 3)));
  ASSERT_TRUE(engine::gfx::png_save(b, picture(8, 8, 5)));
  game::picture_prefetch p;
  p.start({a, b});
  p.start({a, b});
  auto got = p.take(a);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->w, 31);
  EXPECT_FALSE(p.take(a)) << "taken once, however often it was asked for";

  // a was taken: asked again, it is decoded again.
  p.start({a, b});
  EXPECT_TRUE(p.take(a));

  // b replaced between two asks: the second decodes the new picture.
  p.start({a, b});
  ASSERT_TRUE(engine::gfx::png_save(b, picture(40, 40, 9)));
  p.start({a, b});
  got = p.take(b);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->w, 40);
}

// On a phone the boot knows where it goes once the logo has played: the menu's picture is decoded during the
// waits that follow, before the boot leaves.
TEST(Prefetch, ThePhonesBootDecodesTheMenusPictureDuringItsWaits) {
  test_support::harness_options o;
  o.system = "ios";
  o.name = "prefetch-boot";
  test_support::game_harness h(o);
  // The boot asks for the menu's pictures as it makes its run-long entities (the sound manager among them),
  // once its logo, decoded beside the frame loop, has played: the frames here rest a little meanwhile, as a
  // game's frames wait for the display.
  for (int i = 0; i < 600 && !h.g().sound_manager; ++i) {
    h.frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(h.g().sound_manager) << "nothing asked for during the boot";
  EXPECT_EQ(h.w.room(), "rm_start");
  const auto bg = h.store.resolve_read("coloring_animal/bg_brivolo.png");
  ASSERT_TRUE(bg);
  const auto got = game::take_prefetched(h.w, bg->string());
  ASSERT_TRUE(got);
  engine::gfx::pixmap want;
  ASSERT_TRUE(engine::gfx::png_load(bg->string(), want));
  EXPECT_EQ(got->px, want.px);
}

TEST(Prefetch, BusyUntilEveryDecodeAskedForHasEnded) {
  const fs::path dir = test_support::scratch_dir("prefetch_busy");
  const std::string a = (dir / "a.png").string(), gone = (dir / "gone.png").string();
  ASSERT_TRUE(engine::gfx::png_save(a, picture(64, 64, 3)));
  game::picture_prefetch p;
  EXPECT_FALSE(p.busy()) << "nothing asked for";
  p.start({a, gone});
  EXPECT_TRUE(p.take(a));
  // The missing file ends too (with nothing); then nothing is under way, also with a's pixels taken.
  for (int i = 0; i < 1000 && p.busy(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(p.busy());
  EXPECT_FALSE(p.take(gone));
  p.start({});
  EXPECT_FALSE(p.busy()) << "an empty start";
}

// The colouring stage's saved paint is decoded ahead with its atlas page: the first part's for colouring (its first
// frame reads it), every painted part's for the dance (built in its second frame); parts never painted have no file.
TEST(Prefetch, TheStageSavedPaintIsDecodedAheadForTheFramesThatReadIt) {
  const auto parts = game::get_parts_list("seal");
  ASSERT_TRUE(parts && parts->size() >= 3);
  for (const std::string mode : {"repaint", "play_dance"}) {
    test_support::harness_options o;
    o.name = "prefetch_stage_" + mode;
    test_support::game_harness h(o);
    ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 600));
    // Parts 0 and 1 painted, part 2 never.
    std::vector<std::string> files;
    for (int i = 0; i < 2; ++i) {
      const std::string rel = game::saved_paint_file("seal", (*parts)[static_cast<size_t>(i)][0]);
      fs::create_directories((h.data / rel).parent_path());
      ASSERT_TRUE(engine::gfx::png_save((h.data / rel).string(), picture(30 + i, 20, uint8_t(i + 1))));
      files.push_back((h.data / rel).string());
    }
    h.g().coloring_animal = "seal";
    h.g().source_from_coloring_frame = mode;
    game::room_goto_ext(h.w, "rm_quennet", 0, true);
    const auto first = game::take_prefetched(h.w, files[0]);
    ASSERT_TRUE(first) << mode;
    EXPECT_EQ(first->px, picture(30, 20, 1).px) << mode;
    EXPECT_EQ(game::take_prefetched(h.w, files[1]).has_value(), mode == "play_dance") << mode;
    const std::string never = (h.data / game::saved_paint_file("seal", (*parts)[2][0])).string();
    EXPECT_FALSE(game::take_prefetched(h.w, never)) << mode;
    // The stage opens all the same (what the test took is decoded from the file).
    ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_quennet" && h.w.first<game::obj_vemba_animal>(); }, 120));
  }
}

}  // namespace
