// Coverage and span shading. Each primitive finds, row by row, the run of pixel centres inside it: first
// analytically, then settled pixel by pixel at both ends with the same inside test the whole run obeys, so runs
// never depend on the rounding of the analytic step. Runs are then shaded by the fast or the generic path.
#include "engine/gfx/raster.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/gfx/blend_kernels.hpp"

namespace engine::gfx {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

bool finite(const affine& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.e) && std::isfinite(m.f);
}

bool invert(const affine& m, affine& n) {
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  n.a = m.d / det;
  n.b = -m.b / det;
  n.c = -m.c / det;
  n.d = m.a / det;
  n.e = (m.c * m.f - m.d * m.e) / det;
  n.f = (m.b * m.e - m.a * m.f) / det;
  return finite(n);
}

// Rows whose centres lie in [y0, y1], clipped to the target.
void row_range(double y0, double y1, int h, int& first, int& last) {
  first = int(std::clamp(std::ceil(y0 - 0.5), 0.0, double(h)));
  last = int(std::clamp(std::floor(y1 - 0.5), -1.0, double(h - 1)));
}

// Pixel indices whose centres lie in the continuous interval [lo, hi], clipped to [0, w − 1]. Called for
// every row: clamped first, so that floor and ceil are a truncation of a positive number (the build targets
// plain x86-64, where std::floor and std::ceil are library calls).
void col_range(double lo, double hi, int w, int& first, int& last) {
  const double a = std::clamp(lo - 0.5, -2.0, double(w) + 1), b = std::clamp(hi - 0.5, -2.0, double(w) + 1);
  const int ia = int(a + 4.0) - 4, ib = int(b + 4.0) - 4;  // floor of each
  first = std::clamp(ia + (double(ia) < a ? 1 : 0), 0, w);
  last = std::clamp(ib, -1, w - 1);
}

// Settles the ends of a run against the exact inside test.
template <class Inside>
bool settle(int& lo, int& hi, int w, Inside inside) {
  if (lo > hi) return false;
  while (lo <= hi && !inside(lo)) ++lo;
  while (hi >= lo && !inside(hi)) --hi;
  if (lo > hi) return false;
  while (lo > 0 && inside(lo - 1)) --lo;
  while (hi < w - 1 && inside(hi + 1)) ++hi;
  return true;
}

// x range where a·x + b lies in [lo, hi) (half-open interval in value); inv_a = 1 / a, worked out once per
// primitive (a division a row costs more than the rest of the row's set-up). The ends are estimates either
// way: settle() decides them with the exact test.
void linear_range(double a, double inv_a, double b, double lo, double hi, double& x0, double& x1) {
  if (a == 0) {
    if (b >= lo && b < hi) {
      x0 = -INF;
      x1 = INF;
    } else {
      x0 = INF;
      x1 = -INF;
    }
    return;
  }
  const double t0 = inv_a != 0 ? (lo - b) * inv_a : (lo - b) / a, t1 = inv_a != 0 ? (hi - b) * inv_a : (hi - b) / a;
  x0 = std::min(t0, t1);
  x1 = std::max(t0, t1);
}

// Trims the run [lo, hi] of a row that crosses the texture at an angle to the pixels whose samples may read a
// visible texel (u = du·(x + 0.5) + ku, v likewise, in texels): under the normal blend the others leave the
// target as it is. Rotated sprites and rig parts have transparent corners; this drops most of them before any
// sampling, in strides over which the samples move at most REACH texels (a finer second walk cost more than
// the few transparent pixels it saved). False: nothing visible.
bool trim_angled_run(const premul_tex& t, double du, double ku, double dv, double kv, int& lo, int& hi) {
  const double step = std::max(std::fabs(du), std::fabs(dv));
  if (!(step > 0) || !std::isfinite(step)) return true;
  auto maybe_visible = [&](int x) {
    constexpr int reach = premul_tex::REACH;
    // Clamped first, so that truncation after the shift by 4 is floor.
    const double cx = x + 0.5, u = du * cx + ku, v = dv * cx + kv;
    const int c = int(std::clamp(u - 0.5, -2.0, double(t.w) + 1) + 4.0) - 4;
    const int r = std::clamp(int(std::clamp(v - 0.5, -1.0, double(t.h)) + 4.0) - 4, 0, t.h - 1);
    return c - reach <= t.reach_hi[size_t(r)] && c + reach + 2 >= t.reach_lo[size_t(r)];
  };
  // Pixels x .. x + stride − 1 all lie within REACH texels of pixel x.
  const int stride = 1 + int(std::min(double(premul_tex::REACH) / step, 4096.0));
  while (lo <= hi && !maybe_visible(lo)) lo += stride;
  while (hi >= lo && !maybe_visible(hi)) hi -= stride;
  return lo <= hi;
}

