// The browser's OGG back end (stb_vorbis) against the desktop's (libvorbis): the same length, rate and
// samples for our generated sounds and for test-made files, the same place after a seek, and damaged files
// that fail cleanly. The two decoders round floats differently, so samples match within 1e-4 (about -80 dB,
// far below anything a child could hear); lengths and rates match exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "engine/audio/ogg_decoder.hpp"
#include "engine/audio/stb_ogg.hpp"
#include "ogg_fixture.hpp"

namespace {

using namespace engine::audio;
namespace fs = std::filesystem;

constexpr float TOLERANCE = 1e-4f;

struct decoded {
  std::vector<float> left, right;
  ogg_decoder::read_status last = ogg_decoder::read_status::ok;
};

template <class Decoder>
decoded decode_all(Decoder& d, int block = 1024, int64_t limit = int64_t(1) << 26) {
  decoded out;
  std::vector<float> l(size_t(block), 0.0f), r(size_t(block), 0.0f);
  while (int64_t(out.left.size()) < limit) {
    int got = 0;
    out.last = d.read(l.data(), r.data(), block, got);
    out.left.insert(out.left.end(), l.begin(), l.begin() + got);
    out.right.insert(out.right.end(), r.begin(), r.begin() + got);
    if (out.last != ogg_decoder::read_status::ok) break;
  }
  return out;
}

float max_difference(const decoded& a, const decoded& b) {
  float worst = 0;
  const size_t n = std::min(a.left.size(), b.left.size());
  for (size_t i = 0; i < n; ++i)
    worst = std::max({worst, std::fabs(a.left[i] - b.left[i]), std::fabs(a.right[i] - b.right[i])});
  return worst;
}

void expect_same_sound(const fs::path& file) {
  std::string e1, e2;
  auto ref = ogg_decoder::open(file, e1);
  auto stb = stb::ogg_stream::open(file, e2);
  ASSERT_TRUE(ref) << file << ": " << e1;
  ASSERT_TRUE(stb) << file << ": " << e2;
  EXPECT_EQ(stb->info().rate, ref->info().rate) << file;
  EXPECT_EQ(stb->info().channels, ref->info().channels) << file;
  EXPECT_EQ(stb->info().frames, ref->info().frames) << file;
  // Odd block sizes on one side: the split of the reads must not matter.
  const decoded a = decode_all(*ref, 1024);
  const decoded b = decode_all(*stb, 777);
  EXPECT_EQ(b.last, ogg_decoder::read_status::end) << file;
  EXPECT_EQ(b.left.size(), a.left.size()) << file;
  EXPECT_LE(max_difference(a, b), TOLERANCE) << file;
}

TEST(stb_ogg, decodes_our_generated_sounds_as_libvorbis_does) {
  const fs::path assets = CZ_ASSETS_DIR;
  int compared = 0;
  // The menu's music (long, stereo) and a handful of spoken names.
  for (const char* rel : {"misc/sound/snd_menu_bg.ogg", "misc/sound/menu_snd.ogg"}) {
    if (!fs::exists(assets / rel)) continue;
    expect_same_sound(assets / rel);
    ++compared;
  }
  int voices = 0;
  for (const auto& f : fs::recursive_directory_iterator(assets / "sound")) {
    if (f.path().extension() != ".ogg" || voices == 6) continue;
    expect_same_sound(f.path());
    ++voices;
    ++compared;
  }
  EXPECT_GE(compared, 6) << "the asset tree at " << assets << " is missing the sounds this test reads";
}

TEST(stb_ogg, test_made_files_and_seeks_match) {
  const fs::path dir = cz_test::scratch_dir("stb_ogg_seek");
  struct made {
    const char* name;
    int rate, channels;
    double seconds;
  };
  for (const made m : {made{"mono.ogg", 22050, 1, 1.3}, made{"stereo.ogg", 44100, 2, 2.0},
                       made{"short.ogg", 48000, 2, 0.01}, made{"three.ogg", 32000, 3, 0.5}}) {
    const fs::path file = dir / m.name;
    ASSERT_TRUE(cz_test::write_sine(file, m.rate, m.channels, m.seconds, 440, 0.7f)) << m.name;
    expect_same_sound(file);

    std::string err;
    auto ref = ogg_decoder::open(file, err);
    auto stb = stb::ogg_stream::open(file, err);
    ASSERT_TRUE(ref && stb) << m.name;
    const int64_t len = ref->info().frames;
    for (int64_t to : {len / 2, len / 3, int64_t(0), len + 1000}) {
      ASSERT_TRUE(ref->seek(to)) << m.name << " seek " << to;
      ASSERT_TRUE(stb->seek(to)) << m.name << " seek " << to;
      const decoded a = decode_all(*ref, 512, 2048);
      const decoded b = decode_all(*stb, 512, 2048);
      EXPECT_EQ(a.left.size(), b.left.size()) << m.name << " after a seek to " << to;
      EXPECT_LE(max_difference(a, b), TOLERANCE) << m.name << " after a seek to " << to;
    }
  }
}

TEST(stb_ogg, damaged_files_fail_cleanly) {
  const fs::path dir = cz_test::scratch_dir("stb_ogg_bad");
  const fs::path good = dir / "good.ogg";
  ASSERT_TRUE(cz_test::write_sine(good, 44100, 2, 1.0, 330, 0.9f));
  std::ifstream in(good, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 4000u);

  // Files that are not a sound at all: refused at open with a reason.
  const std::pair<const char*, std::vector<uint8_t>> refused[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"first page only", {bytes.begin(), bytes.begin() + 58}},
      {"headers cut", {bytes.begin(), bytes.begin() + 200}},
  };
  for (const auto& [what, data] : refused) {
    std::string err;
    EXPECT_FALSE(stb::ogg_stream::open_memory(data, err)) << what;
    EXPECT_FALSE(err.empty()) << what;
  }
  std::string err;
  EXPECT_FALSE(stb::ogg_stream::open(dir / "missing.ogg", err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(stb::ogg_stream::open(dir, err)) << "a folder is not a sound";

  // Cut short or damaged in the middle: plays what it can and stops, never a sample outside [-1, 1].
  std::mt19937 rng(23);
  for (int round = 0; round < 120; ++round) {
    std::vector<uint8_t> damaged = bytes;
    if (round % 3 == 0) {
      damaged.resize(bytes.size() / 2 + rng() % (bytes.size() / 2));
    } else {
      for (int i = 0; i < 1 + round % 8; ++i) damaged[rng() % damaged.size()] = uint8_t(rng());
    }
    auto s = stb::ogg_stream::open_memory(std::move(damaged), err);
    if (!s) continue;
    const decoded d = decode_all(*s, 1000, 44100 * 4);
    EXPECT_NE(d.last, ogg_decoder::read_status::ok) << "round " << round << " never ended";
    for (size_t i = 0; i < d.left.size(); ++i) {
      ASSERT_TRUE(std::fabs(d.left[i]) <= 1.0f && std::fabs(d.right[i]) <= 1.0f) << "round " << round;
    }
  }
}

}  // namespace
