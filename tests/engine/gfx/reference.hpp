// A plain reference rasteriser and blender for checking the renderer's fast paths.
// Every pixel of the target is visited; its centre is mapped back into the primitive with doubles, sampled on
// straight texels premultiplied in double (8-bit subtexel positions, as the renderer documents), and blended
// with the GPU equation in double, rounded once at the end. Slow and obvious on purpose.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "engine/gfx/blend.hpp"
#include "engine/gfx/pixmap.hpp"
#include "engine/gfx/renderer.hpp"

namespace ref {

using engine::gfx::blend_factor;
using engine::gfx::blend_state;
using engine::gfx::pixmap;
using engine::gfx::rgba8;

struct colour {
  double r = 0, g = 0, b = 0, a = 0;
};

inline double factor(blend_factor f, const colour& s, const colour& d, int ch) {
  const double sc[4] = {s.r, s.g, s.b, s.a}, dc[4] = {d.r, d.g, d.b, d.a};
  switch (f) {
    case blend_factor::zero: return 0;
    case blend_factor::one: return 1;
    case blend_factor::src_colour: return sc[ch];
    case blend_factor::inv_src_colour: return 1 - sc[ch];
    case blend_factor::src_alpha: return s.a;
    case blend_factor::inv_src_alpha: return 1 - s.a;
    case blend_factor::dest_alpha: return d.a;
    case blend_factor::inv_dest_alpha: return 1 - d.a;
    case blend_factor::dest_colour: return dc[ch];
    case blend_factor::inv_dest_colour: return 1 - dc[ch];
    case blend_factor::src_alpha_saturate: return ch == 3 ? 1 : std::min(s.a, 1 - d.a);
  }
  return 0;
}

inline uint8_t round8(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// The GPU equation on one pixel; the source in 0..1 straight, the destination pixel in place.
inline void blend(const blend_state& st, colour s, uint8_t* d) {
  s = {std::clamp(s.r, 0.0, 1.0), std::clamp(s.g, 0.0, 1.0), std::clamp(s.b, 0.0, 1.0), std::clamp(s.a, 0.0, 1.0)};
  const colour dc{d[0] / 255.0, d[1] / 255.0, d[2] / 255.0, d[3] / 255.0};
  const double sv[4] = {s.r, s.g, s.b, s.a}, dv[4] = {dc.r, dc.g, dc.b, dc.a};
  uint8_t out[4];
  for (int ch = 0; ch < 4; ++ch) {
    if (!st.enabled) {
      out[ch] = round8(sv[ch]);
      continue;
    }
    const bool a = ch == 3;
    const blend_factor fs = a ? st.mode.src_alpha : st.mode.src_colour;
    const blend_factor fd = a ? st.mode.dst_alpha : st.mode.dst_colour;
    out[ch] = round8(sv[ch] * factor(fs, s, dc, ch) + dv[ch] * factor(fd, s, dc, ch));
  }
  const bool m[4] = {st.mask.r, st.mask.g, st.mask.b, st.mask.a};
  for (int ch = 0; ch < 4; ++ch)
    if (m[ch]) d[ch] = out[ch];
}

// Straight colour of texture t at (u, v) in texels: premultiplied bilinear (or nearest), clamped at the edges.
inline colour sample(const pixmap& t, double u, double v, bool bilinear) {
  auto texel = [&](int x, int y) {
    x = std::clamp(x, 0, t.w - 1);
    y = std::clamp(y, 0, t.h - 1);
    const uint8_t* p = t.row(y) + size_t(x) * 4;
    const double a = p[3] / 255.0;
    return colour{p[0] / 255.0 * a, p[1] / 255.0 * a, p[2] / 255.0 * a, a};
  };
  // One texel hit exactly comes back as stored (a copy keeps the colour of transparent pixels).
  auto stored = [&](int x, int y) {
    const rgba8 p = t.at(std::clamp(x, 0, t.w - 1), std::clamp(y, 0, t.h - 1));
    return colour{p.r / 255.0, p.g / 255.0, p.b / 255.0, p.a / 255.0};
  };
  colour acc;
  if (!bilinear) {
    return stored(int(std::floor(u)), int(std::floor(v)));
  } else {
    // The sample point relative to texel centres, on a 1/256 grid.
    const long long qu = (long long)std::floor(u * 256 - 128 + 0.5), qv = (long long)std::floor(v * 256 - 128 + 0.5);
    const int ix = int(qu >> 8), iy = int(qv >> 8);
    if ((qu & 255) == 0 && (qv & 255) == 0) return stored(ix, iy);
    const double fx = double(qu & 255) / 256, fy = double(qv & 255) / 256;
    const colour c00 = texel(ix, iy), c01 = texel(ix + 1, iy), c10 = texel(ix, iy + 1), c11 = texel(ix + 1, iy + 1);
    auto mix = [&](double a, double b, double c, double d) {
      return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
    };
    acc = {mix(c00.r, c01.r, c10.r, c11.r), mix(c00.g, c01.g, c10.g, c11.g), mix(c00.b, c01.b, c10.b, c11.b),
           mix(c00.a, c01.a, c10.a, c11.a)};
  }
  if (acc.a <= 0) return {0, 0, 0, 0};
  return {acc.r / acc.a, acc.g / acc.a, acc.b / acc.a, acc.a};
}

// Image rectangle [u0, u1) × [v0, v1) of `tex` (null: flat colour over the unit square) placed by the map
// (u, v) -> (a u + c v + e, b u + d v + f), times `tint` (straight rgb and opacity).
struct quad_draw {
  const pixmap* tex = nullptr;
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  double u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  colour tint{1, 1, 1, 1};
  bool bilinear = true;
  blend_state blend;
};

inline void draw_quad(pixmap& dst, const quad_draw& q) {
  const double det = q.a * q.d - q.b * q.c;
  if (det == 0) return;
  for (int y = 0; y < dst.h; ++y)
    for (int x = 0; x < dst.w; ++x) {
      // Solve a u + c v = px − e, b u + d v = py − f (Cramer).
      const double px = x + 0.5 - q.e, py = y + 0.5 - q.f;
      const double u = (px * q.d - py * q.c) / det, v = (q.a * py - q.b * px) / det;
      if (!(u >= q.u0 && u < q.u1 && v >= q.v0 && v < q.v1)) continue;
      colour s = q.tex ? sample(*q.tex, u, v, q.bilinear) : colour{1, 1, 1, 1};
      s = {s.r * q.tint.r, s.g * q.tint.g, s.b * q.tint.b, s.a * q.tint.a};
      blend(q.blend, s, dst.row(y) + size_t(x) * 4);
    }
}

// The map of draw_image: origin (ox, oy) at (x, y), scales, angle in degrees counter-clockwise, y down.
inline void place(quad_draw& q, double x, double y, double ox, double oy, double xs, double ys, double deg) {
  const double r = deg * M_PI / 180;
  const double cs = std::cos(r), sn = std::sin(r);
  // Local (lx, ly) = ((u − ox) xs, (v − oy) ys); screen = (lx cos + ly sin, −lx sin + ly cos) + (x, y).
  q.a = xs * cs;
  q.b = -xs * sn;
  q.c = ys * sn;
  q.d = ys * cs;
  q.e = x - (q.a * ox + q.c * oy);
  q.f = y - (q.b * ox + q.d * oy);
}

struct tri_vertex {
  double x, y, u, v;
  colour c;
};

// A triangle by barycentric coordinates; pixels whose centre is on an edge are left to the renderer's tie rule
// and never decided here (random tests do not land on edges).
inline void draw_triangle(pixmap& dst, const pixmap* tex, tri_vertex A, tri_vertex B, tri_vertex C, bool bilinear,
                          const blend_state& st) {
  const double area = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
  if (area == 0) return;
  for (int y = 0; y < dst.h; ++y)
    for (int x = 0; x < dst.w; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double la = ((B.x - px) * (C.y - py) - (B.y - py) * (C.x - px)) / area;
      const double lb = ((C.x - px) * (A.y - py) - (C.y - py) * (A.x - px)) / area;
      const double lc = 1 - la - lb;
      if (la <= 0 || lb <= 0 || lc <= 0) continue;
      const double u = la * A.u + lb * B.u + lc * C.u, v = la * A.v + lb * B.v + lc * C.v;
      const colour k{la * A.c.r + lb * B.c.r + lc * C.c.r, la * A.c.g + lb * B.c.g + lc * C.c.g,
                     la * A.c.b + lb * B.c.b + lc * C.c.b, la * A.c.a + lb * B.c.a + lc * C.c.a};
      colour s = tex ? sample(*tex, u * tex->w, v * tex->h, bilinear) : colour{1, 1, 1, 1};
      s = {s.r * k.r, s.g * k.g, s.b * k.b, s.a * k.a};
      blend(st, s, dst.row(y) + size_t(x) * 4);
    }
}

// Random test data: a sprite-like image (opaque middle, soft edge, garish colours in transparent texels).
inline pixmap random_sprite(std::mt19937& rng, int w, int h) {
  pixmap p(w, h);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
      const double r = std::sqrt(dx * dx + dy * dy) * 2;
      int a = r < 0.6 ? 255 : r > 0.95 ? 0 : int(255 * (0.95 - r) / 0.35);
      if (byte(rng) < 20) a = byte(rng);
      p.set(x, y, {uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(a)});
    }
  return p;
}

inline pixmap random_pixels(std::mt19937& rng, int w, int h) {
  pixmap p(w, h);
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& v : p.px) v = uint8_t(byte(rng));
  return p;
}