inline uint8_t to8(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return uint8_t(v * 255.0f + 0.5f);
}

inline float4 add_scaled(const float4& a, const float4& d, float t) {
  return {a.r + d.r * t, a.g + d.g * t, a.b + d.b * t, a.a + d.a * t};
}

}  // namespace

void rasteriser::quad(pixmap& dst, const affine& m, double u0, double v0, double u1, double v1, const paint& p) {
  if (dst.empty() || !finite(m) || !(u1 > u0) || !(v1 > v0)) return;
  affine n;
  if (!invert(m, n)) return;
  const double xs[4] = {m.px(u0, v0), m.px(u1, v0), m.px(u0, v1), m.px(u1, v1)};
  const double ys[4] = {m.py(u0, v0), m.py(u1, v0), m.py(u0, v1), m.py(u1, v1)};
  int y_first, y_last;
  row_range(*std::min_element(ys, ys + 4), *std::max_element(ys, ys + 4), dst.h, y_first, y_last);
  const double bx0 = *std::min_element(xs, xs + 4), bx1 = *std::max_element(xs, xs + 4);
  // Whole rows are contiguous in memory: a full-width flat fill, or a texel-for-texel copy or blit from a
  // source of the same width, goes out as one long run instead of row by row.
  const bool all = p.blend.mask.r && p.blend.mask.g && p.blend.mask.b && p.blend.mask.a;
  const bool normal = p.blend.enabled && all && p.blend.mode == blend_mode::normal();
  const bool copy = !p.blend.enabled && all;
  const bool axis = n.b == 0 && n.c == 0 && !p.program;
  const bool merge_flat = axis && !p.tex;
  const bool merge_tex = axis && p.tex && n.a == 1 && n.d == 1 && p.tex->w == dst.w && (normal || copy) &&
                         p.colour.r == 1 && p.colour.g == 1 && p.colour.b == 1 && p.colour.a == 1;
  // Normal blending of an image along the axes: trim each row to what its visible texels can reach.
  const premul_tex* trim_tex = axis && p.tex && normal && p.ptex.fixed && n.a != 0 ? &p.ptex.rows() : nullptr;
  // v moves by n.d texels a row: below one, neighbouring rows share source rows, and the row sampler keeps
  // rows filtered across; those stay valid only while every row covers the same columns, so no trimming then.
  rows_magnified_ = n.b == 0 && std::fabs(n.d) < 1;
  // The row cache holds texels of this draw's texture: never carry it into another draw (a target may have
  // changed since, or a new image may sit at a freed one's address).
  row_cache_.tex = nullptr;
  const bool trim = trim_tex && !trim_tex->vis_lo.empty() && n.b == 0;
  // Normal blending of an image at an angle: rows trimmed to what their samples can reach (see trim_angled_run).
  const premul_tex* angled_tex = p.tex && normal && p.ptex.fixed && !p.program && n.b != 0 &&
                                         p.ptex.cache && !p.ptex.get().reach_lo.empty()
                                     ? p.ptex.cache
                                     : nullptr;
  int run_y = 0, run_rows = 0, run_src = 0;
  bool axis_run_known = false;
  int axis_lo = 0, axis_hi = -1;
  auto flush = [&] {
    if (run_rows == 0) return;
    const int count = dst.w * run_rows;
    if (merge_flat) {
      span s{run_y, 0, count - 1, 0, 0, 0, 0, p.colour, {0, 0, 0, 0}, true};
      shade(dst, s, p);
    } else if (copy) {
      copy_span(p.tex->row(run_src), dst.row(run_y), count);
    } else {
      over_straight_span(p.tex->row(run_src), dst.row(run_y), count);
    }
    run_rows = 0;
  };
  // 0 where the reciprocal would overflow: linear_range divides then.
  auto reciprocal = [](double a) { return a != 0 && std::isfinite(1 / a) ? 1 / a : 0.0; };
  const double inv_na = reciprocal(n.a), inv_nb = reciprocal(n.b);
  for (int y = y_first; y <= y_last; ++y) {
    const double cy = y + 0.5;
    const double ku = n.c * cy + n.e, kv = n.d * cy + n.f;
    double a0, a1, b0, b1;
    linear_range(n.a, inv_na, ku, u0, u1, a0, a1);
    linear_range(n.b, inv_nb, kv, v0, v1, b0, b1);
    int lo, hi;
    auto inside = [&](int x) {
      const double cx = x + 0.5;
      const double u = n.a * cx + ku, v = n.b * cx + kv;
      return u >= u0 && u < u1 && v >= v0 && v < v1;
    };
    if (axis_run_known && kv >= v0 && kv < v1) {
      // Along the axes every row inside covers the same columns: settled once, on the first such row.
      lo = axis_lo;
      hi = axis_hi;
    } else {
      col_range(std::max({a0, b0, bx0}), std::min({a1, b1, bx1}), dst.w, lo, hi);
      if (!settle(lo, hi, dst.w, inside)) continue;
      if (n.b == 0 && n.c == 0) {
        axis_run_known = true;
        axis_lo = lo;
        axis_hi = hi;
      }
    }
    if (angled_tex && !trim_angled_run(*angled_tex, n.a, ku, n.b, kv, lo, hi)) continue;
    if (trim) {
      // Texels the samples of this row can reach: rows floor(v − 0.5) and the one below (nearest picks one
      // of them too); a texel's filter reach is under 1.5 texels, so 2 is a safe margin.
      const int r0 = std::clamp(int(floor_fast(kv - 0.5)), 0, trim_tex->h - 1), r1 = std::min(r0 + 1, trim_tex->h - 1);
      const int l = std::min(trim_tex->vis_lo[size_t(r0)], trim_tex->vis_lo[size_t(r1)]);
      const int r = std::max(trim_tex->vis_hi[size_t(r0)], trim_tex->vis_hi[size_t(r1)]);
      if (l > r) continue;
      double xa = (l - 2 - ku) / n.a, xb = (r + 3 - ku) / n.a;
      if (xa > xb) std::swap(xa, xb);
      int tl, th;
      col_range(xa, xb, dst.w, tl, th);
      tl = std::max(lo, tl);
      th = std::min(hi, th);
      if (tl > th) continue;
      if (rows_magnified_ || p.bilinear) {
        // The row sampler keeps state for the whole run (the same for every row of an axis-aligned quad):
        // column offsets and weights, and for magnified rows the source rows filtered across. So the run
        // stays whole and only [tl, th] of it is drawn.
        const double cx = lo + 0.5;
        span s{y, lo, hi, n.a * cx + ku, n.b * cx + kv, n.a, n.b, p.colour, {0, 0, 0, 0}, true};
        sub_first_ = tl - lo;
        sub_count_ = th - tl + 1;
        shade(dst, s, p);
        sub_first_ = 0;
        sub_count_ = -1;
        continue;
      }
      lo = tl;
      hi = th;
    }
    const double cx = lo + 0.5;
    span s{y, lo, hi, n.a * cx + ku, n.b * cx + kv, n.a, n.b, p.colour, {0, 0, 0, 0}, true};
    if ((merge_flat || merge_tex) && lo == 0 && hi == dst.w - 1) {
      const double fv = s.v - 0.5;
      const bool aligned = merge_flat || (s.u == 0.5 && fv == floor_fast(fv) && fv >= 0 && fv < p.tex->h);
      if (aligned) {
        const int src_row = merge_flat ? 0 : int(fv);
        if (run_rows > 0 && y == run_y + run_rows && (merge_flat || src_row == run_src + run_rows)) {
          ++run_rows;
        } else {
          flush();
          run_y = y;
          run_src = src_row;
          run_rows = 1;
        }
        continue;
      }
    }
    flush();
    shade(dst, s, p);
  }
  flush();
}

