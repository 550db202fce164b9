// The browser's PNG back end (stb) against the desktop's (libpng): the same pixels from our generated assets and
// from every colour type libpng writes, each side reading what the other wrote, and bad bytes refused with a log
// line and no crash. Both decoders are lossless on 8-bit data, so the tolerance is zero: byte for byte.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/gfx/png_io.hpp"
#include "engine/gfx/stb_png.hpp"
#include "support/log_capture.hpp"

namespace {

using namespace engine::gfx;
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct quiet_logs : test_support::log_capture {
  quiet_logs() : test_support::log_capture(options{engine::log_level::debug, true}) {}
};

// libpng's write callback: the io pointer is the output vector handed to png_set_write_fn, and
// each block goes on its end.
void append(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png))->insert(
      static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png))->end(), data, data + n);
}
// Given as a real function because libpng, handed null, falls back to its stdio flush, which would
// take the vector for a FILE.
void no_flush(png_structp) {}

// A small PNG written by libpng in any colour type and depth, rows of `row_bytes` random bytes.
struct png_kind {
  // Names the case in failure messages and is passed to both decoders as the picture's name.
  const char* what;
  int colour_type;
  int depth;
  bool interlaced;
  // Looked at for palette pictures only: adds a tRNS chunk with one alpha per entry.
  bool palette_alpha;
};

