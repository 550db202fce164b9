// The pieces under the mixer: the command ring, the limiter curve, the null device's pacing, and the
// hand-over between a pulling audio thread and the frame loop.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/audio/command_ring.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/audio/null_device.hpp"
#include "engine/audio/soft_limiter.hpp"
#include "ogg_fixture.hpp"

namespace {

using namespace engine::audio;

TEST(CommandRing, FirstInFirstOutUntilFull) {
  command_ring<int> ring(5);  // rounds up to 8
  EXPECT_EQ(ring.capacity(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(ring.push(i));
  EXPECT_FALSE(ring.push(8));
  int v = -1;
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(ring.pop(v));
    EXPECT_EQ(v, i);
  }
  EXPECT_FALSE(ring.pop(v));
  // Wrapping around the end of the slots keeps the order.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(ring.push(100 * round + i));
    for (int i = 0; i < 6; ++i) {
      ASSERT_TRUE(ring.pop(v));
      EXPECT_EQ(v, 100 * round + i);
    }
  }
}

TEST(SoftLimiter, PassesBelowTheKneeAndBendsAbove) {
  for (float x : {0.0f, 0.1f, -0.5f, LIMITER_KNEE, -LIMITER_KNEE}) EXPECT_EQ(soft_limit(x), x);
  float prev = soft_limit(LIMITER_KNEE);
  for (float x = LIMITER_KNEE + 0.01f; x < 20.0f; x += 0.01f) {
    float y = soft_limit(x);
    ASSERT_GT(y, prev - 1e-7f) << "monotonic at " << x;
    ASSERT_LE(y, 1.0f) << x;
    ASSERT_EQ(soft_limit(-x), -y) << "symmetric at " << x;
    prev = y;
  }
  // No kink at the knee: the slope just above it is still about 1.
  EXPECT_NEAR((soft_limit(LIMITER_KNEE + 1e-3f) - LIMITER_KNEE) / 1e-3f, 1.0f, 0.01f);
  EXPECT_EQ(soft_limit(NAN), 0.0f);
}

TEST(NullDevice, ConsumesExactlyTheRateOverASecond) {
  struct pace {
    int rate;
    double fps;
    int first_frame;
  };
  for (const pace& p : std::vector<pace>{{48000, 60, 800}, {48000, 30, 1600}, {44100, 60, 735}, {48000, 59.94, 800},
                                         {22050, 24, 918}}) {
    mixer m(p.rate);
    null_device dev(m);
    EXPECT_EQ(dev.frames_for(p.fps), p.first_frame) << p.rate << " @ " << p.fps;
    int frames = static_cast<int>(std::lround(p.fps * 10));
    for (int i = 0; i < frames; ++i) dev.frame(p.fps);
    double expect = p.rate * (frames / p.fps);
    EXPECT_NEAR(static_cast<double>(m.frames_rendered()), expect, 1.0) << p.rate << " @ " << p.fps;
  }
}

// A device thread pulls all the time while the frame loop starts, fades, seeks and stops playbacks.
// Run under the sanitizers, this catches a voice freed while the callback still holds it.
TEST(MixerThreads, FrameLoopAndCallbackHandOverSafely) {
  auto dir = cz_test::scratch_dir("threads");
  auto f = dir / "blip.ogg";
  ASSERT_TRUE(cz_test::write_sine(f, 44100, 1, 0.05, 700));
  mixer m(48000, 8);
  int s = m.create_stream(f);
  ASSERT_NE(s, NO_HANDLE);
  std::atomic<bool> run{true};
  std::atomic<bool> bad{false};
  std::thread device([&] {
    std::vector<float> out(2 * 256);
    while (run.load()) {
      m.render(out.data(), 256);
      for (float v : out)
        if (!std::isfinite(v) || std::fabs(v) > 1.0f) bad = true;
    }
  });
  std::vector<int> live;
  for (int i = 0; i < 3000; ++i) {
    int p = m.play(s, i % 3, i % 7 == 0);
    if (p != NO_HANDLE) live.push_back(p);
    if (!live.empty()) {
      int q = live[static_cast<size_t>(i) % live.size()];
      switch (i % 4) {
        case 0: m.set_gain(q, 0.5, 5); break;
        case 1: m.set_position(q, 0.01); break;
        case 2: m.stop(q); break;
        default: (void)m.get_position(q);
      }
    }
    if (live.size() > 32) live.erase(live.begin(), live.begin() + 16);
    if (i % 50 == 0) std::this_thread::yield();
  }
  m.stop_all();
  EXPECT_EQ(m.playing_count(), 0);
  run = false;
  device.join();
  EXPECT_FALSE(bad.load());
}

}  // namespace
