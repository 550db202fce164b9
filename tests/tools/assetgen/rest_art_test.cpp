// Properties of the interface art the game's drawing relies on: brush stamps are white with their look in the
// alpha (the game tints them), the tools' stamps differ, roller textures are opaque and tile without seams, the
// tinted bases of the picker items are white, and stickers keep clear corners (they are stamped into the paint).
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
const fs::path STAGE = fs::path(CZ_ASSETS_DIR) / "coloring_animal/repaint_stage";

struct rgba {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;  // straight RGBA
  const std::uint8_t* at(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
};

rgba load(const fs::path& p) {
  rgba img;
  cairo_surface_t* s = cairo_image_surface_create_from_png(p.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return img;
  }
  cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                     cairo_image_surface_get_height(s));
  cairo_t* cr = cairo_create(argb);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(argb);
  img.w = cairo_image_surface_get_width(argb);
  img.h = cairo_image_surface_get_height(argb);
  const int stride = cairo_image_surface_get_stride(argb);
  const unsigned char* d = cairo_image_surface_get_data(argb);
  img.px.resize(size_t(img.w) * img.h * 4);
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      const std::uint32_t v = *reinterpret_cast<const std::uint32_t*>(d + y * stride + x * 4);
      const int a = v >> 24;
      auto un = [&](int c) { return a ? std::uint8_t(std::min(255, (c * 255 + a / 2) / a)) : std::uint8_t(0); };
      std::uint8_t* o = &img.px[(size_t(y) * img.w + x) * 4];
      o[0] = un((v >> 16) & 0xff);
      o[1] = un((v >> 8) & 0xff);
      o[2] = un(v & 0xff);
      o[3] = std::uint8_t(a);
    }
  }
  cairo_surface_destroy(argb);
  cairo_surface_destroy(s);
  return img;
}

// Mean and spread of alpha over the inner half of a stamp (where a stroke's look is decided).
void inner_alpha(const rgba& img, double& mean, double& spread) {
  double sum = 0, sq = 0;
  int n = 0;
  for (int y = img.h / 4; y < img.h * 3 / 4; ++y) {
    for (int x = img.w / 4; x < img.w * 3 / 4; ++x) {
      const double a = img.at(x, y)[3] / 255.0;
      sum += a;
      sq += a * a;
      ++n;
    }
  }
  mean = sum / n;
  spread = std::sqrt(std::max(0.0, sq / n - mean * mean));
}

TEST(RestArt, BrushStampsAreWhiteWithClearCorners) {
  std::vector<std::string> stamps = {"brush_0.png", "eraser.png", "graphite_pencil_brash_04.png",
                                     "wax_pencil_brush_03.png"};
  for (int i = 0; i < 9; ++i) stamps.push_back("wax_pencil_brush_0" + std::to_string(i) + ".png");
  for (const auto& name : stamps) {
    const auto img = load(STAGE / "brushes" / name);
    ASSERT_GT(img.w, 0) << name;
    for (int y = 0; y < img.h; ++y) {
      for (int x = 0; x < img.w; ++x) {
        const auto* p = img.at(x, y);
        // Tinting multiplies: anything but white would darken the child's colour.
        if (p[3] > 8) {
          ASSERT_GE(p[0], 250) << name << " at " << x << "," << y;
          ASSERT_GE(p[1], 250) << name;
          ASSERT_GE(p[2], 250) << name;
        }
      }
    }
    EXPECT_EQ(img.at(0, 0)[3], 0) << name << ": a stamp's corner must leave no square mark";
    EXPECT_EQ(img.at(img.w - 1, img.h - 1)[3], 0) << name;
  }
}

