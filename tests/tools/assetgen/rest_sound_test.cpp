// The generated sounds decode, loops join end to start without a click, one-shots neither start nor stop on a
// step, every voice line is audible and short, and the mix leads with the voice: measured from the decoded
// files, the music sits at least 6 dB under each language's voices, no animal or interface sound is louder than
// them, and no file clips.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
const fs::path ASSETS = CZ_ASSETS_DIR;
const fs::path PACKS = CZ_PACKS_DIR;

struct decoded {
  bool ok = false;
  int rate = 0;
  std::vector<float> s;  // first channel
};

decoded decode(const fs::path& p) {
  decoded d;
  OggVorbis_File vf;
  if (ov_fopen(p.c_str(), &vf) != 0) return d;
  d.rate = int(ov_info(&vf, -1)->rate);
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n < 0) {
      ov_clear(&vf);
      return d;  // a hole or a corrupt page
    }
    if (n == 0) break;
    d.s.insert(d.s.end(), pcm[0], pcm[0] + n);
  }
  ov_clear(&vf);
  d.ok = !d.s.empty();
  return d;
}

std::vector<fs::path> oggs_under(const fs::path& dir) {
  std::vector<fs::path> v;
  if (!fs::exists(dir)) return v;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().extension() == ".ogg") v.push_back(e.path());
  }
  std::sort(v.begin(), v.end());
  return v;
}

double rms(const std::vector<float>& s) {
  double a = 0;
  for (float v : s) a += double(v) * v;
  return s.empty() ? 0 : std::sqrt(a / s.size());
}

TEST(RestSound, EveryEffectAndMusicFileDecodes) {
  auto files = oggs_under(ASSETS / "misc/sound");
  const auto animal = oggs_under(ASSETS / "coloring_animal/sound");
  files.insert(files.end(), animal.begin(), animal.end());
  ASSERT_GT(files.size(), 100u);
  for (const auto& f : files) {
    const auto d = decode(f);
    ASSERT_TRUE(d.ok) << f;
    EXPECT_GT(rms(d.s), 0.02) << f << " is nearly silent";
  }
}

// A loop is seamless when the step from its last sample to its first is no larger than the steps inside it.
TEST(RestSound, MusicLoopsJoinEndToStart) {
  for (const char* name : {"snd_menu_bg", "menu_snd", "actions_snd"}) {
    const auto d = decode(ASSETS / "misc/sound" / (std::string(name) + ".ogg"));
    ASSERT_TRUE(d.ok) << name;
    ASSERT_GT(d.s.size(), size_t(d.rate) * 4) << name << " is too short to be a loop";
    std::vector<float> steps;
    for (size_t i = 1; i < d.s.size(); ++i) steps.push_back(std::fabs(d.s[i] - d.s[i - 1]));
    std::sort(steps.begin(), steps.end());
    const float p999 = steps[steps.size() * 999 / 1000];
    const float wrap = std::fabs(d.s.front() - d.s.back());
    EXPECT_LE(wrap, p999) << name << ": the join jumps by " << wrap;
    // Not a loop that hides its join in silence: the ends carry sound like the middle does.
    const size_t w = size_t(d.rate / 10);
    const std::vector<float> head(d.s.begin(), d.s.begin() + std::ptrdiff_t(w));
    const std::vector<float> tail(d.s.end() - std::ptrdiff_t(w), d.s.end());
    EXPECT_GT(rms(head), 0.1 * rms(d.s)) << name;
    EXPECT_GT(rms(tail), 0.1 * rms(d.s)) << name;
  }
}

TEST(RestSound, OneShotsStartAndEndQuietly) {
  std::vector<fs::path> files = {ASSETS / "misc/sound/snd_click.ogg", ASSETS / "misc/sound/snd_logo.ogg"};
  const auto animal = oggs_under(ASSETS / "coloring_animal/sound");
  files.insert(files.end(), animal.begin(), animal.end());
  for (const auto& f : files) {
    const auto d = decode(f);
    ASSERT_TRUE(d.ok) << f;
    EXPECT_LT(std::fabs(d.s.front()), 0.05) << f;
    EXPECT_LT(std::fabs(d.s.back()), 0.05) << f;
  }
}

