// The mixer's playbacks: the exact mix, ends, loops, positions, priorities, pause, recording, assets.
#include "engine/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/runtime/log.hpp"
#include "ogg_fixture.hpp"

using engine::audio::mixer;
using engine::audio::NO_HANDLE;

namespace {

// Drives the mixer directly and moves its time by hand: render returns the samples of a stretch,
// advance_frames only moves the playbacks on. Time is therefore a count of frames, and positions
// and ends can be checked closely: 4800 frames are 0.1 s at this rate. The sounds are short sine
// files written by the fixture; where the samples themselves matter, they are compared with
// cz_test::decode_reference. Each test builds its own mixer, so no playback carries over from one
// to the next.
constexpr int RATE = 48000;

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = cz_test::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::filesystem::path sine(const std::string& name, double seconds, double hz, int rate = RATE, int channels = 2,
                             float amplitude = 0.5f) {
    auto f = dir / (name + ".ogg");
    // EXPECT because ASSERT only works in functions returning void; after a failed write the test
    // goes on with a path that may hold no usable file.
    EXPECT_TRUE(cz_test::write_sine(f, rate, channels, seconds, hz, amplitude));
    return f;
  }
  std::vector<float> render(mixer& m, int frames) {
    // Two interleaved floats per frame: channel c of frame k is out[2 * k + c].
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    m.render(out.data(), frames);
    return out;
  }
  std::filesystem::path dir;
};