void rasteriser::triangle(pixmap& dst, const raster_vertex& a_in, const raster_vertex& b_in,
                          const raster_vertex& c_in, const paint& p) {
  if (dst.empty()) return;
  for (const raster_vertex* q : {&a_in, &b_in, &c_in})
    if (!std::isfinite(q->x) || !std::isfinite(q->y) || !std::isfinite(q->u) || !std::isfinite(q->v)) return;
  const raster_vertex* A = &a_in;
  const raster_vertex* B = &b_in;
  const raster_vertex* C = &c_in;
  double area2 = (B->x - A->x) * (C->y - A->y) - (B->y - A->y) * (C->x - A->x);
  if (!std::isfinite(area2) || area2 == 0) return;
  if (area2 < 0) {
    std::swap(B, C);
    area2 = -area2;
  }
  const raster_vertex* P[3] = {A, B, C};
  // Edge i runs from P[i] to P[(i + 1) % 3]; inside is E >= 0, and a pixel centre exactly on an edge belongs
  // to it only for one of the two directions an edge can run, so neighbours sharing it draw the pixel once.
  struct edge {
    double px, py, dx, dy;
    bool owns_ties;
    double at(double x, double y) const { return dx * (y - py) - dy * (x - px); }
    bool in(double x, double y) const {
      const double e = at(x, y);
      return e > 0 || (e == 0 && owns_ties);
    }
  } E[3];
  for (int i = 0; i < 3; ++i) {
    const raster_vertex* s = P[i];
    const raster_vertex* t = P[(i + 1) % 3];
    E[i] = {s->x, s->y, t->x - s->x, t->y - s->y, false};
    E[i].owns_ties = E[i].dy > 0 || (E[i].dy == 0 && E[i].dx > 0);
  }
  // Attribute planes: f(x, y) = f_A + dfdx (x − A.x) + dfdy (y − A.y).
  const double ex1 = B->x - A->x, ey1 = B->y - A->y, ex2 = C->x - A->x, ey2 = C->y - A->y;
  auto grad = [&](double fa, double fb, double fc, double& gx, double& gy) {
    gx = ((fb - fa) * ey2 - (fc - fa) * ey1) / area2;
    gy = ((fc - fa) * ex1 - (fb - fa) * ex2) / area2;
  };
  double dudx, dudy, dvdx, dvdy;
  grad(A->u, B->u, C->u, dudx, dudy);
  grad(A->v, B->v, C->v, dvdx, dvdy);
  double cg[4][2];
  const float ca[4] = {A->colour.r, A->colour.g, A->colour.b, A->colour.a};
  const float cb[4] = {B->colour.r, B->colour.g, B->colour.b, B->colour.a};
  const float cc[4] = {C->colour.r, C->colour.g, C->colour.b, C->colour.a};
  bool flat = true;
  for (int k = 0; k < 4; ++k) {
    grad(ca[k], cb[k], cc[k], cg[k][0], cg[k][1]);
    if (ca[k] != cb[k] || ca[k] != cc[k]) flat = false;
  }
  rows_magnified_ = false;
  row_cache_.tex = nullptr;
  const double ymin = std::min({A->y, B->y, C->y}), ymax = std::max({A->y, B->y, C->y});
  const double xmin = std::min({A->x, B->x, C->x}), xmax = std::max({A->x, B->x, C->x});
  int y_first, y_last;
  row_range(ymin, ymax, dst.h, y_first, y_last);
  for (int y = y_first; y <= y_last; ++y) {
    const double cy = y + 0.5;
    double lo_x = xmin, hi_x = xmax;
    for (const edge& e : E) {
      // E(x) = −dy·x + (dx (cy − py) + dy px) >= 0
      const double ka = -e.dy, kb = e.dx * (cy - e.py) + e.dy * e.px;
      if (ka > 0) {
        lo_x = std::max(lo_x, -kb / ka);
      } else if (ka < 0) {
        hi_x = std::min(hi_x, -kb / ka);
      } else if (kb < 0) {
        hi_x = -INF;
      }
    }
    int lo, hi;
    col_range(lo_x, hi_x, dst.w, lo, hi);
    auto inside = [&](int x) {
      const double cx = x + 0.5;
      return E[0].in(cx, cy) && E[1].in(cx, cy) && E[2].in(cx, cy);
    };
    if (!settle(lo, hi, dst.w, inside)) continue;
    const double cx = lo + 0.5, ox = cx - A->x, oy = cy - A->y;
    span s;
    s.y = y;
    s.x0 = lo;
    s.x1 = hi;
    s.u = A->u + dudx * ox + dudy * oy;
    s.v = A->v + dvdx * ox + dvdy * oy;
    s.dudx = dudx;
    s.dvdx = dvdx;
    s.c = {float(ca[0] + cg[0][0] * ox + cg[0][1] * oy), float(ca[1] + cg[1][0] * ox + cg[1][1] * oy),
           float(ca[2] + cg[2][0] * ox + cg[2][1] * oy), float(ca[3] + cg[3][0] * ox + cg[3][1] * oy)};
    s.dcdx = {float(cg[0][0]), float(cg[1][0]), float(cg[2][0]), float(cg[3][0])};
    s.flat_colour = flat;
    if (flat) s.c = A->colour;
    shade(dst, s, p);
  }
}

