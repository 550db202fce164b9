// The committed trace-dot table: one entry per part, dots on the part's outline inside its picture, spaced
// mostly 24-30 px; and it is what the generator makes from the pictures today (regenerated and compared), with
// the generator's output the same from run to run.
#include <sys/wait.h>

#include <cstdlib>

#include "animals_support.hpp"

namespace cz_assets_test {
namespace {

struct row {
  std::string animal, slot;
  std::vector<int> points;
};

std::vector<row> parse_table(const std::string& src) {
  std::vector<row> rows;
  size_t p = src.find("table = {");
  while (p != std::string::npos) {
    p = src.find("{\"", p);
    if (p == std::string::npos) break;
    row r;
    const size_t a0 = p + 2, a1 = src.find('"', a0);
    const size_t s0 = src.find('"', a1 + 1) + 1, s1 = src.find('"', s0);
    r.animal = src.substr(a0, a1 - a0);
    r.slot = src.substr(s0, s1 - s0);
    const size_t b0 = src.find('{', s1), b1 = src.find('}', b0);
    std::stringstream ss(src.substr(b0 + 1, b1 - b0 - 1));
    std::string n;
    while (std::getline(ss, n, ',')) r.points.push_back(std::stoi(n));
    rows.push_back(r);
    p = b1;
  }
  return rows;
}

std::string committed() { return read_text(fs::path(CZ_SOURCE_DIR) / "src/game/canvas/trackdots_table.cpp"); }

TEST(AnimalTrackdots, TableHasEveryPartAndNothingElse) {
  const auto rows = parse_table(committed());
  size_t parts = 0;
  for (const catalogue_entry& e : catalogue()) {
    for (const auto& part : e.parts) {
      ++parts;
      const bool found = std::any_of(rows.begin(), rows.end(),
                                     [&](const row& r) { return r.animal == e.name && r.slot == part[0]; });
      EXPECT_TRUE(found) << e.name << " " << part[0];
    }
  }
  EXPECT_EQ(parts, 140u);
  EXPECT_EQ(rows.size(), parts);
}

TEST(AnimalTrackdots, DotsFollowTheOutlineInsideThePicture) {
  CZ_NEED_ASSETS();
  size_t gaps = 0, good = 0;
  for (const row& r : parse_table(committed())) {
    SCOPED_TRACE(r.animal + " " + r.slot);
    ASSERT_EQ(r.points.size() % 2, 0u);
    const size_t n = r.points.size() / 2;
    EXPECT_GE(n, 7u);
    EXPECT_LE(n, 90u);
    png img = read_png(animal_dir(r.animal) / ("preview_" + r.slot + ".png"));
    ASSERT_TRUE(img);
    const int w = cairo_image_surface_get_width(img.get()), h = cairo_image_surface_get_height(img.get());
    size_t part_good = 0;
    for (size_t i = 0; i < n; ++i) {
      const int x = r.points[2 * i], y = r.points[2 * i + 1];
      EXPECT_TRUE(x >= 0 && y >= 0 && x < w && y < h) << "dot " << i << " outside the picture";
      // On the edge: opaque itself, with a see-through pixel close by.
      EXPECT_GE(alpha(img.get(), x, y), 128) << "dot " << i;
      bool edge = false;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) edge |= alpha(img.get(), x + dx, y + dy) < 128;
      EXPECT_TRUE(edge) << "dot " << i << " is not on the outline";
      const size_t j = (i + 1) % n;
      const double d = std::hypot(r.points[2 * j] - x, r.points[2 * j + 1] - y);
      EXPECT_LE(d, 45.0) << "gap after dot " << i;
      ++gaps;
      if (d >= 23.5 && d <= 30.5) ++good, ++part_good;
    }
    EXPECT_GE(part_good * 10, n * 6) << "most neighbours of a part are 24-30 px apart";
  }
  EXPECT_GE(good * 100, gaps * 85);
}

// The generator program of this build.
fs::path generator() { return fs::path(CZ_BINARY_DIR) / "tools/assetgen/assetgen"; }

// Runs the generator (the animal family only) into a scratch folder; its exit status (0 when it succeeded, -1
// when it did not exit by itself).
int generate(const fs::path& dir, const fs::path& table) {
  fs::remove_all(dir);
  fs::remove(table);  // a table left by an earlier run must not stand in for this one's
  const fs::path log = dir.string() + ".log";
  const std::string cmd = "CZ_TRACKDOTS_SOURCE='" + table.string() + "' '" + generator().string() + "' --out '" +
                          (dir / "assets").string() + "' --packs '" + (dir / "packs").string() +
                          "' --only animals > '" + log.string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path scratch() {
  const char* t = std::getenv("CZ_TEST_TMP");
  return fs::path(t && *t ? t : "/tmp") / "assetgen_animals";
}

TEST(AnimalTrackdots, CommittedTableMatchesAFreshGenerationAndRunsAreIdentical) {
  const fs::path a = scratch() / "a", b = scratch() / "b";
  // Only a generator that is not built skips; one that fails is a failure.
  if (!fs::exists(generator())) GTEST_SKIP() << generator() << " is not built";
  fs::create_directories(scratch());
  ASSERT_EQ(generate(a, scratch() / "table_a.cpp"), 0) << "assetgen failed; its output: " << a.string() << ".log";
  ASSERT_EQ(generate(b, scratch() / "table_b.cpp"), 0) << "assetgen failed; its output: " << b.string() << ".log";
  EXPECT_EQ(read_text(scratch() / "table_a.cpp"), committed())
      << "regenerate src/game/canvas/trackdots_table.cpp: CZ_TRACKDOTS_SOURCE=... assetgen --only animals";
  EXPECT_EQ(read_text(scratch() / "table_a.cpp"), read_text(scratch() / "table_b.cpp"));
  size_t files = 0;
  for (const auto& f : fs::recursive_directory_iterator(a / "assets")) {
    if (!f.is_regular_file()) continue;
    ++files;
    const fs::path other = b / "assets" / fs::relative(f.path(), a / "assets");
    ASSERT_TRUE(fs::exists(other)) << other;
    EXPECT_EQ(read_text(f.path()), read_text(other)) << "differs between runs: " << other;
  }
  EXPECT_GT(files, 200u);
}

}  // namespace
}  // namespace cz_assets_test