TEST(RestSound, EveryVoiceLineIsAudibleAndShorterThanFourSeconds) {
  auto files = oggs_under(ASSETS / "sound/en");
  const auto packs = oggs_under(PACKS / "sound");
  files.insert(files.end(), packs.begin(), packs.end());
  ASSERT_EQ(files.size(), 123u * 20);
  double longest = 0;
  for (const auto& f : files) {
    const auto d = decode(f);
    ASSERT_TRUE(d.ok) << f;
    const double seconds = double(d.s.size()) / d.rate;
    longest = std::max(longest, seconds);
    EXPECT_LT(seconds, 4.0) << f;
    EXPECT_GT(seconds, 0.15) << f;
    EXPECT_GT(rms(d.s), 0.03) << f << " is nearly silent";
  }
  RecordProperty("longest_voice_line_s", std::to_string(longest));
}

double db(double v) { return 20 * std::log10(std::max(v, 1e-9)); }

float peak(const std::vector<float>& s) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  return m;
}

TEST(RestSound, VoicesLeadTheMixAndNothingClips) {
  struct level {
    fs::path file;
    double rms_db;
  };
  auto measure = [](const std::vector<fs::path>& files) {
    std::vector<level> out;
    for (const auto& f : files) {
      const auto d = decode(f);
      EXPECT_TRUE(d.ok) << f;
      if (!d.ok) continue;
      // Played back, a sample at full scale or beyond is cut off.
      EXPECT_LT(peak(d.s), 1.0f) << f << " clips";
      out.push_back({f, db(rms(d.s))});
    }
    return out;
  };
  const auto music = measure({ASSETS / "misc/sound/snd_menu_bg.ogg", ASSETS / "misc/sound/menu_snd.ogg",
                              ASSETS / "misc/sound/actions_snd.ogg"});
  auto others = measure({ASSETS / "misc/sound/snd_click.ogg", ASSETS / "misc/sound/snd_logo.ogg"});
  const auto animal = measure(oggs_under(ASSETS / "coloring_animal/sound"));
  ASSERT_EQ(music.size(), 3u);
  ASSERT_GT(animal.size(), 100u);
  others.insert(others.end(), animal.begin(), animal.end());

  std::vector<fs::path> voice_dirs = {ASSETS / "sound/en"};
  for (const auto& e : fs::directory_iterator(PACKS / "sound"))
    if (e.is_directory()) voice_dirs.push_back(e.path());
  ASSERT_EQ(voice_dirs.size(), 20u);
  for (const auto& dir : voice_dirs) {
    SCOPED_TRACE(dir.string());
    const auto voices = measure(oggs_under(dir));
    ASSERT_FALSE(voices.empty());
    std::vector<double> v;
    for (const auto& l : voices) v.push_back(l.rms_db);
    std::sort(v.begin(), v.end());
    const double median = v[v.size() / 2];
    for (const auto& m : music)
      EXPECT_LE(m.rms_db, median - 6) << m.file << " is not 6 dB under the voices (median " << median << " dB)";
    for (const auto& o : others)
      EXPECT_LE(o.rms_db, median) << o.file << " is louder than the voices (median " << median << " dB)";
    // Not only the typical line: even the quietest one stands clear of the music.
    for (const auto& m : music) EXPECT_LE(m.rms_db, v.front() - 3) << "quietest voice line " << v.front() << " dB";
  }
}

std::string bytes_of(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Each line speaks its own words: an introduction names its animal, and a language's pack is not English again.
TEST(RestSound, VoiceLinesDifferByAnimalAndByLanguage) {
  const std::vector<fs::path> dirs = [] {
    std::vector<fs::path> v = {ASSETS / "sound/en"};
    for (const char* code : {"ru", "ar", "de", "es", "fa", "fr", "he", "id", "it", "ko", "nl", "pl", "pt", "ro",
                             "th", "tr", "uk", "vi", "zh"}) {
      v.push_back(PACKS / "sound" / code);
    }
    return v;
  }();
  const std::string english_head = bytes_of(ASSETS / "sound/en/bear_head.ogg");
  for (const auto& dir : dirs) {
    std::set<std::string> intros;
    for (const char* a : {"bear", "lion", "hare", "cat", "dog", "pig", "lamb", "seal", "penguin", "turtle",
                          "pelican", "fox", "hedgehog", "rhino", "zebra", "elephant"}) {
      const auto d = decode(dir / (std::string(a) + "_intro.ogg"));
      ASSERT_TRUE(d.ok) << dir << " " << a;
      intros.insert(bytes_of(dir / (std::string(a) + "_intro.ogg")));
    }
    EXPECT_EQ(intros.size(), 16u) << dir << ": two animals' introductions are the same recording";
    if (dir != ASSETS / "sound/en") { EXPECT_NE(bytes_of(dir / "bear_head.ogg"), english_head) << dir; }
  }
}

}  // namespace