// Largest channel difference and how many pixels differ by more than `tol`.
struct diff_stats {
  int max_diff = 0;
  int over = 0;
  int first_x = -1, first_y = -1;
};

inline diff_stats compare(const pixmap& a, const pixmap& b, int tol) {
  diff_stats s;
  if (a.w != b.w || a.h != b.h) {
    s.max_diff = 256;
    s.over = 1;
    return s;
  }
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      int m = 0;
      for (int c = 0; c < 4; ++c) m = std::max(m, std::abs(int(a.row(y)[x * 4 + c]) - int(b.row(y)[x * 4 + c])));
      s.max_diff = std::max(s.max_diff, m);
      if (m > tol) {
        if (s.over++ == 0) {
          s.first_x = x;
          s.first_y = y;
        }
      }
    }
  return s;
}

inline std::string describe(const pixmap& got, const pixmap& want, const diff_stats& s) {
  if (s.first_x < 0) return "max diff " + std::to_string(s.max_diff);
  const rgba8 g = got.at(s.first_x, s.first_y), w = want.at(s.first_x, s.first_y);
  return "max diff " + std::to_string(s.max_diff) + ", " + std::to_string(s.over) + " pixels over; first at (" +
         std::to_string(s.first_x) + ", " + std::to_string(s.first_y) + "): got " + std::to_string(g.r) + "," +
         std::to_string(g.g) + "," + std::to_string(g.b) + "," + std::to_string(g.a) + " want " +
         std::to_string(w.r) + "," + std::to_string(w.g) + "," + std::to_string(w.b) + "," + std::to_string(w.a);
}

}  // namespace ref
