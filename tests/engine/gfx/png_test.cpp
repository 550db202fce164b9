// PNG reading and writing: round trips of every pixel, the colour types libpng hands us, and refusals of
// files that are not PNGs, are cut short, or claim an enormous size (each with a log line, nothing allocated).
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/gfx/png_io.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"
#include "support/log_capture.hpp"

namespace {

using namespace engine::gfx;
namespace fs = std::filesystem;

fs::path scratch_dir() {
  const char* root = std::getenv("CZ_TEST_TMP");
  fs::path p = fs::path(root ? root : fs::temp_directory_path().string()) / "gfx_png";
  fs::create_directories(p);
  return p;
}

std::vector<uint8_t> read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Collects warning lines while alive.
struct log_capture : test_support::log_capture {
  log_capture() : test_support::log_capture(options{engine::log_level::debug, true}) {}
};

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void put_be32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

TEST(png, every_pixel_survives_a_save_and_load_including_transparent_colour) {
  std::mt19937 rng(3);
  pixmap img(37, 23);
  for (auto& b : img.px) b = uint8_t(rng());
  const std::string path = (scratch_dir() / "round.png").string();
  ASSERT_TRUE(png_save(path, img));
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  pixmap back;
  ASSERT_TRUE(png_load(path, back));
  EXPECT_EQ(back.w, 37);
  EXPECT_EQ(back.h, 23);
  EXPECT_EQ(back.px, img.px);
}

TEST(png, grey_files_load_as_opaque_rgba) {
  // Write a grey 2×1 PNG with libpng directly: values 0 and 200, no alpha.
  const std::string path = (scratch_dir() / "grey.png").string();
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, 2, 1, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_byte row[2] = {0, 200};
  png_write_row(png, row);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  pixmap out;
  ASSERT_TRUE(png_load(path, out));
  EXPECT_EQ(out.at(0, 0), (rgba8{0, 0, 0, 255}));
  EXPECT_EQ(out.at(1, 0), (rgba8{200, 200, 200, 255}));
}

TEST(png, bad_files_are_refused_with_a_log_line) {
  pixmap img(8, 8, {1, 2, 3, 255});
  const std::string good = (scratch_dir() / "good.png").string();
  ASSERT_TRUE(png_save(good, img));
  const std::vector<uint8_t> bytes = read_all(good);
  ASSERT_GT(bytes.size(), 40u);

  // An IHDR that claims 100000 × 100000, with a correct CRC so libpng itself would believe it.
  std::vector<uint8_t> huge = bytes;
  put_be32(huge.data() + 16, 100000);
  put_be32(huge.data() + 20, 100000);
  put_be32(huge.data() + 29, uint32_t(crc32(crc32(0, nullptr, 0), huge.data() + 12, 17)));
  ASSERT_EQ(be32(huge.data() + 12), 0x49484452u);  // "IHDR"

  struct bad_case {
    const char* what;
    std::vector<uint8_t> data;
  };
  const std::vector<bad_case> cases = {
      {"empty", {}},
      {"not a png", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}},
      {"signature only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8)},
      {"truncated", std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(bytes.size() / 2))},
      {"enormous header", huge},
  };
  for (const bad_case& c : cases) {
    log_capture logs;
    pixmap out;
    EXPECT_FALSE(png_decode(c.data.data(), c.data.size(), out, c.what)) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
    ASSERT_FALSE(logs.lines().empty()) << c.what;
    EXPECT_NE(logs.lines().back().find(c.what), std::string::npos) << logs.lines().back();
  }
  log_capture logs;
  pixmap out;
  EXPECT_FALSE(png_load((scratch_dir() / "missing.png").string(), out));
  EXPECT_FALSE(logs.lines().empty());
}

TEST(png, strips_split_into_frames_and_bad_strips_are_refused) {
  pixmap strip(6, 2);
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 2; ++y) strip.set(x, y, {uint8_t(x * 40), 0, 0, 255});
  const std::string path = (scratch_dir() / "strip.png").string();
  ASSERT_TRUE(png_save(path, strip));
  renderer r;
  const int id = r.image_load_png(path, 3, 1, 1);
  ASSERT_GE(id, 0);
  const image* im = r.image_get(id);
  ASSERT_EQ(im->frames.size(), 3u);
  EXPECT_EQ(im->w(), 2);
  EXPECT_EQ(im->frames[2].at(0, 0).r, 160);
  log_capture logs;
  EXPECT_EQ(r.image_load_png(path, 4), -1);
  EXPECT_FALSE(logs.lines().empty());
  // Saving a target and an image through the renderer.
  const int t = r.target_create(3, 3);
  r.push_target(t);
  r.clear({9, 8, 7}, 1);
  const std::string tp = (scratch_dir() / "target.png").string();
  ASSERT_TRUE(r.target_save_png(t, tp));
  pixmap back;
  ASSERT_TRUE(png_load(tp, back));
  EXPECT_EQ(back.at(2, 2), (rgba8{9, 8, 7, 255}));
  EXPECT_TRUE(r.image_save_png(id, 1, (scratch_dir() / "frame.png").string()));
  EXPECT_FALSE(r.image_save_png(id + 100, 0, (scratch_dir() / "none.png").string()));
}

}  // namespace

namespace {

// A link planted beside the picture, where a writer with a fixed temporary name would open its file, and a link
// planted at the picture itself: neither is followed, nothing outside is written, and what lies at the
// picture's name afterwards is the picture itself, whole.
TEST(png, a_save_follows_no_link_planted_beside_or_at_the_picture) {
  const fs::path dir = scratch_dir() / "links";
  fs::remove_all(dir);
  fs::create_directories(dir / "inside");
  const fs::path outside = dir / "outside.txt";
  std::ofstream(outside) << "not yours";
  pixmap img(5, 4, rgba8{10, 200, 30, 255});
  struct row {
    const char* where;
    fs::path link;
  };
  const fs::path picture = dir / "inside" / "head.png";
  for (const row& r : {row{"the old temporary name", fs::path(picture.string() + ".tmp")}, row{"the picture", picture}}) {
    fs::remove(picture);
    fs::remove(picture.string() + ".tmp");
    fs::create_symlink(outside, r.link);
    ASSERT_TRUE(png_save(picture.string(), img)) << r.where;
    EXPECT_EQ(read_all(outside), (std::vector<uint8_t>{'n', 'o', 't', ' ', 'y', 'o', 'u', 'r', 's'}))
        << "the save wrote through a link at " << r.where;
    EXPECT_FALSE(fs::is_symlink(picture)) << r.where;
    pixmap back;
    ASSERT_TRUE(png_load(picture.string(), back)) << r.where;
    EXPECT_EQ(back.px, img.px);
    // No temporary of ours is left behind.
    for (const auto& e : fs::directory_iterator(dir / "inside")) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name == "head.png" || name == "head.png.tmp") << "left behind: " << name;
    }
  }
}

}  // namespace
