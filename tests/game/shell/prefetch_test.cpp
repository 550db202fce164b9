// The next scene's pictures decoded ahead: a load takes exactly the pixels the file decodes to, once; a file
// replaced after the decode was asked for, one never asked for or one that does not decode gives nothing, so
// the load decodes the file itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/gfx/png_io.hpp"
#include "game/shell/prefetch.hpp"
#include "support/game_harness.hpp"

namespace {

namespace fs = std::filesystem;

engine::gfx::pixmap picture(int w, int h, uint8_t seed) {
  engine::gfx::pixmap p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.set(x, y, {uint8_t(x * seed), uint8_t(y + seed), uint8_t(x ^ y), uint8_t(x * y)});
  return p;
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

}  // namespace