void rasteriser::ring(pixmap& dst, const affine& m, double cx, double cy, double r_outer, double r_inner,
                      const paint& p) {
  if (dst.empty() || !finite(m) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r_outer) ||
      !(r_outer > 0) || std::isnan(r_inner))
    return;
  affine n;
  if (!invert(m, n)) return;
  const double ro2 = r_outer * r_outer, ri2 = r_inner > 0 ? r_inner * r_inner : 0;
  // Bounding box of the ellipse the circle becomes: half-extents sqrt(a² + c²)·r, sqrt(b² + d²)·r.
  const double tx = m.px(cx, cy), ty = m.py(cx, cy);
  const double hx = std::sqrt(m.a * m.a + m.c * m.c) * r_outer, hy = std::sqrt(m.b * m.b + m.d * m.d) * r_outer;
  int y_first, y_last;
  row_range(ty - hy, ty + hy, dst.h, y_first, y_last);
  const double qa = n.a * n.a + n.b * n.b;
  for (int y = y_first; y <= y_last; ++y) {
    const double py = y + 0.5;
    const double kx = n.c * py + n.e - cx, ky = n.d * py + n.f - cy;
    const double qb = 2 * (n.a * kx + n.b * ky), qc = kx * kx + ky * ky;
    auto dist2 = [&](int x) {
      const double px = x + 0.5;
      const double wx = n.a * px + kx, wy = n.b * px + ky;
      return wx * wx + wy * wy;
    };
    // Roots of qa x² + qb x + qc = r².
    auto roots = [&](double r2, double& x0, double& x1) {
      const double disc = qb * qb - 4 * qa * (qc - r2);
      if (!(disc >= 0)) return false;
      const double sq = std::sqrt(disc);
      x0 = (-qb - sq) / (2 * qa);
      x1 = (-qb + sq) / (2 * qa);
      return true;
    };
    double o0, o1;
    if (!roots(ro2, o0, o1)) {
      // Rounding can hide a grazing row; the centre pixel still gets its exact test below.
      o0 = o1 = -qb / (2 * qa);
    }
    o0 = std::max(o0, tx - hx);
    o1 = std::min(o1, tx + hx);
    int lo, hi;
    col_range(o0, o1, dst.w, lo, hi);
    if (lo > hi) {
      const int mid = int(std::clamp(std::floor(-qb / (2 * qa)), 0.0, double(dst.w - 1)));
      lo = hi = mid;
    }
    if (!settle(lo, hi, dst.w, [&](int x) { return dist2(x) < ro2; })) continue;
    span s{y, lo, hi, 0, 0, 0, 0, p.colour, {0, 0, 0, 0}, true};
    if (ri2 <= 0) {
      shade(dst, s, p);
      continue;
    }
    double i0, i1;
    int hlo = 1, hhi = 0;
    if (roots(ri2, i0, i1)) col_range(i0, i1, dst.w, hlo, hhi);
    auto in_hole = [&](int x) { return dist2(x) < ri2; };
    if (hlo > hhi || !settle(hlo, hhi, dst.w, in_hole)) {
      shade(dst, s, p);
      continue;
    }
    if (hlo > lo) {
      s.x1 = std::min(hi, hlo - 1);
      shade(dst, s, p);
    }
    if (hhi < hi) {
      s.x0 = std::max(lo, hhi + 1);
      s.x1 = hi;
      shade(dst, s, p);
    }
  }
}

