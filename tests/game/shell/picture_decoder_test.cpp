// Files decoded ahead: a picture is served once with exactly the pixels its file decodes to; a file replaced
// after it was asked for, one that does not decode, one missing or never asked for gives nothing (the caller then
// loads it itself); later asks queue behind earlier ones, a new start replaces them, a take that cannot wait
// gives nothing before the decode is over, and an ended decoder leaves nothing running.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/gfx/png_io.hpp"
#include "game/shell/picture_decoder.hpp"
#include "support/game_harness.hpp"
#include "support/test_pictures.hpp"

namespace {

namespace fs = std::filesystem;

using test_support::picture;

// Until every file is decoded (the decoder runs at the lowest priority, so give it time).
bool wait_ready(game::picture_decoder& d, const std::vector<std::string>& files) {
  for (int i = 0; i < 2000; ++i) {
    bool all = true;
    for (const auto& f : files) all = all && d.ready(f);
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(PictureDecoder, AskedFilesAreServedOnceWhenReadyAndNothingOfAFileThatChangedFailedOrWasNeverAsked) {
  const fs::path dir = test_support::scratch_dir("picture_decoder");
  const std::string a = (dir / "a.png").string(), b = (dir / "b.png").string(), bad = (dir / "bad.png").string(),
                    gone = (dir / "gone.png").string(), never = (dir / "never.png").string(),
                    later = (dir / "later.png").string();
  ASSERT_TRUE(engine::gfx::png_save(a, picture(31, 17, 3)));
  ASSERT_TRUE(engine::gfx::png_save(b, picture(8, 8, 5)));
  ASSERT_TRUE(engine::gfx::png_save(never, picture(4, 4, 7)));
  ASSERT_TRUE(engine::gfx::png_save(later, picture(12, 9, 11)));
  std::ofstream(bad, std::ios::binary) << "\x89PNG but not really";

  game::picture_decoder d;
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
  const auto got = d.take_ready(a);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->w, want.w);
  EXPECT_EQ(got->h, want.h);
  EXPECT_EQ(got->px, want.px);
  EXPECT_FALSE(d.take_ready(a)) << "served once";
  EXPECT_FALSE(d.take_ready(b)) << "replaced since it was asked for";
  EXPECT_FALSE(d.take_ready(bad));
  EXPECT_FALSE(d.take_ready(gone));
  EXPECT_FALSE(d.take_ready(never));
  const auto also = d.take_ready(later);
  ASSERT_TRUE(also);
  EXPECT_EQ(also->w, 12);

  // Taken files can be asked for again, and are decoded afresh.
  d.ask({a});
  ASSERT_TRUE(wait_ready(d, {a}));
  EXPECT_TRUE(d.take_ready(a));

  // Forgotten files, decoded or not, give nothing and are not waited for.
  d.ask({a, later});
  ASSERT_TRUE(wait_ready(d, {a}));
  d.forget({a, later});
  EXPECT_TRUE(d.ready(later));
  EXPECT_FALSE(d.take_ready(a));
  EXPECT_FALSE(d.take_ready(later));
  d.ask({b});
  d.forget_all();
  EXPECT_TRUE(d.ready(b));
  EXPECT_FALSE(d.take_ready(b));
}

// An animation's strip comes cut into its frames, left to right, each exactly the strip's pixels, whether its
// decode ran beside the frame loop or in the take; a strip that does not split into the frames asked for gives
// nothing (its load decodes and reports it), and a strip is no single picture.
TEST(PictureDecoder, AStripComesCutIntoItsFramesInOrder) {
  const fs::path dir = test_support::scratch_dir("decoder-strip");
  const std::string strip = (dir / "strip.png").string(), odd = (dir / "odd.png").string();
  const engine::gfx::pixmap whole = picture(5 * 3, 4, 11);
  ASSERT_TRUE(engine::gfx::png_save(strip, whole));
  ASSERT_TRUE(engine::gfx::png_save(odd, picture(16, 4, 13)));
  for (const bool beside : {true, false}) {
    SCOPED_TRACE(beside ? "decoded beside" : "decoded by the take");
    game::picture_decoder d;
    d.start({odd, strip}, 5);
    if (beside)
      while (d.busy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto frames = d.take_frames(strip);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 5u);
    for (int f = 0; f < 5; ++f)
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
          ASSERT_EQ((*frames)[size_t(f)].at(x, y), whole.at(f * 3 + x, y)) << "frame " << f << " at " << x << ", " << y;
    EXPECT_FALSE(d.take_frames(odd)) << "16 pixels wide is no strip of 5 frames";
    d.start({strip}, 5);
    EXPECT_FALSE(d.take(strip)) << "a strip is no single picture";
  }
}

TEST(PictureDecoder, EndsWithFilesStillQueued) {
  const fs::path dir = test_support::scratch_dir("picture_decoder_end");
  std::vector<std::string> files;
  for (int i = 0; i < 40; ++i) {
    files.push_back((dir / ("p" + std::to_string(i) + ".png")).string());
    ASSERT_TRUE(engine::gfx::png_save(files.back(), picture(300, 200, static_cast<uint8_t>(i))));
  }
  auto d = std::make_unique<game::picture_decoder>();
  d->ask(files);
  // Ends (the scene changes) without waiting for the forty: no crash, nothing left running.
  d.reset();
  SUCCEED();
}

TEST(PictureDecoder, ATakeWaitsOrDecodesAndGivesThePixelsOnceAndNothingOfAFileThatChangedOrDoesNotDecode) {
  const fs::path dir = test_support::scratch_dir("picture_decoder_take");
  const std::string a = (dir / "a.png").string(), b = (dir / "b.png").string(), bad = (dir / "bad.png").string(),
                    never = (dir / "never.png").string(), gone = (dir / "gone.png").string();
  ASSERT_TRUE(engine::gfx::png_save(a, picture(31, 17, 3)));
  ASSERT_TRUE(engine::gfx::png_save(b, picture(8, 8, 5)));
  ASSERT_TRUE(engine::gfx::png_save(never, picture(4, 4, 7)));
  std::ofstream(bad, std::ios::binary) << "\x89PNG but not really";
  game::picture_decoder p;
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
TEST(PictureDecoder, AskedAgainItGoesOnUnlessAFileChangedOrWasTaken) {
  const fs::path dir = test_support::scratch_dir("picture_decoder_again");
  const std::string a = (dir / "a.png").string(), b = (dir / "b.png").string();
  ASSERT_TRUE(engine::gfx::png_save(a, picture(31, 17, 3)));
  ASSERT_TRUE(engine::gfx::png_save(b, picture(8, 8, 5)));
  game::picture_decoder p;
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

TEST(PictureDecoder, BusyUntilEveryDecodeAskedForHasEnded) {
  const fs::path dir = test_support::scratch_dir("picture_decoder_busy");
  const std::string a = (dir / "a.png").string(), gone = (dir / "gone.png").string();
  ASSERT_TRUE(engine::gfx::png_save(a, picture(64, 64, 3)));
  game::picture_decoder p;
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

// A take of a file whose turn has not come decodes it at once (the frame needs it now), and the queue goes on
// with the others; each is still served once with its own pixels.
TEST(PictureDecoder, ATakeBeforeItsTurnDecodesTheFileAndTheQueueGoesOn) {
  const fs::path dir = test_support::scratch_dir("picture_decoder_turn");
  std::vector<std::string> files;
  for (int i = 0; i < 24; ++i) {
    files.push_back((dir / ("p" + std::to_string(i) + ".png")).string());
    ASSERT_TRUE(engine::gfx::png_save(files.back(), picture(200 + i, 120, static_cast<uint8_t>(i))));
  }
  game::picture_decoder d;
  d.start(files);
  for (int i : {23, 0, 12}) {
    const auto got = d.take(files[static_cast<size_t>(i)]);
    ASSERT_TRUE(got) << i;
    EXPECT_EQ(got->px, picture(200 + i, 120, static_cast<uint8_t>(i)).px) << i;
    EXPECT_FALSE(d.take(files[static_cast<size_t>(i)])) << i << " served once";
  }
  for (int i = 0; i < 24; ++i) {
    if (i == 23 || i == 0 || i == 12) continue;
    const auto got = d.take(files[static_cast<size_t>(i)]);
    ASSERT_TRUE(got) << i;
    EXPECT_EQ(got->w, 200 + i) << i;
  }
  EXPECT_FALSE(d.busy());
}

}  // namespace
