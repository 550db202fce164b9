// The menu's files decoded ahead: a picture is served once with exactly the pixels its file decodes to; a file
// replaced after it was asked for, one that does not decode, one missing or never asked for gives nothing (the
// menu then loads it itself); later asks queue behind earlier ones, and an ended decoder leaves nothing running.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/gfx/png_io.hpp"
#include "game/menu/still_decoder.hpp"
#include "support/game_harness.hpp"

namespace {

namespace fs = std::filesystem;

engine::gfx::pixmap picture(int w, int h, uint8_t seed) {
  engine::gfx::pixmap p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.set(x, y, {uint8_t(x * seed), uint8_t(y + seed), uint8_t(x ^ y), uint8_t(x * y)});
  return p;
}

// Until every file is decoded (the decoder runs at the lowest priority, so give it time).
bool wait_ready(game::still_decoder& d, const std::vector<std::string>& files) {
  for (int i = 0; i < 2000; ++i) {
    bool all = true;
    for (const auto& f : files) all = all && d.ready(f);
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(StillDecoder, ServesTheDecodedPixelsOnceAndNothingOfAFileThatChangedFailedOrWasNeverAsked) {
  const fs::path dir = test_support::scratch_dir("still_decoder");
  const std::string a = (dir / "a.png").string(), b = (dir / "b.png").string(), bad = (dir / "bad.png").string(),
                    gone = (dir / "gone.png").string(), never = (dir / "never.png").string(),
                    later = (dir / "later.png").string();
  ASSERT_TRUE(engine::gfx::png_save(a, picture(31, 17, 3)));
  ASSERT_TRUE(engine::gfx::png_save(b, picture(8, 8, 5)));
  ASSERT_TRUE(engine::gfx::png_save(never, picture(4, 4, 7)));
  ASSERT_TRUE(engine::gfx::png_save(later, picture(12, 9, 11)));
  std::ofstream(bad, std::ios::binary) << "\x89PNG but not really";

  game::still_decoder d;
  EXPECT_TRUE(d.ready(never)) << "a file never asked for is not waited for";
  d.ask({a, b, bad, gone});
  // b is replaced after it was asked for (a later time and another size, whatever the clock's grain).
  ASSERT_TRUE(engine::gfx::png_save(b, picture(40, 40, 9)));
  fs::last_write_time(b, fs::last_write_time(b) + std::chrono::seconds(2));
  // Asked again meanwhile: queued once, behind the others.
  d.ask({a, later});
  ASSERT_TRUE(wait_ready(d, {a, b, bad, gone, later}));

  engine::gfx::pixmap want;
  ASSERT_TRUE(engine::gfx::png_load(a, want));
  const auto got = d.take(a);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->w, want.w);
  EXPECT_EQ(got->h, want.h);
  EXPECT_EQ(got->px, want.px);
  EXPECT_FALSE(d.take(a)) << "served once";
  EXPECT_FALSE(d.take(b)) << "replaced since it was asked for";
  EXPECT_FALSE(d.take(bad));
  EXPECT_FALSE(d.take(gone));
  EXPECT_FALSE(d.take(never));
  const auto also = d.take(later);
  ASSERT_TRUE(also);
  EXPECT_EQ(also->w, 12);

  // Taken files can be asked for again, and are decoded afresh.
  d.ask({a});
  ASSERT_TRUE(wait_ready(d, {a}));
  EXPECT_TRUE(d.take(a));

  // Forgotten files, decoded or not, give nothing and are not waited for.
  d.ask({a, later});
  ASSERT_TRUE(wait_ready(d, {a}));
  d.forget({a, later});
  EXPECT_TRUE(d.ready(later));
  EXPECT_FALSE(d.take(a));
  EXPECT_FALSE(d.take(later));
  d.ask({b});
  d.forget_all();
  EXPECT_TRUE(d.ready(b));
  EXPECT_FALSE(d.take(b));
}

TEST(StillDecoder, EndsWithFilesStillQueued) {
  const fs::path dir = test_support::scratch_dir("still_decoder_end");
  std::vector<std::string> files;
  for (int i = 0; i < 40; ++i) {
    files.push_back((dir / ("p" + std::to_string(i) + ".png")).string());
    ASSERT_TRUE(engine::gfx::png_save(files.back(), picture(300, 200, static_cast<uint8_t>(i))));
  }
  auto d = std::make_unique<game::still_decoder>();
  d->ask(files);
  // Ends (the scene changes) without waiting for the forty: no crash, nothing left running.
  d.reset();
  SUCCEED();
}

}  // namespace