void rasteriser::shade(pixmap& dst, const span& s, const paint& p) {
  if (p.tiled && p.tex && !p.tex->empty()) {
    shade_tiled(dst, s, p);
    return;
  }
  shade_span(dst, s, p);
}

void rasteriser::shade_tiled(pixmap& dst, const span& s, const paint& p) {
  // Cut where the row crosses from one copy of the texture into the next: each piece is texel-aligned and
  // unscaled, so it takes the texel-for-texel roads of an ordinary draw.
  const int tw = p.tex->w, th = p.tex->h;
  const double v = double(s.y % th) + 0.5;
  for (int x = s.x0; x <= s.x1;) {
    const int tx = x % tw;
    const int last = std::min(s.x1, x + (tw - tx) - 1);
    const float4 c = s.flat_colour ? s.c : add_scaled(s.c, s.dcdx, float(x - s.x0));
    shade_span(dst, span{s.y, x, last, double(tx) + 0.5, v, 1, 0, c, s.dcdx, s.flat_colour}, p);
    x = last + 1;
  }
}

void rasteriser::shade_span(pixmap& dst, const span& s, const paint& p) {
  const int n = s.x1 - s.x0 + 1;
  if (n <= 0) return;
  uint8_t* d = dst.row(s.y) + size_t(s.x0) * 4;
  const bool all = p.blend.mask.r && p.blend.mask.g && p.blend.mask.b && p.blend.mask.a;
  const bool normal = p.blend.enabled && all && p.blend.mode == blend_mode::normal();
  const bool copy = !p.blend.enabled && all;
  // Steps beyond a few thousand texels a pixel (extreme minification) would overflow the fast paths' 16.16
  // fixed point; such spans are a pixel or two long, so the exact path costs nothing there.
  const bool steps_ok = std::fabs(s.dudx) < 4096 && std::fabs(s.dvdx) < 4096;
  if (!p.program && s.flat_colour && p.tex && !(normal || copy) && shade_aligned(d, s, p, n)) return;
  if (p.program || !s.flat_colour || !(normal || copy) || !steps_ok) {
    shade_generic(dst, s, p);
    return;
  }
  if (!p.tex) {
    const uint8_t c8[4] = {to8(s.c.r), to8(s.c.g), to8(s.c.b), to8(s.c.a)};
    if (copy) {
      fill_span(c8, d, n);
    } else {
      uint16_t pm[4];
      premultiply16(c8, pm);
      over_const_span(pm, d, n);
    }
    return;
  }
  if (s.c.r != tint_of_.r || s.c.g != tint_of_.g || s.c.b != tint_of_.b || s.c.a != tint_of_.a) {
    tint_ = make_tint(s.c.r, s.c.g, s.c.b, s.c.a);
    tint_of_ = s.c;
  }
  const span_tint& tint = tint_;
  // Texel-aligned and unscaled: every pixel centre sits on a texel centre, so filtering returns the texel.
  if (s.dudx == 1 && s.dvdx == 0 && tint.identity) {
    const double fu = s.u - 0.5, fv = s.v - 0.5;
    if (fu == floor_fast(fu) && fv == floor_fast(fv) && fu >= 0 && fv >= 0 && fu + n <= p.tex->w && fv < p.tex->h) {
      int ix = int(fu), n_draw = n;
      const int iy = int(fv);
      if (sub_count_ >= 0) {
        // A trimmed row: copy only the part that holds visible texels.
        ix += sub_first_;
        d += size_t(sub_first_) * 4;
        n_draw = sub_count_;
      }
      if (normal) {
        over_straight_span(p.tex->row(iy) + size_t(ix) * 4, d, n_draw);
      } else {
        copy_span(p.tex->row(iy) + size_t(ix) * 4, d, n_draw);
      }
      return;
    }
  }
  // Texel-aligned and unscaled but faded (a cross-fade of whole frames, a picture fading in): every sample is
  // again one texel as it is, so this span's own texels, premultiplied here, stand in for a copy of the whole
  // texture (twice its size, and made again on every change of a target). The same sampler runs on the same
  // values with the same weights, so the pixels are the same; a copy already made serves as before.
  double u = s.u, v = s.v;
  const premul_tex* span_tex = nullptr;
  if (normal && p.bilinear && s.dudx == 1 && s.dvdx == 0 && tint.m[3] != 65535 && !p.ptex.current()) {
    const double fu = s.u - 0.5, fv = s.v - 0.5;
    if (fu == floor_fast(fu) && fv == floor_fast(fv) && fu >= 0 && fv >= 0 && fu + n <= p.tex->w && fv < p.tex->h &&
        p.tex->w <= FAST_MAX_SIDE && p.tex->h <= FAST_MAX_SIDE) {
      // Where the machine has the kernel, premultiplied in registers and blended at once, the same pixels.
      if (blend_faded_span(p.tex->row(int(fv)) + size_t(fu) * 4, n, tint, d, sub_first_, sub_count_)) return;
      make_premul_span(p.tex->row(int(fv)) + size_t(fu) * 4, n, span_tex_);
      span_tex = &span_tex_;
      u = 0.5;
      v = 0.5;
    }
  }
  const premul_tex& t = span_tex ? *span_tex : p.ptex.get();
  // A copy from premultiplied texels is exact only when they are opaque and the opacity is 1; a texture too
  // large for the fast samplers has no premultiplied copy at all.
  if (t.w == 0 || (copy && !(t.opaque && tint.m[3] == 65535))) {
    shade_generic(dst, s, p);
    return;
  }
  // Grown only: resizing down and up again would zero the buffer's tail for every other row.
  if (buf16_.size() < size_t(n) * 4) buf16_.resize(size_t(n) * 4);
  uint16_t* b = buf16_.data();
  if (p.bilinear && normal) {
    // Sampled and blended in one pass.
    if (span_tex) {
      // The row cache keeps columns and weights, which are the same for every span of this length; the rows
      // it keeps filtered are only made for magnified rows, never here.
      sample_bilinear_row(t, u, v, s.dudx, n, tint, b, row_cache_, d, false, sub_first_, sub_count_);
    } else if (s.dvdx == 0) {
      sample_bilinear_row(t, s.u, s.v, s.dudx, n, tint, b, row_cache_, d, rows_magnified_, sub_first_, sub_count_);
    } else {
      sample_bilinear(t, s.u, s.v, s.dudx, s.dvdx, n, tint, b, d);
    }
    return;
  }
  if (!p.bilinear) {
    sample_nearest(t, s.u, s.v, s.dudx, s.dvdx, n, tint, b);
  } else if (s.dvdx == 0) {
    sample_bilinear_row(t, s.u, s.v, s.dudx, n, tint, b, row_cache_, nullptr, rows_magnified_);
  } else {
    sample_bilinear(t, s.u, s.v, s.dudx, s.dvdx, n, tint, b);
  }
  if (normal) {
    over_premul_span(b, d, n);
  } else {
    copy_opaque_span(b, d, n);
  }
}