std::vector<uint8_t> write_kind(const png_kind& k, int w, int h, std::mt19937& rng) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, append, no_flush);
  png_set_IHDR(png, info, uint32_t(w), uint32_t(h), k.depth, k.colour_type,
               k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Holds for grey and for palette pictures, whose single channel is the index.
  int channels = 1;
  if (k.colour_type == PNG_COLOR_TYPE_PALETTE) {
    // One entry for every index the depth can express (4 bits: 16), so random row bytes never
    // point past the palette.
    std::vector<png_color> pal(size_t(1) << k.depth);
    for (auto& c : pal) c = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
    png_set_PLTE(png, info, pal.data(), int(pal.size()));
    if (k.palette_alpha) {
      std::vector<png_byte> alpha(pal.size());
      for (auto& a : alpha) a = uint8_t(rng());
      png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
    }
  } else if (k.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    channels = 2;
  } else if (k.colour_type == PNG_COLOR_TYPE_RGB) {
    channels = 3;
  } else if (k.colour_type == PNG_COLOR_TYPE_RGB_ALPHA) {
    channels = 4;
  }
  // Writes the chunks that go before the pixels, so the palette and its alpha must be set by now.
  png_write_info(png, info);
  // Rounded up to whole bytes: 13 grey pixels of 1 bit need 2 bytes, and the 3 spare bits are
  // random too, so a decoder that read them as pixels would show up.
  const size_t row_bytes = (size_t(w) * size_t(channels) * size_t(k.depth) + 7) / 8;
  std::vector<std::vector<uint8_t>> rows(size_t(h), std::vector<uint8_t>(row_bytes, 0));
  for (auto& r : rows)
    for (auto& b : r) b = uint8_t(rng());
  // libpng wants an array of row pointers; `rows` must not be resized from here until the image is
  // written. The rows are whole ones even when interlaced, as png_write_image makes the passes
  // itself.
  std::vector<png_bytep> ptrs;
  for (auto& r : rows) ptrs.push_back(r.data());
  png_write_image(png, ptrs.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The ASSERTs leave only this helper, not the calling test. Sizes are settled first because the
// loop indexes both pictures by the length of `want`.
void expect_same(const pixmap& want, const pixmap& got, const std::string& what) {
  ASSERT_EQ(got.w, want.w) << what;
  ASSERT_EQ(got.h, want.h) << what;
  size_t differ = 0, first = want.px.size();
  for (size_t i = 0; i < want.px.size(); ++i)
    if (want.px[i] != got.px[i] && differ++ == 0) first = i;
  // gtest evaluates the streamed text only on failure, when `first` is a real index; with no
  // difference it is still one past the end. Four bytes make a pixel, so byte 9 is in pixel 2.
  EXPECT_EQ(differ, 0u) << what << ": " << differ << " bytes differ, the first at pixel " << first / 4
                        << " (libpng " << int(want.px[first]) << ", stb " << int(got.px[first]) << ")";
}

TEST(stb_png, decodes_our_generated_assets_as_libpng_does) {
  const fs::path assets = CZ_ASSETS_DIR;
  const char* files[] = {"misc/icon.png", "misc/spr_logo.png", "menu/spr_btn_small.png", "UI/btn_sound.png",
                         "UI/spr_dlg_base.png"};
  int compared = 0;
  for (const char* rel : files) {
    const fs::path file = assets / rel;
    if (!fs::exists(file)) continue;
    pixmap want, got;
    ASSERT_TRUE(png_load(file.string(), want)) << rel;
    const auto bytes = read_all(file);
    ASSERT_TRUE(stb::png_decode(bytes.data(), bytes.size(), got, rel)) << rel;
    expect_same(want, got, rel);
    ++compared;
  }
  // The colouring pictures are the bulk of the tree: a handful of them too.
  int pictures = 0;
  for (const auto& f : fs::recursive_directory_iterator(assets / "coloring_animal")) {
    // Directory order is unspecified, so which eight pictures are compared may vary between
    // machines.
    if (f.path().extension() != ".png" || pictures == 8) continue;
    pixmap want, got;
    ASSERT_TRUE(png_load(f.path().string(), want)) << f.path();
    const auto bytes = read_all(f.path());
    ASSERT_TRUE(stb::png_decode(bytes.data(), bytes.size(), got)) << f.path();
    expect_same(want, got, f.path().string());
    ++pictures;
    ++compared;
  }
  // Absent named files are skipped above, so this count keeps the test from passing on nothing.
  // The five named files alone fall short of 6: at least one colouring picture must be compared.
  EXPECT_GE(compared, 6) << "the asset tree at " << assets << " is missing files this test reads";
}

TEST(stb_png, every_colour_type_libpng_writes_decodes_the_same) {
  const png_kind kinds[] = {
      {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false, false},
      {"grey 2-bit", PNG_COLOR_TYPE_GRAY, 2, false, false},
      {"grey 4-bit", PNG_COLOR_TYPE_GRAY, 4, false, false},
      {"grey 8-bit", PNG_COLOR_TYPE_GRAY, 8, false, false},
      {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16, false, false},
      {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
      {"palette 4-bit", PNG_COLOR_TYPE_PALETTE, 4, false, false},
      {"palette 8-bit with alpha", PNG_COLOR_TYPE_PALETTE, 8, false, true},
      {"rgb 8-bit", PNG_COLOR_TYPE_RGB, 8, false, false},
      {"rgb 16-bit", PNG_COLOR_TYPE_RGB, 16, false, false},
      {"rgba 8-bit", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
      {"rgba 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
      {"rgba interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
      {"palette interlaced", PNG_COLOR_TYPE_PALETTE, 2, true, false},
  };
  // One seeded generator runs through the whole table, so a row added in the middle changes the
  // random data of those after it.
  std::mt19937 rng(11);
  for (const png_kind& k : kinds) {
    // Odd sizes: partial bytes at row ends and interlace passes that miss columns.
    const auto bytes = write_kind(k, 13, 7, rng);
    pixmap want, got;
    ASSERT_TRUE(png_decode(bytes.data(), bytes.size(), want, k.what)) << k.what;
    ASSERT_TRUE(stb::png_decode(bytes.data(), bytes.size(), got, k.what)) << k.what;
    expect_same(want, got, k.what);
  }
}

TEST(stb_png, each_back_end_reads_what_the_other_wrote) {
  std::mt19937 rng(5);
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{37, 23}, std::pair{300, 2}}) {
    pixmap img(w, h);
    // Alpha is random as well, so colours under low or zero alpha must survive the trip unchanged.
    for (auto& b : img.px) b = uint8_t(rng());
    for (int level : {1, 9}) {
      const std::string what = std::to_string(w) + "x" + std::to_string(h) + " level " + std::to_string(level);
      std::string by_stb, by_libpng;
      ASSERT_TRUE(stb::png_encode(img, by_stb, level)) << what;
      ASSERT_TRUE(png_encode(img, by_libpng, level)) << what;
      pixmap a, b;
      ASSERT_TRUE(png_decode(reinterpret_cast<const uint8_t*>(by_stb.data()), by_stb.size(), a)) << what;
      ASSERT_TRUE(stb::png_decode(reinterpret_cast<const uint8_t*>(by_libpng.data()), by_libpng.size(), b)) << what;
      // Both results are held against the source picture, not each other, so an error shared by
      // the two sides cannot cancel out.
      expect_same(img, a, what + ", stb written");
      expect_same(img, b, what + ", libpng written");
    }
  }
  quiet_logs logs;
  // Filled beforehand to show that a refused encode empties the output.
  std::string out = "left over";
  EXPECT_FALSE(stb::png_encode(pixmap(), out, 1, "empty picture"));
  EXPECT_TRUE(out.empty());
  ASSERT_FALSE(logs.lines().empty());
  EXPECT_NE(logs.lines().back().find("empty picture"), std::string::npos);
}

// PNG stores its integers with the highest byte first.
void put_be32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

TEST(stb_png, bad_bytes_are_refused_cleanly) {
  pixmap img(16, 16, {9, 8, 7, 255});
  std::string good_text;
  ASSERT_TRUE(png_encode(img, good_text, 1));
  const std::vector<uint8_t> good(good_text.begin(), good_text.end());

  std::vector<uint8_t> huge = good;
  put_be32(huge.data() + 16, 100000);
  put_be32(huge.data() + 20, 100000);
  // The header chunk's type starts at byte 12, width at 16, height at 20 and checksum at 29. The
  // checksum covers 17 bytes, 4 of type and 13 of data, and is made again so that only the size is
  // wrong.
  put_be32(huge.data() + 29, uint32_t(crc32(crc32(0, nullptr, 0), huge.data() + 12, 17)));
  std::vector<uint8_t> too_many = good;  // both sides allowed, the pixel count not
  // 30000 x 30000 is 900 million pixels, or 3.6 GB at four bytes each.
  put_be32(too_many.data() + 16, 30000);
  put_be32(too_many.data() + 20, 30000);
  put_be32(too_many.data() + 29, uint32_t(crc32(crc32(0, nullptr, 0), too_many.data() + 12, 17)));
  std::vector<uint8_t> zero_width = good;
  put_be32(zero_width.data() + 16, 0);
  put_be32(zero_width.data() + 29, uint32_t(crc32(crc32(0, nullptr, 0), zero_width.data() + 12, 17)));
  // Longer than the 8-byte PNG signature, so it has to be refused for its content and not its
  // length.
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0};

  // The cut at 20 falls between width and height. The closing IEND chunk takes 12 bytes, so
  // dropping 20 also removes 8 from the chunk before it.
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"empty", {}},
      {"a gif", gif},
      {"signature only", {good.begin(), good.begin() + 8}},
      {"cut in the header", {good.begin(), good.begin() + 20}},
      {"cut in the pixels", {good.begin(), good.begin() + long(good.size()) - 20}},
      {"enormous header", huge},
      {"too many pixels", too_many},
      {"zero width", zero_width},
  };
  for (const auto& [what, data] : cases) {
    quiet_logs logs;
    // Starts with a size, so that the check for empty proves the refusal cleared it.
    pixmap out(2, 2);
    EXPECT_FALSE(stb::png_decode(data.data(), data.size(), out, what)) << what;
    EXPECT_TRUE(out.empty()) << what;
    ASSERT_FALSE(logs.lines().empty()) << what;
    EXPECT_NE(logs.lines().back().find(what), std::string::npos) << logs.lines().back();
  }

  // Random damage anywhere past the signature: refused or decoded, never a crash or a read out of bounds
  // (the sanitizers watch), and a decoded image is always the whole size it claims.
  std::mt19937 rng(17);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> damaged = good;
    // Overwrites 1 to 4 bytes. The first 8 are spared, since a broken signature would end the
    // decoding before it reached the chunks.
    for (int i = 0; i < 1 + round % 4; ++i) damaged[8 + rng() % (damaged.size() - 8)] = uint8_t(rng());
    quiet_logs logs;
    pixmap out;
    if (stb::png_decode(damaged.data(), damaged.size(), out))
      EXPECT_EQ(out.px.size(), size_t(out.w) * size_t(out.h) * 4);
    else
      EXPECT_TRUE(out.empty());
  }
}

}  // namespace
