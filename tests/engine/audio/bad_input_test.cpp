// Files that are missing, not Ogg Vorbis, truncated or damaged: no crash, no burst, one log line.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/mixer.hpp"
#include "engine/runtime/log.hpp"
#include "ogg_fixture.hpp"
#include "support/log_capture.hpp"

using engine::audio::mixer;
using engine::audio::NO_HANDLE;

namespace {

// Counts warn-or-worse lines while alive, and keeps them off stderr.
struct log_capture : test_support::log_capture {
  log_capture() : test_support::log_capture(options{engine::log_level::warn, true}) {}
};

std::string read_all(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void write_all(const std::filesystem::path& f, const std::string& bytes) {
  std::ofstream out(f, std::ios::binary);
  out << bytes;
}

// Byte offset where the audio pages begin: after the two header pages the encoder flushes.
size_t audio_start(const std::string& b) {
  size_t at = 0;
  for (int page = 0; page < 2; ++page) {
    if (b.compare(at, 4, "OggS") != 0 || at + 27 > b.size()) return std::string::npos;
    size_t segments = static_cast<unsigned char>(b[at + 26]);
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += static_cast<unsigned char>(b[at + 27 + i]);
    at += 27 + segments + body;
  }
  return at;
}

// Plays `stream` until it ends (or 2 s of output); every sample must be finite and inside full scale.
void play_out(mixer& m, int stream, int& frames_played) {
  int p = m.play(stream);
  frames_played = 0;
  std::vector<float> out(2 * 1024);
  while (m.is_playing(p) && frames_played < 2 * 48000) {
    m.render(out.data(), 1024);
    for (float v : out) {
      ASSERT_TRUE(std::isfinite(v));
      ASSERT_LE(std::fabs(v), 1.0f);
    }
    frames_played += 1024;
  }
  EXPECT_FALSE(m.is_playing(p)) << "a damaged stream must still end";
}

class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = cz_test::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    good = dir / "good.ogg";
    ASSERT_TRUE(cz_test::write_sine(good, 48000, 2, 1.0, 440));
    bytes = read_all(good);
    audio = audio_start(bytes);
    ASSERT_LT(audio, bytes.size());
  }
  std::filesystem::path dir, good;
  std::string bytes;
  size_t audio = 0;
};

TEST_F(BadInputTest, StreamCreationFailsWithOneLogLine) {
  struct bad_case {
    const char* what;
    std::string content;  // written unless `missing`
    bool missing;
  };
  const std::vector<bad_case> cases = {
      {"missing", "", true},
      {"empty", "", false},
      {"text", "this is not a sound at all\n", false},
      {"wav_header", std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(200, '\0'), false},
      {"ogg_magic_then_garbage", "OggS" + std::string(300, '\x5a'), false},
      {"first_page_only", bytes.substr(0, 58), false},
  };
  for (const auto& c : cases) {
    auto f = dir / (std::string(c.what) + ".ogg");
    if (!c.missing) write_all(f, c.content);
    mixer m;
    log_capture log;
    EXPECT_EQ(m.create_stream(f), NO_HANDLE) << c.what;
    ASSERT_EQ(log.lines().size(), 1u) << c.what;
    EXPECT_NE(log.lines()[0].find(f.string()), std::string::npos) << "the line names the file: " << log.lines()[0];
  }
  mixer m;
  log_capture log;
  EXPECT_EQ(m.create_stream(dir), NO_HANDLE) << "a folder";
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(BadInputTest, TruncatedStreamPlaysWhatItHasAndEnds) {
  auto f = dir / "truncated.ogg";
  write_all(f, bytes.substr(0, audio + (bytes.size() - audio) / 3));
  mixer m;
  log_capture log;
  int s = m.create_stream(f);
  ASSERT_NE(s, NO_HANDLE) << "the headers are intact, so the stream opens";
  int frames = 0;
  play_out(m, s, frames);
  EXPECT_LT(frames, 48000) << "shorter than the whole second";
  EXPECT_LE(log.lines().size(), 1u);
}

TEST_F(BadInputTest, CorruptDataInTheMiddleNeitherCrashesNorBursts) {
  // Damage a span of audio pages at several places; headers stay intact, so the stream opens.
  const size_t span = bytes.size() - audio;
  for (size_t at : {audio + 30, audio + span / 2, audio + span * 3 / 4}) {
    std::string damaged = bytes;
    for (size_t i = at; i < at + 300 && i < damaged.size(); ++i) damaged[i] = static_cast<char>((i * 131) ^ 0xA5);
    auto f = dir / ("corrupt_" + std::to_string(at) + ".ogg");
    write_all(f, damaged);
    mixer m;
    log_capture log;
    int s = m.create_stream(f);
    ASSERT_NE(s, NO_HANDLE) << "damage at " << at << " is past the headers";
    int frames = 0;
    play_out(m, s, frames);
    EXPECT_LE(log.lines().size(), 1u);
  }
}

TEST_F(BadInputTest, FileRemovedAfterStreamCreationFailsThePlayOnce) {
  auto f = dir / "vanishing.ogg";
  std::filesystem::copy_file(good, f);
  mixer m;
  int s = m.create_stream(f);
  ASSERT_NE(s, NO_HANDLE);
  int first = m.play(s);  // uses the decoder that checked the file
  EXPECT_NE(first, NO_HANDLE);
  std::filesystem::remove(f);
  log_capture log;
  EXPECT_EQ(m.play(s), NO_HANDLE);
  EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace

namespace {

// Many small random damages anywhere in the file, headers included: each either fails to open with one
// line, or plays finite, bounded samples and ends.
TEST_F(BadInputTest, RandomDamageAnywhereIsSurvived) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int round = 0; round < 40; ++round) {
    std::string damaged = bytes;
    const int hits = 1 + static_cast<int>(next() % 6);
    for (int h = 0; h < hits; ++h) {
      size_t at = next() % damaged.size();
      size_t len = 1 + next() % 64;
      for (size_t i = at; i < at + len && i < damaged.size(); ++i) damaged[i] = static_cast<char>(next());
    }
    if (round % 5 == 4) damaged.resize(next() % damaged.size());
    auto f = dir / ("random_" + std::to_string(round) + ".ogg");
    write_all(f, damaged);
    mixer m;
    log_capture log;
    int s = m.create_stream(f);
    if (s == NO_HANDLE) {
      EXPECT_EQ(log.lines().size(), 1u) << "round " << round;
      continue;
    }
    int frames = 0;
    play_out(m, s, frames);
    EXPECT_LE(log.lines().size(), 1u) << "round " << round;
  }
}

}  // namespace