TEST_F(MixerTest, TwoOverlappingStreamsWithGainsAndFadeMixSampleExact) {
  auto fa = sine("a", 0.2, 440);
  auto fb = sine("b", 0.2, 660);
  std::vector<float> a = cz_test::decode_reference(fa);
  std::vector<float> b = cz_test::decode_reference(fb);
  // The comparison below reads 9000 frames of a and 8000 of b, so shorter references would be read
  // past their end. 0.2 s gives about 9600.
  ASSERT_GT(a.size(), 2u * 9000);
  ASSERT_GT(b.size(), 2u * 9000);

  mixer m(RATE);
  int sa = m.create_stream(fa);
  int sb = m.create_stream(fb);
  ASSERT_NE(sa, NO_HANDLE);
  ASSERT_NE(sb, NO_HANDLE);

  // a from frame 0 at gain 0.5; b joins at frame 1000 at 0.25; at frame 3000 a fades to 0 over 10 ms.
  int pa = m.play(sa);
  m.set_gain(pa, 0.5);
  std::vector<float> out = render(m, 1000);
  int pb = m.play(sb);
  m.set_gain(pb, 0.25);
  auto part = render(m, 2000);
  out.insert(out.end(), part.begin(), part.end());
  m.set_gain(pa, 0.0, 10.0);
  part = render(m, 6000);
  out.insert(out.end(), part.begin(), part.end());

  // 48000 / 100 = 480 frames, the 10 ms of the fade.
  const int fade_frames = RATE / 100;
  int mismatches = 0;
  for (int k = 0; k < 9000; ++k) {
    float ga = 0.5f;
    // The + 1 means that the fade's first frame has already moved: frame 3000 has gain 0.5 * 479 /
    // 480, about 0.499, and frame 3479, the last of the fade, is exactly 0.
    if (k >= 3000) ga = k - 3000 < fade_frames ? 0.5f + (0.0f - 0.5f) * (float(k - 3000 + 1) / fade_frames) : 0.0f;
    for (int c = 0; c < 2; ++c) {
      float expect = a[2 * k + c] * ga;
      if (k >= 1000) expect += b[2 * (k - 1000) + c] * 0.25f;
      // The counter goes up on every mismatch but only the first five are printed, so a wholly
      // wrong mix does not flood the output.
      if (std::fabs(out[2 * k + c] - expect) > 1e-6f && mismatches++ < 5)
        ADD_FAILURE() << "frame " << k << " channel " << c << ": got " << out[2 * k + c] << ", expected " << expect;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(MixerTest, PlaybackEndsAtItsLengthAndThenReadsPositionZero) {
  mixer m(RATE);
  int s = m.create_stream(sine("quarter", 0.25, 300));
  EXPECT_NEAR(m.stream_length(s), 0.25, 1e-9);
  int p = m.play(s);
  EXPECT_TRUE(m.is_playing(p));
  EXPECT_EQ(m.get_position(p), 0.0);
  m.advance_frames(4800);
  EXPECT_NEAR(m.get_position(p), 0.1, 1e-9);
  // 0.25 s is 12000 frames. 4800 have passed, so 7199 more leave exactly one; the 2 frames after
  // that step over the end.
  m.advance_frames(12000 - 4800 - 1);
  EXPECT_TRUE(m.is_playing(p)) << "one frame before its end";
  m.advance_frames(2);
  EXPECT_FALSE(m.is_playing(p));
  EXPECT_EQ(m.get_position(p), 0.0);
  EXPECT_FALSE(m.stream_is_playing(s));
}

TEST_F(MixerTest, LoopingPlaybackWrapsItsPosition) {
  mixer m(RATE);
  int s = m.create_stream(sine("loop", 0.1, 500));
  int p = m.play(s, 10, true);
  m.advance_frames(4800 * 3 + 960);  // three passes and 20 ms
  EXPECT_TRUE(m.is_playing(p));
  // The position counts within the current pass: 15360 frames less three passes of 4800 leave 960,
  // which is 0.02 s. Unwrapped it would read 0.32.
  EXPECT_NEAR(m.get_position(p), 0.02, 1e-9);
}

TEST_F(MixerTest, RestartOverlapsAndHandlesAreNeverReused) {
  mixer m(RATE);
  int s = m.create_stream(sine("click", 0.1, 800));
  int p1 = m.play(s);
  m.advance_frames(480);
  int p2 = m.play(s);
  EXPECT_TRUE(m.is_playing(p1));
  EXPECT_TRUE(m.is_playing(p2));
  EXPECT_NEAR(m.get_position(p1), 0.01, 1e-9);
  EXPECT_EQ(m.get_position(p2), 0.0);
  m.stop(p1);
  EXPECT_FALSE(m.is_playing(p1));
  // p2 is still running, so the stream counts as playing although p1 was stopped.
  EXPECT_TRUE(m.stream_is_playing(s));

  // The stream's handle is in the set too, so a playback that came back with that number would
  // also fail.
  std::set<int> seen = {s, p1, p2};
  for (int i = 0; i < 50; ++i) {
    int p = m.play(s);
    m.stop(p);
    m.advance_frames(800);
    EXPECT_TRUE(seen.insert(p).second) << "handle " << p << " came back";
  }
}

TEST_F(MixerTest, LowestPriorityYieldsAtTheVoiceLimit) {
  struct step {
    int priority;
    bool started;
    int evicted;  // index into earlier steps of the playback that must stop, -1 for none
  };
  // Limit 2. Equal priority replaces the oldest of equals; a lower one is refused.
  const std::vector<step> steps = {
      {5, true, -1}, {10, true, -1}, {1, false, -1}, {5, true, 0}, {5, true, 3}, {10, true, 4},
  };
  // With two voices, steps 0 and 1 fill both. Step 2 has priority 1, below both, and is refused.
  // Step 3 replaces step 0, step 4 replaces step 3, and step 5, with priority 10, replaces step 4,
  // the lowest then playing. Step 1 plays throughout.
  mixer m(RATE, 2);
  engine::log_set_stderr(false);
  int s = m.create_stream(sine("long", 1.0, 200));
  std::vector<int> handles;
  for (size_t i = 0; i < steps.size(); ++i) {
    // Taken before the new play, so that every earlier handle can be compared with its own former
    // state: only the evicted one may change.
    std::vector<bool> before;
    for (int h : handles) before.push_back(m.is_playing(h));
    int h = m.play(s, steps[i].priority);
    handles.push_back(h);
    EXPECT_EQ(h != NO_HANDLE, steps[i].started) << "step " << i;
    for (size_t j = 0; j < before.size(); ++j) {
      bool expect = before[j] && static_cast<int>(j) != steps[i].evicted;
      EXPECT_EQ(m.is_playing(handles[j]), expect) << "step " << i << ", playback of step " << j;
    }
    EXPECT_LE(m.playing_count(), 2);
    // Six steps of 100 frames use 600 of the sound's 48000, so no playback ends by itself and each
    // stop seen is an eviction.
    m.advance_frames(100);
  }
  // The setting is not part of the mixer, so it would outlast this test. The checks above are
  // EXPECTs, which do not return early and skip this line.
  engine::log_set_stderr(true);
}

TEST_F(MixerTest, PauseHoldsPositionsAndSilences) {
  mixer m(RATE);
  int p = m.play(m.create_stream(sine("tone", 0.5, 440)));
  m.advance_frames(2400);
  m.pause_all();
  auto out = render(m, 4800);
  for (float v : out) ASSERT_EQ(v, 0.0f);
  // Still 2400 / 48000 = 0.05 s, although 4800 frames were rendered during the pause.
  EXPECT_NEAR(m.get_position(p), 0.05, 1e-9);
  EXPECT_TRUE(m.is_playing(p));
  m.resume_all();
  m.advance_frames(2400);
  EXPECT_NEAR(m.get_position(p), 0.1, 1e-9);
}

TEST_F(MixerTest, SetPositionIsSeenAtOnceAndPlaysOnFromThere) {
  mixer m(RATE);
  auto f = sine("seek", 0.5, 440);
  auto ref = cz_test::decode_reference(f);
  int p = m.play(m.create_stream(f));
  m.advance_frames(480);
  m.set_position(p, 0.3);
  EXPECT_NEAR(m.get_position(p), 0.3, 1e-9);
  auto out = render(m, 480);
  EXPECT_NEAR(m.get_position(p), 0.31, 1e-9);
  // The samples after the seek are the file's from 0.3 s on.
  const int at = static_cast<int>(0.3 * RATE);
  // The first frame after the seek must already match file frame 14400, with no ramp or delay.
  // Only the left channel is compared.
  for (int k = 0; k < 480; ++k) ASSERT_NEAR(out[2 * k], ref[2 * (at + k)], 1e-6f) << k;
  m.set_position(p, 99);  // past the end: clamped, the playback ends
  m.advance_frames(10);
  EXPECT_FALSE(m.is_playing(p));
}

TEST_F(MixerTest, ResamplesToTheDeviceRate) {
  // 22.05 kHz mono, 441 Hz for 0.5 s: at 48 kHz it lasts 24000 frames and crosses zero ~441 times up.
  mixer m(RATE);
  int p = m.play(m.create_stream(sine("low", 0.5, 441, 22050, 1)));
  auto out = render(m, 24100);
  EXPECT_FALSE(m.is_playing(p));
  int rising = 0;
  for (int k = 1; k < 24000; ++k) {
    EXPECT_EQ(out[2 * k], out[2 * k + 1]) << "mono reaches both channels";
    // A sine rises through zero once per period, so the count gives the pitch: playing the samples
    // without resampling would shift it.
    if (out[2 * (k - 1)] < 0 && out[2 * k] >= 0) ++rising;
  }
  EXPECT_NEAR(rising, 220, 2);  // 441 Hz * 0.5 s
  // Starts 5 frames after the nominal end at 24000, leaving a little room for rounding in the
  // resampled length.
  for (int k = 24005; k < 24100; ++k) EXPECT_EQ(out[2 * k], 0.0f);
}

TEST_F(MixerTest, ManyLoudVoicesStayInsideFullScale) {
  mixer m(RATE);
  int s = m.create_stream(sine("loud", 0.2, 300, RATE, 2, 0.9f));
  // Sixteen copies in phase at amplitude 0.9 would add up to 14.4 if all are let in, far beyond
  // full scale.
  for (int i = 0; i < 16; ++i) m.play(s);
  auto out = render(m, 4800);
  float peak = 0;
  for (float v : out) {
    ASSERT_TRUE(std::isfinite(v));
    peak = std::max(peak, std::fabs(v));
  }
  EXPECT_LE(peak, 1.0f);
  // Rules out staying in range merely by turning everything far down.
  EXPECT_GT(peak, 0.95f);
}

TEST_F(MixerTest, StopRampsOutWithoutAStep) {
  mixer m(RATE);
  int p = m.play(m.create_stream(sine("low_hum", 0.5, 50, RATE, 2, 0.5f)));
  render(m, 1000);
  m.stop(p);
  // The handle reads as stopped at once, while the frames rendered next still carry the ramp.
  EXPECT_FALSE(m.is_playing(p));
  auto out = render(m, 1000);
  // The tone itself changes by at most 0.5 * 2 * pi * 50 / 48000, about 0.0033, per frame, so 0.01
  // leaves room for the ramp but not for a sudden drop.
  for (int k = 1; k < 1000; ++k) ASSERT_LE(std::fabs(out[2 * k] - out[2 * (k - 1)]), 0.01f) << k;
  EXPECT_EQ(out[2 * 999], 0.0f);
}

TEST_F(MixerTest, RecordingListsEveryPlaybackStarted) {
  mixer m(RATE);
  m.register_asset("snd_click", sine("click_file", 0.05, 900));
  m.register_asset("menu_snd", sine("music_file", 0.5, 220));
  m.set_recording(true);
  int c = m.play_asset("snd_click");
  int music = m.play_asset("menu_snd", 1, true);
  m.set_gain(music, 0.3, 100);
  int other = m.play(m.create_stream(dir / "click_file.ogg"));
  ASSERT_NE(c, NO_HANDLE);
  ASSERT_NE(other, NO_HANDLE);
  const auto& r = m.recorded();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].name, "snd_click");
  // No priority was passed, so 10 is the default of play_asset.
  EXPECT_EQ(r[0].priority, 10);
  EXPECT_FALSE(r[0].loop);
  EXPECT_EQ(r[1].name, "menu_snd");
  EXPECT_TRUE(r[1].loop);
  // The gain was set after the play and with a 100 ms fade, yet the entry holds the target: it
  // follows later changes and does not wait for the fade.
  EXPECT_DOUBLE_EQ(r[1].gain, 0.3);
  // A stream opened by path alone is recorded under its file name without the extension.
  EXPECT_EQ(r[2].name, "click_file");
  EXPECT_EQ(r[2].handle, other);
}

TEST_F(MixerTest, AssetsPlayByNameAndReuseTheirStream) {
  mixer m(RATE);
  m.register_asset("snd_logo", sine("logo", 0.1, 600));
  int p1 = m.play_asset("snd_logo");
  int p2 = m.play_asset("snd_logo");
  EXPECT_NE(p1, NO_HANDLE);
  EXPECT_NE(p2, NO_HANDLE);
  EXPECT_EQ(m.playing_count(), 2);
  engine::log_set_stderr(false);
  // This name was never registered, so the play has to fail; stderr is off because the failure is
  // expected.
  EXPECT_EQ(m.play_asset("actions_snd"), NO_HANDLE);
  engine::log_set_stderr(true);
}

}  // namespace

namespace {

TEST_F(MixerTest, StreamGainReachesPlayingAndLaterPlaybacks) {
  mixer m(RATE);
  int s = m.create_stream(sine("voice", 0.3, 440));
  m.set_recording(true);
  int first = m.play(s);
  m.set_stream_gain(s, 0.0);
  int second = m.play(s);
  EXPECT_EQ(m.get_gain(first), 0.0);
  EXPECT_EQ(m.get_gain(second), 0.0);
  // Entry 1 is the second playback, started after the stream was muted, so it is recorded with the
  // stream's gain.
  EXPECT_EQ(m.recorded().at(1).gain, 0.0);
  auto out = render(m, 2000);
  for (float v : out) ASSERT_EQ(v, 0.0f) << "muted, yet running its course";
  EXPECT_TRUE(m.is_playing(second));
  EXPECT_GT(m.get_position(second), 0.0);
}

TEST_F(MixerTest, StreamErrorGoesToTheCallerWhenAsked) {
  mixer m(RATE);
  std::string error;
  EXPECT_EQ(m.create_stream(dir / "nothing_here.ogg", "x", &error), NO_HANDLE);
  // Only the presence of a text is checked, so its wording may change.
  EXPECT_FALSE(error.empty());
}

}  // namespace