// Texel-aligned, unscaled and untinted spans in a blend mode of their own (the paint layers a part is composed
// from are drawn this way): every pixel centre sits on a texel centre, where filtering returns the texel as it is,
// so the texels go straight through the integer blend, the GPU equation exactly. False when the span is not such.
bool rasteriser::shade_aligned(uint8_t* d, const span& s, const paint& p, int n) {
  if (s.dudx != 1 || s.dvdx != 0 || s.c.r != 1 || s.c.g != 1 || s.c.b != 1 || s.c.a != 1) return false;
  const double fu = s.u - 0.5, fv = s.v - 0.5;
  if (!(fu == floor_fast(fu) && fv == floor_fast(fv) && fu >= 0 && fv >= 0 && fu + n <= p.tex->w && fv < p.tex->h))
    return false;
  blend_span(p.blend, p.tex->row(int(fv)) + size_t(fu) * 4, d, n);
  return true;
}

void rasteriser::shade_generic(pixmap& dst, const span& s, const paint& p) {
  const int n = s.x1 - s.x0 + 1;
  if (!p.tex && !p.program && s.flat_colour && blend_flat_span_float(p.blend, s.c, dst.row(s.y) + size_t(s.x0) * 4, n))
    return;
  fbuf_.resize(size_t(n));
  const float tw = p.tex ? float(p.tex->w) : 1.0f, th = p.tex ? float(p.tex->h) : 1.0f;
  for (int i = 0; i < n; ++i) {
    const double u = s.u + s.dudx * i, v = s.v + s.dvdx * i;
    const float4 c = s.flat_colour ? s.c : add_scaled(s.c, s.dcdx, float(i));
    const float4 texel = p.tex ? sample_exact(*p.tex, u, v, p.bilinear) : float4{1, 1, 1, 1};
    if (p.program) {
      fragment f;
      f.x = float(s.x0 + i) + 0.5f;
      f.y = float(s.y) + 0.5f;
      f.u = float(u) / tw;
      f.v = float(v) / th;
      f.colour = c;
      f.texel = texel;
      fbuf_[size_t(i)] = (*p.program)(f, *p.inputs);
    } else {
      fbuf_[size_t(i)] = {texel.r * c.r, texel.g * c.g, texel.b * c.b, texel.a * c.a};
    }
  }
  blend_span_float(p.blend, fbuf_.data(), dst.row(s.y) + size_t(s.x0) * 4, n);
}

}  // namespace engine::gfx
