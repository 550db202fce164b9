// Brush stamps ("coloring_animal/repaint_stage/brushes/"): white shapes on transparent, whose alpha carries the
// look, so the game's tint gives each tool its colour.
//   brush_0.png                    soft round disc (paint, bucket: the game stamps it at scale 400, so the disc
//                                  keeps a wide solid core)
//   graphite_pencil_brash_04.png   grainy disc: paper tooth shows through, a pencil look
//   wax_pencil_brush_03.png        solid disc with a 2 px soft rim: an even felt-tip line
//   eraser.png                     hard white disc
//   wax_pencil_brush_00..08.png    nine alternative stamps for the desktop test keys (03 is the felt-tip one)
// Pixels are written directly (premultiplied white: r = g = b = alpha); the noise is a fixed hash, so every run
// writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "ui/stage_images.hpp"

namespace assetgen::ui {
namespace {

double hash01(int x, int y, int seed) {
  std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffffff) / double(0xffffff);
}

// Smooth value noise with a cell size in pixels.
double value_noise(double x, double y, double cell, int seed) {
  const double fx = x / cell, fy = y / cell;
  const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  auto s = [](double t) { return t * t * (3 - 2 * t); };
  const double a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
  const double c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * s(tx)) + ((c + (d - c) * s(tx)) - (a + (b - a) * s(tx))) * s(ty);
}

struct stamp_kind {
  double radius;    // where alpha reaches 0, in px
  double softness;  // width of the falloff, in px
  double grain;     // 0 = none, 1 = strong paper grain
  double cell;      // grain size in px
  int seed;
  double squareness = 0;  // 0 round, 1 rounded square (crayon side)
  double speckle = 0;     // share of pixels dropped around the rim (splatter)
};

void write_stamp(output& out, const std::string& rel, int size, const stamp_kind& k) {
  canvas c(size, size);
  cairo_surface_flush(c.surface());
  unsigned char* data = cairo_image_surface_get_data(c.surface());
  const int stride = cairo_image_surface_get_stride(c.surface());
  const double cx = size / 2.0, cy = size / 2.0;
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      double d = std::hypot(dx, dy);
      if (k.squareness > 0) {
        const double p = 2 + 6 * k.squareness;
        d = std::pow(std::pow(std::fabs(dx), p) + std::pow(std::fabs(dy), p), 1 / p);
      }
      double a = std::clamp((k.radius - d) / k.softness, 0.0, 1.0);
      a = a * a * (3 - 2 * a);
      if (k.grain > 0) {
        const double n = 0.6 * value_noise(x, y, k.cell, k.seed) + 0.4 * hash01(x, y, k.seed + 7);
        a *= std::clamp(1 - k.grain + k.grain * 1.6 * n, 0.0, 1.0);
      }
      if (k.speckle > 0 && d > k.radius * 0.55 && hash01(x, y, k.seed + 3) < k.speckle) a = 0;
      const auto v = std::uint32_t(std::lround(a * 255));
      row[x] = (v << 24) | (v << 16) | (v << 8) | v;
    }
  }
  cairo_surface_mark_dirty(c.surface());
  out.save(c, rel);
}

}  // namespace

void generate_brushes(output& out) {
  const std::string dir = "coloring_animal/repaint_stage/brushes/";
  write_stamp(out, dir + "brush_0.png", 32, {15, 4, 0, 1, 1});
  write_stamp(out, dir + "graphite_pencil_brash_04.png", 40, {18, 3, 0.75, 2.2, 4});
  const stamp_kind felt{22, 2, 0.08, 6, 3};
  write_stamp(out, dir + "wax_pencil_brush_03.png", 48, felt);
  write_stamp(out, dir + "eraser.png", 40, {19, 1.2, 0, 1, 1});
  const stamp_kind variants[9] = {
      {14, 1.5, 0, 1, 10},          // 00 small hard disc
      {20, 10, 0, 1, 11},           // 01 airbrush
      {20, 3, 0.9, 1.6, 12},        // 02 heavy grain
      felt,                          // 03 felt-tip
      {20, 4, 0.6, 5, 14},          // 04 chalk
      {21, 3, 0.2, 3, 15, 0, 0.45}, // 05 splatter
      {18, 2, 0.5, 2.5, 16, 1.0},   // 06 crayon side
      {22, 8, 0.35, 8, 17},         // 07 watercolour
      {23, 6, 0, 1, 18},            // 08 big soft
  };
  for (int n = 0; n < 9; ++n) {
    write_stamp(out, dir + "wax_pencil_brush_0" + std::to_string(n) + ".png", 48, variants[n]);
  }
}

}  // namespace assetgen::ui