TEST(RestArt, PencilFeltTipAndPaintStampsLookDifferent) {
  double pm, ps, fm, fs_, bm, bs;
  inner_alpha(load(STAGE / "brushes/graphite_pencil_brash_04.png"), pm, ps);
  inner_alpha(load(STAGE / "brushes/wax_pencil_brush_03.png"), fm, fs_);
  inner_alpha(load(STAGE / "brushes/brush_0.png"), bm, bs);
  EXPECT_GT(ps, 0.12) << "the pencil should show paper grain";
  EXPECT_LT(fs_, 0.05) << "the felt-tip should lay an even line";
  EXPECT_GT(fm, 0.9);
  // The bucket stamps brush_0 at scale 400 to cover a whole part: its middle must be solid.
  const auto b = load(STAGE / "brushes/brush_0.png");
  EXPECT_EQ(b.at(b.w / 2, b.h / 2)[3], 255);
  EXPECT_GT(bm, 0.95);
}

TEST(RestArt, RollerTexturesAreOpaqueAndTileWithoutSeams) {
  for (int n = 0; n < 7; ++n) {
    const auto img = load(STAGE / ("pattern/orig_pattern_" + std::to_string(n) + ".png"));
    ASSERT_GT(img.w, 0) << n;
    double inner_x = 0, inner_y = 0, seam_x = 0, seam_y = 0;
    for (int y = 0; y < img.h; ++y) {
      for (int x = 0; x < img.w; ++x) ASSERT_EQ(img.at(x, y)[3], 255) << "pattern " << n << " has holes";
    }
    auto diff = [&](int x0, int y0, int x1, int y1) {
      double d = 0;
      for (int c = 0; c < 3; ++c) d += std::abs(int(img.at(x0, y0)[c]) - int(img.at(x1, y1)[c]));
      return d;
    };
    for (int y = 0; y < img.h; ++y) {
      seam_x += diff(img.w - 1, y, 0, y);
      inner_x += diff(img.w / 2 - 1, y, img.w / 2, y);
    }
    for (int x = 0; x < img.w; ++x) {
      seam_y += diff(x, img.h - 1, x, 0);
      inner_y += diff(x, img.h / 2 - 1, x, img.h / 2);
    }
    // Across the wrap the picture changes no more than across a line in the middle, with some slack.
    EXPECT_LE(seam_x, inner_x * 2.5 + 2000) << "pattern " << n << " shows a vertical seam";
    EXPECT_LE(seam_y, inner_y * 2.5 + 2000) << "pattern " << n << " shows a horizontal seam";
  }
}

TEST(RestArt, TintedPickerBasesAreWhiteAndOverlaysLeaveTheColourVisible) {
  for (const char* base : {"graphite_pencil_color_base.png", "wax_pencil_color_base.png", "button_collor_base.png"}) {
    const auto img = load(STAGE / base);
    ASSERT_GT(img.w, 0) << base;
    int bright = 0, opaque = 0;
    for (int y = 0; y < img.h; ++y) {
      for (int x = 0; x < img.w; ++x) {
        const auto* p = img.at(x, y);
        if (p[3] < 200) continue;
        ++opaque;
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++bright;
      }
    }
    EXPECT_GT(opaque, img.w * img.h / 5) << base;
    EXPECT_GT(bright, opaque * 3 / 4) << base << ": the tint would come out dark";
  }
  // The bucket overlay is a ring and a highlight: its middle lets the tinted base show.
  const auto ov = load(STAGE / "button_collor.png");
  EXPECT_LT(ov.at(ov.w / 2 + 6, ov.h / 2 + 6)[3], 60);
}

TEST(RestArt, StickersKeepClearCorners) {
  for (int i = 0; i < 6; ++i) {
    const auto img = load(STAGE / ("stickers/sticker_" + std::to_string(i) + ".png"));
    ASSERT_GT(img.w, 0) << i;
    for (const auto& [x, y] : {std::pair{0, 0}, {img.w - 1, 0}, {0, img.h - 1}, {img.w - 1, img.h - 1}}) {
      EXPECT_EQ(img.at(x, y)[3], 0) << "sticker " << i;
    }
    EXPECT_GT(img.at(img.w / 2, img.h / 2)[3], 0) << "sticker " << i;
  }
}

}  // namespace
