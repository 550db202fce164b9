// The renderer's fast and generic paths against the plain reference (reference.hpp) on randomised cases:
// every blend factor pair, transforms (scale, flips, rotation, sub-pixel positions), tints, opacity, filtering,
// triangles with per-vertex colour, and shapes. Tolerance: 1 per channel (filtering and premultiplying round
// at different points in the two).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include "engine/gfx/renderer.hpp"
#include "engine/gfx/sampler.hpp"
#include "reference.hpp"

namespace {

using namespace engine::gfx;

constexpr int W = 61, H = 47;

// CZ_GFX_SWEEP=k shifts every seed, for a longer hunt by hand: for k in $(seq 50); do CZ_GFX_SWEEP=$k ...; done
unsigned seed(unsigned base) {
  const char* sweep = std::getenv("CZ_GFX_SWEEP");
  return base + (sweep ? unsigned(std::atoi(sweep)) * 7919u : 0u);
}
constexpr int TOL = 1;

const blend_factor ALL_FACTORS[] = {
    blend_factor::zero,           blend_factor::one,           blend_factor::src_colour,
    blend_factor::inv_src_colour, blend_factor::src_alpha,     blend_factor::inv_src_alpha,
    blend_factor::dest_alpha,     blend_factor::inv_dest_alpha, blend_factor::dest_colour,
    blend_factor::inv_dest_colour, blend_factor::src_alpha_saturate};

// A renderer with one W × H target pushed, holding `background`.
struct bench_target {
  renderer r;
  int target = -1;
  explicit bench_target(const pixmap& background) {
    target = r.target_create(W, H);
    r.push_target(target);
    const int bg = r.image_create_from_pixels(W, H, background.px.data());
    r.set_blend_enabled(false);
    r.draw_image(tex_ref::of_image(bg), 0, 0);
    r.set_blend_enabled(true);
  }
  const pixmap& pixels() const { return *r.target_pixels(target); }
  void use(const blend_state& st) {
    r.set_blend_enabled(st.enabled);
    r.set_blend_mode(st.mode);
    r.set_colour_mask(st.mask);
  }
};

blend_state random_blend(std::mt19937& rng) {
  std::uniform_int_distribution<int> pick(0, 10), pct(0, 99);
  blend_state s;
  const int kind = pct(rng);
  if (kind < 40) return s;  // normal, the common case and the fastest path
  if (kind < 50) {
    s.enabled = false;
    return s;
  }
  s.mode = {ALL_FACTORS[pick(rng)], ALL_FACTORS[pick(rng)], ALL_FACTORS[pick(rng)], ALL_FACTORS[pick(rng)]};
  if (pct(rng) < 15) s.mask = {pct(rng) < 50, pct(rng) < 50, pct(rng) < 50, pct(rng) < 50};
  return s;
}

TEST(fast_paths, every_blend_factor_pair_matches_the_reference_on_one_pixel_draws) {
  std::mt19937 rng(seed(7));
  std::uniform_int_distribution<int> byte(0, 255);
  for (blend_factor fs : ALL_FACTORS)
    for (blend_factor fd : ALL_FACTORS)
      for (int k = 0; k < 40; ++k) {
        blend_state st;
        st.mode = {fs, fd, ALL_FACTORS[byte(rng) % 11], ALL_FACTORS[byte(rng) % 11]};
        const rgba8 s{uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng))};
        const rgba8 d{uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng))};
        const rgba8 got = blend_pixel(st, s, d);
        uint8_t want[4] = {d.r, d.g, d.b, d.a};
        ref::blend(st, {s.r / 255.0, s.g / 255.0, s.b / 255.0, s.a / 255.0}, want);
        // 8-bit in, 8-bit out: the integer equation is exact, so no tolerance here.
        ASSERT_EQ(got, (rgba8{want[0], want[1], want[2], want[3]}))
            << "factors " << int(fs) << "/" << int(fd) << " alpha " << int(st.mode.src_alpha) << "/"
            << int(st.mode.dst_alpha);
      }
}

TEST(fast_paths, images_match_the_reference_under_random_transforms_tints_and_blends) {
  std::mt19937 rng(seed(1234));
  std::uniform_real_distribution<double> unit(0, 1);
  for (int iter = 0; iter < 600; ++iter) {
    SCOPED_TRACE("case " + std::to_string(iter));
    const pixmap background = ref::random_pixels(rng, W, H);
    bench_target t(background);
    const int tw = 1 + int(unit(rng) * 30), th = 1 + int(unit(rng) * 30);
    pixmap tex = ref::random_sprite(rng, tw, th);
    if (unit(rng) < 0.2) {
      // Opaque images take the fast copy paths when blending is off.
      for (size_t k = 3; k < tex.px.size(); k += 4) tex.px[k] = 255;
    }
    const int img = t.r.image_create_from_pixels(tw, th, tex.px.data(), float(unit(rng) * tw), float(unit(rng) * th));
    const blend_state st = random_blend(rng);
    const bool bilinear = unit(rng) < 0.8;
    draw_params p;
    float x = float(unit(rng) * 70 - 5), y = float(unit(rng) * 55 - 5);
    const double kind = unit(rng);
    if (kind < 0.25) {
      // Unscaled on whole pixels: the texel-aligned paths.
      x = std::floor(x);
      y = std::floor(y);
      t.r.image_set_origin(img, float(int(unit(rng) * tw)), float(int(unit(rng) * th)));
    } else {
      p.xscale = float((unit(rng) * 2.7 + 0.3) * (unit(rng) < 0.2 ? -1 : 1));
      p.yscale = float((unit(rng) * 2.7 + 0.3) * (unit(rng) < 0.2 ? -1 : 1));
      if (kind > 0.5) p.angle = float(unit(rng) * 360);
    }
    if (unit(rng) < 0.6) p.tint = {uint8_t(unit(rng) * 256), uint8_t(unit(rng) * 256), uint8_t(unit(rng) * 256), 255};
    if (unit(rng) < 0.5) p.alpha = float(unit(rng));
    t.use(st);
    t.r.set_filter(bilinear);
    t.r.draw_image(tex_ref::of_image(img), x, y, p);

    pixmap want = background;
    ref::quad_draw q;
    q.tex = &tex;
    q.u1 = tw;
    q.v1 = th;
    const image* im = t.r.image_get(img);
    ref::place(q, x, y, im->xorig, im->yorig, p.xscale, p.yscale, p.angle);
    q.tint = {p.tint.r / 255.0, p.tint.g / 255.0, p.tint.b / 255.0, p.alpha};
    q.bilinear = bilinear;
    q.blend = st;
    ref::draw_quad(want, q);
    const ref::diff_stats d = ref::compare(t.pixels(), want, TOL);
    ASSERT_EQ(d.over, 0) << ref::describe(t.pixels(), want, d) << " blend " << st.enabled << " "
                         << int(st.mode.src_colour) << "/" << int(st.mode.dst_colour) << " bilinear " << bilinear
                         << " scale " << p.xscale << "," << p.yscale << " angle " << p.angle;
  }
}

TEST(fast_paths, stretched_and_part_draws_match_the_reference) {
  std::mt19937 rng(seed(99));
  std::uniform_real_distribution<double> unit(0, 1);
  for (int iter = 0; iter < 150; ++iter) {
    SCOPED_TRACE("case " + std::to_string(iter));
    const pixmap background = ref::random_pixels(rng, W, H);
    bench_target t(background);
    const int tw = 2 + int(unit(rng) * 40), th = 2 + int(unit(rng) * 40);
    const pixmap tex = ref::random_sprite(rng, tw, th);
    const int img = t.r.image_create_from_pixels(tw, th, tex.px.data());
    const blend_state st = random_blend(rng);
    t.use(st);
    pixmap want = background;
    ref::quad_draw q;
    q.tex = &tex;
    q.blend = st;
    if (iter % 2 == 0) {
      const float x = float(unit(rng) * 40 - 5), y = float(unit(rng) * 30 - 5);
      const float w = float(unit(rng) * 80 - 10), h = float(unit(rng) * 60 - 10);
      t.r.draw_image_stretched(tex_ref::of_image(img), x, y, w, h, WHITE, 1);
      q.a = double(w) / tw;  // in double, as the renderer does: a float quotient moves edges and subtexels
      q.d = double(h) / th;
      q.e = x;
      q.f = y;
      q.u1 = tw;
      q.v1 = th;
    } else {
      const int l = int(unit(rng) * tw), tp = int(unit(rng) * th);
      const int pw = 1 + int(unit(rng) * (tw - l)), ph = 1 + int(unit(rng) * (th - tp));
      draw_params p;
      p.xscale = float(unit(rng) * 3 + 0.2);
      p.yscale = float(unit(rng) * 3 + 0.2);
      p.angle = float(unit(rng) * 90 - 45);
      const float x = float(unit(rng) * 50), y = float(unit(rng) * 40);
      t.r.draw_image_part(tex_ref::of_image(img), l, tp, pw, ph, x, y, p);
      ref::place(q, x, y, l, tp, p.xscale, p.yscale, p.angle);
      q.u0 = l;
      q.v0 = tp;
      q.u1 = l + pw;
      q.v1 = tp + ph;
    }
    ref::draw_quad(want, q);
    const ref::diff_stats d = ref::compare(t.pixels(), want, TOL);
    ASSERT_EQ(d.over, 0) << ref::describe(t.pixels(), want, d);
  }
}

TEST(fast_paths, full_width_fills_and_blits_match_the_reference) {
  // Rows that span the whole target are drawn as one run; partial first and last rows are not.
  std::mt19937 rng(seed(21));
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("case " + std::to_string(k));
    const pixmap background = ref::random_pixels(rng, W, H);
    bench_target t(background);
    const pixmap tex = ref::random_sprite(rng, W, 30);
    const int img = t.r.image_create_from_pixels(W, 30, tex.px.data());
    blend_state st;
    st.enabled = k % 2 == 0;
    t.r.set_blend_enabled(st.enabled);
    const float y = k < 2 ? 5 : -7.0f;
    t.r.draw_image(tex_ref::of_image(img), 0, y);
    t.r.fill_rect(-3, 31.5f, 70, 44.25f, {90, 200, 30, 255}, 0.4f);
    pixmap want = background;
    ref::quad_draw q;
    q.tex = &tex;
    q.u1 = W;
    q.v1 = 30;
    q.f = y;
    q.blend = st;
    ref::draw_quad(want, q);
    ref::quad_draw f;
    f.a = 73;
    f.d = 44.25 - 31.5;
    f.e = -3;
    f.f = 31.5;
    f.tint = {90 / 255.0, 200 / 255.0, 30 / 255.0, 0.4f};
    f.blend = st;
    ref::draw_quad(want, f);
    const ref::diff_stats d = ref::compare(t.pixels(), want, TOL);
    ASSERT_EQ(d.over, 0) << ref::describe(t.pixels(), want, d);
  }
}

TEST(fast_paths, triangles_match_the_reference_with_flat_and_per_vertex_colour) {
  std::mt19937 rng(seed(5));
  std::uniform_real_distribution<double> unit(0, 1);
  for (int iter = 0; iter < 200; ++iter) {
    SCOPED_TRACE("case " + std::to_string(iter));
    const pixmap background = ref::random_pixels(rng, W, H);
    bench_target t(background);
    const pixmap tex = ref::random_sprite(rng, 24, 20);
    const int img = t.r.image_create_from_pixels(24, 20, tex.px.data());
    const blend_state st = random_blend(rng);
    t.use(st);
    const bool textured = iter % 4 != 0, varying = iter % 3 == 0;
    vertex v[3];
    ref::tri_vertex rv[3];
    const rgba8 flat{uint8_t(unit(rng) * 256), uint8_t(unit(rng) * 256), uint8_t(unit(rng) * 256),
                     uint8_t(unit(rng) * 256)};
    for (int k = 0; k < 3; ++k) {
      v[k].x = float(unit(rng) * 80 - 10);
      v[k].y = float(unit(rng) * 60 - 10);
      v[k].u = float(unit(rng) * 1.2 - 0.1);
      v[k].v = float(unit(rng) * 1.2 - 0.1);
      v[k].colour = varying ? rgba8{uint8_t(unit(rng) * 256), uint8_t(unit(rng) * 256), uint8_t(unit(rng) * 256),
                                    uint8_t(unit(rng) * 256)}
                            : flat;
      rv[k] = {v[k].x, v[k].y, v[k].u, v[k].v,
               {v[k].colour.r / 255.0, v[k].colour.g / 255.0, v[k].colour.b / 255.0, v[k].colour.a / 255.0}};
    }
    const uint16_t idx[3] = {0, 1, 2};
    t.r.draw_triangles(textured ? tex_ref::of_image(img) : tex_ref{}, v, idx);
    pixmap want = background;
    ref::draw_triangle(want, textured ? &tex : nullptr, rv[0], rv[1], rv[2], true, st);
    const ref::diff_stats d = ref::compare(t.pixels(), want, TOL);
    ASSERT_EQ(d.over, 0) << ref::describe(t.pixels(), want, d);
  }
}

TEST(fast_paths, two_triangles_sharing_an_edge_draw_each_pixel_once) {
  // Additive white at alpha 0.5 on black: a pixel drawn twice would come out brighter.
  renderer r;
  const int t = r.target_create(32, 32);
  r.push_target(t);
  r.clear(BLACK, 1);
  r.set_blend_mode(blend_mode::additive());
  const rgba8 c{255, 255, 255, 128};
  // The diagonal passes exactly through pixel centres, the tie case. A kite, not a parallelogram, so the
  // pair stays two triangles (a parallelogram would be drawn as one quad).
  const vertex v[4] = {{0.5f, 0.5f, 0, 0, c}, {30.5f, 0.5f, 1, 0, c}, {30.5f, 30.5f, 1, 1, c}, {2.5f, 25.5f, 0, 1, c}};
  const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
  r.draw_triangles({}, v, idx);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const rgba8 p = r.target_get_pixel(t, x, y);
      ASSERT_TRUE(p.r == 0 || p.r == 128) << x << "," << y << " = " << int(p.r);
    }
  EXPECT_EQ(r.target_get_pixel(t, 5, 5).r, 128);  // the centre on the shared diagonal was drawn
}

TEST(fast_paths, a_region_drawn_as_two_triangles_matches_the_reference_quad) {
  // What a rig player sends for a region attachment: four corners, indices 0 1 2 2 3 0, one colour.
  std::mt19937 rng(seed(31));
  std::uniform_real_distribution<double> unit(0, 1);
  for (int iter = 0; iter < 40; ++iter) {
    SCOPED_TRACE("case " + std::to_string(iter));
    const pixmap background = ref::random_pixels(rng, W, H);
    bench_target t(background);
    const pixmap tex = ref::random_sprite(rng, 20, 16);
    const int img = t.r.image_create_from_pixels(20, 16, tex.px.data());
    ref::quad_draw q;
    q.tex = &tex;
    q.u0 = 2;
    q.v0 = 1;
    q.u1 = 18;
    q.v1 = 15;
    ref::place(q, unit(rng) * 60, unit(rng) * 46, 10, 8, unit(rng) * 2 + 0.5, unit(rng) * 2 + 0.5, unit(rng) * 360);
    const rgba8 col{uint8_t(unit(rng) * 256), 255, uint8_t(unit(rng) * 256), uint8_t(unit(rng) * 256)};
    q.tint = {col.r / 255.0, col.g / 255.0, col.b / 255.0, col.a / 255.0};
    auto corner = [&](double u, double v) {
      return vertex{float(q.a * u + q.c * v + q.e), float(q.b * u + q.d * v + q.f), float(u / 20), float(v / 16), col};
    };
    const vertex v[4] = {corner(2, 1), corner(18, 1), corner(18, 15), corner(2, 15)};
    const uint16_t idx[6] = {0, 1, 2, 2, 3, 0};
    t.r.draw_triangles(tex_ref::of_image(img), v, idx);
    pixmap want = background;
    ref::draw_quad(want, q);
    const ref::diff_stats d = ref::compare(t.pixels(), want, TOL);
    // Float corners put the edges within a hair of where the double reference has them.
    EXPECT_LE(d.over, 2) << ref::describe(t.pixels(), want, d);
  }
}

TEST(fast_paths, shapes_match_the_reference) {
  std::mt19937 rng(seed(77));
  std::uniform_real_distribution<double> unit(0, 1);
  for (int iter = 0; iter < 120; ++iter) {
    SCOPED_TRACE("case " + std::to_string(iter));
    const pixmap background = ref::random_pixels(rng, W, H);
    bench_target t(background);
    const blend_state st = random_blend(rng);
    t.use(st);
    const rgba8 col{uint8_t(unit(rng) * 256), uint8_t(unit(rng) * 256), uint8_t(unit(rng) * 256), 255};
    const float alpha = float(unit(rng));
    const ref::colour rc{col.r / 255.0, col.g / 255.0, col.b / 255.0, alpha};
    pixmap want = background;
    const int kind = iter % 3;
    if (kind == 0) {
      const float x1 = float(unit(rng) * 70 - 5), y1 = float(unit(rng) * 55 - 5);
      const float x2 = float(unit(rng) * 70 - 5), y2 = float(unit(rng) * 55 - 5);
      t.r.fill_rect(x1, y1, x2, y2, col, alpha);
      ref::quad_draw q;
      q.a = std::fabs(double(x2) - x1);
      q.d = std::fabs(double(y2) - y1);
      q.e = std::min(x1, x2);
      q.f = std::min(y1, y2);
      q.tint = rc;
      q.blend = st;
      ref::draw_quad(want, q);
    } else if (kind == 1) {
      const float x1 = float(unit(rng) * 70 - 5), y1 = float(unit(rng) * 55 - 5);
      const float x2 = float(unit(rng) * 70 - 5), y2 = float(unit(rng) * 55 - 5);
      const float w = float(unit(rng) * 6 + 0.3);
      t.r.draw_line(x1, y1, x2, y2, w, col, alpha);
      const double dx = double(x2) - x1, dy = double(y2) - y1, len = std::hypot(dx, dy);
      ref::quad_draw q;
      q.a = dx;
      q.b = dy;
      q.c = -dy / len * w;
      q.d = dx / len * w;
      q.e = x1 - q.c / 2;
      q.f = y1 - q.d / 2;
      q.tint = rc;
      q.blend = st;
      ref::draw_quad(want, q);
    } else {
      const float cx = float(unit(rng) * 61), cy = float(unit(rng) * 47), rad = float(unit(rng) * 25 + 0.3);
      const float width = unit(rng) < 0.5 ? rad : float(unit(rng) * rad);
      t.r.outline_circle(cx, cy, rad, width, col, alpha);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const double ddx = x + 0.5 - cx, ddy = y + 0.5 - cy, d2 = ddx * ddx + ddy * ddy;
          const double ri = double(rad) - width;
          if (d2 < double(rad) * rad && (ri <= 0 || d2 >= ri * ri)) ref::blend(st, rc, want.row(y) + x * 4);
        }
    }
    const ref::diff_stats d = ref::compare(t.pixels(), want, TOL);
    ASSERT_EQ(d.over, 0) << ref::describe(t.pixels(), want, d) << " kind " << kind;
  }
}

TEST(fast_paths, bilinear_filtering_never_bleeds_transparent_colour_into_edges) {
  // Opaque red inside a border of fully transparent green: magnified over white, every edge pixel must be a
  // mix of red and white only (green == blue), never tinted green.
  renderer r;
  pixmap img(6, 6, {0, 255, 0, 0});
  for (int y = 1; y < 5; ++y)
    for (int x = 1; x < 5; ++x) img.set(x, y, {255, 0, 0, 255});
  const int id = r.image_create_from_pixels(6, 6, img.px.data());
  const int t = r.target_create(60, 60);
  r.push_target(t);
  r.clear(WHITE, 1);
  draw_params p;
  p.xscale = p.yscale = 9.5f;
  p.angle = 10;
  r.draw_image(tex_ref::of_image(id), 2.3f, 1.7f, p);
  int mixed = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      const rgba8 c = r.target_get_pixel(t, x, y);
      ASSERT_LE(std::abs(int(c.g) - int(c.b)), 1) << x << "," << y;
      if (c.g > 10 && c.g < 245) ++mixed;
    }
  EXPECT_GT(mixed, 20);  // there are filtered edge pixels at all
}


// A target that already holds noise (drawn with blending off, then blending back on), and the same noise as
// the reference's starting picture: draws on it are checked against the reference drawing over the noise.
struct noisy_target {
  renderer r;
  int target;
  pixmap background;
  noisy_target(std::mt19937& rng, int w, int h)
      : target(r.target_create(w, h)), background(ref::random_pixels(rng, w, h)) {
    r.push_target(target);
    const int bg = r.image_create_from_pixels(w, h, background.px.data());
    r.set_blend_enabled(false);
    r.draw_image(tex_ref::of_image(bg), 0, 0);
    r.set_blend_enabled(true);
  }
  void expect_reference(const ref::quad_draw& q) const {
    pixmap want = background;
    ref::draw_quad(want, q);
    const pixmap& got = *r.target_pixels(target);
    const ref::diff_stats d = ref::compare(got, want, TOL);
    ASSERT_EQ(d.over, 0) << ref::describe(got, want, d);
  }
};

// A disc on a transparent margin, so each row's visible texels start and end at a different column (rows get
// trimmed to them); transparent texels carry loud colours that must never show.
pixmap disc_sprite(std::mt19937& rng, int w, int h) {
  pixmap p(w, h);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
      const double r = std::sqrt(dx * dx + dy * dy) * 2;
      const int a = r < 0.5 ? 255 : r >= 0.9 ? 0 : 1 + int(254 * (0.9 - r) / 0.4);
      p.set(x, y, {uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(a)});
    }
  return p;
}

// Axis-aligned draws take the row sampler: magnified rows (source rows filtered across once, blended per row),
// unmagnified ones (columns filtered down, then across), both drawing only the trimmed part of a run whose
// column table is shared by every row. Runs of every length around the eight-pixel steps, flips, tints, opacity
// and sub-pixel positions, on a target wide enough for long runs.
TEST(fast_paths, axis_aligned_scaled_sprites_with_transparent_margins_match_the_reference) {
  constexpr int TW = 157, TH = 83;
  struct scale_case {
    double xs, ys;
  };
  const scale_case cases[] = {{1, 1},       {2, 2},        {1.875, 1.878}, {3.3, 2.7}, {0.6, 0.55},
                              {1.25, 0.8},  {0.8, 1.6},    {-2, 2},        {2, -1.5},  {-1, -1},
                              {7.5, 7.5},   {1.02, 1.02}};
  std::mt19937 rng(seed(4242));
  std::uniform_real_distribution<double> unit(0, 1);
  int iter = 0;
  for (const scale_case& sc : cases)
    for (int k = 0; k < 6; ++k, ++iter) {
      SCOPED_TRACE("scale " + std::to_string(sc.xs) + " x " + std::to_string(sc.ys) + ", case " + std::to_string(k));
      noisy_target n(rng, TW, TH);
      renderer& r = n.r;
      const int tw = 9 + int(unit(rng) * 60), th = 5 + int(unit(rng) * 40);
      const pixmap tex = disc_sprite(rng, tw, th);
      const int img = r.image_create_from_pixels(tw, th, tex.px.data(), tw / 2.0f, th / 2.0f);
      draw_params p;
      p.xscale = float(sc.xs);
      p.yscale = float(sc.ys);
      // Half the cases land on whole pixels (texel-aligned at scale 1), half anywhere.
      const float x = k % 2 ? float(20 + unit(rng) * 110) : float(20 + int(unit(rng) * 110));
      const float y = k % 2 ? float(10 + unit(rng) * 60) : float(10 + int(unit(rng) * 60));
      if (k >= 4) {
        p.tint = {uint8_t(60 + k * 30), 200, uint8_t(255 - k * 20), 255};
        p.alpha = float(0.3 + unit(rng) * 0.6);
      }
      r.draw_image(tex_ref::of_image(img), x, y, p);
      ref::quad_draw q;
      q.tex = &tex;
      q.u1 = tw;
      q.v1 = th;
      q.tint = {p.tint.r / 255.0, p.tint.g / 255.0, p.tint.b / 255.0, p.alpha};
      ref::place(q, x, y, float(tw / 2.0f), float(th / 2.0f), p.xscale, p.yscale, 0);
      n.expect_reference(q);
      if (HasFatalFailure()) return;
    }
}

// Sprites whose visible texels are few and far from the rows' ends: one texel near a corner, a thin diagonal.
pixmap sparse_sprite(std::mt19937& rng, int w, int h, bool diagonal) {
  pixmap p(w, h);
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& v : p.px) v = uint8_t(byte(rng));
  for (size_t k = 3; k < p.px.size(); k += 4) p.px[k] = 0;
  if (diagonal) {
    for (int i = 0; i < std::min(w, h); ++i) p.set(i * (w - 1) / std::max(1, std::min(w, h) - 1), i, {250, 40, 90, 255});
  } else {
    p.set(w - 1 - w / 7, h / 7, {30, 220, 60, 255});
  }
  return p;
}

// Rotated and sheared draws take the eight-pixel bilinear loop and, under the normal blend, rows trimmed to what
// visible texels can reach: angles, scales from tiny to huge, flips, quads partly off the target, 1 × 1 textures,
// runs of every length around the eight-pixel step, and sprites whose only visible texels sit where a careless
// trim would cut them. The target is wide enough for long runs.
TEST(fast_paths, angled_sprites_with_transparent_margins_match_the_reference) {
  constexpr int TW = 157, TH = 83;
  enum kind { disc, dot, diagonal, opaque_copy };
  struct angled_case {
    double deg, xs, ys;
    int tw, th;
    double x, y;  // origin (the texture's centre) on the target
    kind k;
  };
  const angled_case cases[] = {
      {30, 1.25, 1.25, 160, 160, 78, 41, disc},    // a rig part, larger than the target
      {-37, 1.7, 1.7, 40, 30, 70, 40, disc},        {12, 0.8, 0.8, 61, 45, 80, 40, disc},
      {90, 1, 1, 33, 17, 75, 40, disc},             {181, 2.2, 0.6, 25, 31, 60, 45, disc},
      {45, -1.5, 1.5, 30, 30, 80, 42, disc},        {-63, 1.1, -0.9, 52, 19, 90, 30, disc},
      {17, 0.15, 0.2, 40, 40, 50, 50, disc},        // a few pixels in all
      {33, 40, 40, 1, 1, 70, 40, disc},             // a 1 × 1 texture blown up over the target
      {71, 55, 48, 5, 4, 10, 70, disc},             // huge, mostly off the target
      {25, 3, 3, 40, 40, -20, 10, disc},            // partly off the left and top
      {-40, 2, 2, 40, 40, 150, 80, disc},           // partly off the right and bottom
      {30, 1.25, 1.25, 50, 50, 78, 41, dot},        {-71, 3.1, 2.2, 23, 19, 78, 41, dot},
      {5, 0.7, 0.7, 90, 70, 78, 41, dot},           {45, 1.3, 1.3, 40, 40, 78, 41, diagonal},
      {-30, 2.5, 0.9, 61, 30, 78, 41, diagonal},    {140, 1.9, 1.9, 40, 40, 78, 41, opaque_copy},
      {-8, 0.6, 0.6, 120, 90, 78, 41, opaque_copy},
  };
  std::mt19937 rng(seed(777));
  std::uniform_real_distribution<double> unit(0, 1);
  for (const angled_case& c : cases)
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE("angle " + std::to_string(c.deg) + " scale " + std::to_string(c.xs) + " x " + std::to_string(c.ys) +
                   " texture " + std::to_string(c.tw) + " x " + std::to_string(c.th) + ", case " + std::to_string(k));
      noisy_target n(rng, TW, TH);
      renderer& r = n.r;
      pixmap tex = c.k == dot || c.k == diagonal ? sparse_sprite(rng, c.tw, c.th, c.k == diagonal)
                                                 : disc_sprite(rng, c.tw, c.th);
      if (c.k == opaque_copy)
        for (size_t a = 3; a < tex.px.size(); a += 4) tex.px[a] = 255;
      const float ox = c.tw / 2.0f, oy = c.th / 2.0f;
      const int img = r.image_create_from_pixels(c.tw, c.th, tex.px.data(), ox, oy);
      draw_params p;
      p.xscale = float(c.xs);
      p.yscale = float(c.ys);
      p.angle = float(c.deg + (k > 0 ? unit(rng) * 2 - 1 : 0));
      const float x = float(c.x + (k > 0 ? unit(rng) : 0)), y = float(c.y + (k > 0 ? unit(rng) : 0));
      if (k == 3 && c.k != opaque_copy) {
        p.tint = {200, 90, 255, 255};
        p.alpha = 0.6f;
      }
      blend_state st;
      st.enabled = c.k != opaque_copy;
      r.set_blend_enabled(st.enabled);
      r.draw_image(tex_ref::of_image(img), x, y, p);
      ref::quad_draw q;
      q.tex = &tex;
      q.u1 = c.tw;
      q.v1 = c.th;
      q.tint = {p.tint.r / 255.0, p.tint.g / 255.0, p.tint.b / 255.0, p.alpha};
      q.blend = st;
      ref::place(q, x, y, ox, oy, p.xscale, p.yscale, p.angle);
      n.expect_reference(q);
      if (HasFatalFailure()) return;
    }
}

// A whole target of megabytes copied with blending off takes its own copy loop (prefetching, 128 bytes a step):
// every byte arrives, transparent colours included, and sizes that are no multiple of the step keep their tail.
TEST(fast_paths, whole_target_copies_of_megabytes_keep_every_byte) {
  std::mt19937 rng(seed(2024));
  const int sizes[][2] = {{1001, 300}, {1024, 512}, {513, 1023}};
  for (const auto& sz : sizes) {
    SCOPED_TRACE(std::to_string(sz[0]) + " x " + std::to_string(sz[1]));
    renderer r;
    const pixmap src = ref::random_pixels(rng, sz[0], sz[1]);
    const int img = r.image_create_from_pixels(sz[0], sz[1], src.px.data());
    const int a = r.target_create(sz[0], sz[1]), b = r.target_create(sz[0], sz[1]);
    r.set_blend_enabled(false);
    r.push_target(a);
    r.draw_image(tex_ref::of_image(img), 0, 0);
    r.pop_target();
    r.push_target(b);
    r.draw_image(tex_ref::of_target(a), 0, 0);
    r.pop_target();
    EXPECT_TRUE(r.target_pixels(a)->px == src.px);
    EXPECT_TRUE(r.target_pixels(b)->px == src.px);
  }
}

// The library-free floor behind every row's set-up agrees with std::floor everywhere, the awkward values included.
TEST(fast_paths, the_row_set_up_floor_agrees_with_the_library_one) {
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 2.999999, -2.000001, 1e-300, -1e-300,
                           4503599627370495.5, -4503599627370495.5, 4503599627370496.0, 9.3e18, -9.3e18, 1e300,
                           -1e300, inf, -inf};
  for (double v : values) EXPECT_EQ(floor_fast(v), std::floor(v)) << v;
  EXPECT_TRUE(std::isnan(floor_fast(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace

// Images drawn texel for texel (whole-pixel position, scale 1, no tint) in any blend mode: the way layers of paint
// are composed. These skip the sampler and go straight through the integer blend, so they must agree with the
// reference exactly, for every factor pair and colour mask.
TEST(fast_paths, texel_aligned_untinted_draws_in_every_blend_mode_match_the_reference_exactly) {
  std::mt19937 rng(seed(4242));
  std::uniform_int_distribution<int> pick(0, 10), pct(0, 99), coord(-8, 40), side(1, 30);
  for (blend_factor fs : ALL_FACTORS)
    for (blend_factor fd : ALL_FACTORS) {
      blend_state st;
      st.mode = {fs, fd, ALL_FACTORS[pick(rng)], ALL_FACTORS[pick(rng)]};
      if (pct(rng) < 25) st.mask = {pct(rng) < 50, pct(rng) < 50, pct(rng) < 50, pct(rng) < 50};
      if (pct(rng) < 10) st.enabled = false;
      const pixmap background = ref::random_pixels(rng, W, H);
      bench_target t(background);
      const int tw = side(rng), th = side(rng);
      const pixmap tex = ref::random_sprite(rng, tw, th);
      const int img = t.r.image_create_from_pixels(tw, th, tex.px.data(), 0, 0);
      const float x = float(coord(rng)), y = float(coord(rng));
      t.use(st);
      t.r.draw_image(tex_ref::of_image(img), x, y);

      pixmap want = background;
      ref::quad_draw q;
      q.tex = &tex;
      q.u1 = tw;
      q.v1 = th;
      ref::place(q, x, y, 0, 0, 1, 1, 0);
      q.blend = st;
      ref::draw_quad(want, q);
      const ref::diff_stats d = ref::compare(t.pixels(), want, 0);
      ASSERT_EQ(d.over, 0) << ref::describe(t.pixels(), want, d) << " factors " << int(fs) << "/" << int(fd)
                           << " alpha " << int(st.mode.src_alpha) << "/" << int(st.mode.dst_alpha);
    }
}

// blend_span must give what the per-pixel equation gives, on spans of every length: the clipping blend (colour
// over, alpha kept), which has a loop of its own, and blends that keep the colour and blend only the alpha (a
// part's silhouette: alpha times itself), which take the generic one.
TEST(fast_paths, blends_with_loops_of_their_own_match_the_per_pixel_equation) {
  const blend_mode modes[] = {
      {blend_factor::src_alpha, blend_factor::inv_src_alpha, blend_factor::zero, blend_factor::one},
      {blend_factor::zero, blend_factor::one, blend_factor::src_alpha, blend_factor::src_alpha},
      {blend_factor::zero, blend_factor::one, blend_factor::one, blend_factor::inv_src_alpha},
      {blend_factor::zero, blend_factor::one, blend_factor::dest_alpha, blend_factor::zero},
  };
  std::mt19937 rng(seed(77));
  std::uniform_int_distribution<int> byte(0, 255), len(1, 70);
  for (const blend_mode& mode : modes) {
    blend_state st;
    st.mode = mode;
    for (int k = 0; k < 200; ++k) {
      const int n = len(rng);
      std::vector<uint8_t> src(size_t(n) * 4), dst(size_t(n) * 4);
      for (auto& b : src) b = uint8_t(byte(rng));
      for (auto& b : dst) b = uint8_t(byte(rng));
      // Some fully clear and fully opaque texels, as painted layers have.
      for (int i = 0; i < n; i += 3) src[size_t(i) * 4 + 3] = (i % 2) ? 0 : 255;
      std::vector<uint8_t> want = dst;
      for (int i = 0; i < n; ++i) {
        const uint8_t* s = &src[size_t(i) * 4];
        uint8_t* d = &want[size_t(i) * 4];
        const rgba8 r = blend_pixel(st, {s[0], s[1], s[2], s[3]}, {d[0], d[1], d[2], d[3]});
        d[0] = r.r, d[1] = r.g, d[2] = r.b, d[3] = r.a;
      }
      blend_span(st, src.data(), dst.data(), n);
      ASSERT_EQ(dst, want) << "span of " << n << ", factors " << int(mode.src_colour) << "/" << int(mode.dst_colour)
                           << " alpha " << int(mode.src_alpha) << "/" << int(mode.dst_alpha);
    }
  }
}

// The sampler of one image taken at many points gives sample_exact's samples bit for bit: noise with clear and
// half-clear texels, points on texel centres, between them, on the edges and beyond them.
TEST(fast_paths, the_many_point_exact_sampler_agrees_with_sample_exact_bit_for_bit) {
  std::mt19937 rng(seed(4099));
  pixmap t(13, 7);
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x) {
      const uint8_t a = (x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? uint8_t(128) : uint8_t(rng() & 255);
      t.set(x, y, {uint8_t(rng() & 255), uint8_t(rng() & 255), uint8_t(rng() & 255), a});
    }
  const exact_sampler many(t);
  std::uniform_real_distribution<double> along(-3.0, 16.0);
  auto same = [](float4 a, float4 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  for (int i = 0; i < 4000; ++i) {
    // A quarter on texel centres, the rest anywhere.
    const double u = i % 4 == 0 ? (rng() % 15) - 0.5 : along(rng), v = i % 4 == 0 ? (rng() % 9) - 0.5 : along(rng);
    ASSERT_TRUE(same(many.bilinear(u, v), sample_exact(t, u, v, true))) << u << ", " << v;
  }
  EXPECT_TRUE(same(many.bilinear(std::numeric_limits<double>::quiet_NaN(), 1), float4{}));
  const pixmap none;
  EXPECT_TRUE(same(exact_sampler(none).bilinear(1, 1), float4{}));
}

// A flat colour under a blend whose factors read only the source (the eraser's) has the source's part worked out
// once: the same bytes as the per-pixel float blend, masks and out-of-range colours included; a blend that reads
// the target is left to the per-pixel path.
TEST(fast_paths, flat_colour_spans_under_any_blend_match_the_float_blend) {
  struct flat_case {
    blend_mode mode;
    colour_mask mask;
    bool handled;
  };
  const colour_mask all{}, no_alpha{true, true, true, false};
  const flat_case cases[] = {
      {{blend_factor::one, blend_factor::one, blend_factor::zero, blend_factor::inv_src_alpha}, all, true},
      {blend_mode::additive(), all, true},
      {blend_mode::screen(), no_alpha, true},
      {{blend_factor::src_colour, blend_factor::inv_src_colour, blend_factor::one, blend_factor::zero}, all, true},
      {blend_mode::multiply(), all, false},
      {{blend_factor::src_alpha_saturate, blend_factor::one, blend_factor::one, blend_factor::one}, all, false},
  };
  const float4 colours[] = {{1, 1, 1, 1}, {0.2f, 0.7f, 0.4f, 0.35f}, {1.5f, -0.25f, 0.5f, 2}, {0, 0, 0, 0}};
  std::mt19937 rng(seed(78));
  std::uniform_int_distribution<int> byte(0, 255);
  for (const flat_case& c : cases)
    for (const float4& colour : colours) {
      blend_state st;
      st.mode = c.mode;
      st.mask = c.mask;
      const int n = 37;
      std::vector<uint8_t> dst(size_t(n) * 4);
      for (auto& b : dst) b = uint8_t(byte(rng));
      std::vector<uint8_t> want = dst;
      const std::vector<float4> same(size_t(n), colour);
      blend_span_float(st, same.data(), want.data(), n);
      const std::vector<uint8_t> before = dst;
      ASSERT_EQ(blend_flat_span_float(st, colour, dst.data(), n), c.handled)
          << "factors " << int(c.mode.src_colour) << "/" << int(c.mode.dst_colour);
      EXPECT_EQ(dst, c.handled ? want : before) << "factors " << int(c.mode.src_colour) << "/"
                                                << int(c.mode.dst_colour) << " colour " << colour.r << ","
                                                << colour.g << "," << colour.b << "," << colour.a;
    }
}

namespace {

// A blended bilinear span over a texture with holes and flat colour leaves out its groups of samples that can only
// read clear texels, and takes the colour for those that can only read one colour: the target comes out byte for
// byte as when every group is worked out, for spans that start in a hole or a flat patch, cross their edges, run
// along them, magnified and minified, rotated, tinted, with every tail length.
TEST(fast_paths, blended_spans_take_the_clear_and_flat_blocks_of_a_texture_exactly) {
  std::mt19937 rng(seed(5150));
  pixmap tex(128, 96);
  for (int y = 0; y < tex.h; ++y)
    for (int x = 0; x < tex.w; ++x) {
      // Edges on block boundaries, where a sample just inside a clear block reads the next block's texels.
      const bool hole = (x >= 16 && x < 96 && y >= 16 && y < 64) || x < 8 || y >= 88;
      const uint8_t a = hole ? 0 : (x + y) % 5 == 0 ? uint8_t(rng() & 255) : 255;
      tex.set(x, y, {uint8_t(rng() & 255), uint8_t(rng() & 255), uint8_t(rng() & 255), a});
    }
  // Flat patches, opaque and see-through, their edges on block boundaries; one colour in two places.
  const rgba8 green{10, 200, 30, 255}, blue{40, 90, 200, 128};
  for (int y = 0; y < 80; ++y)
    for (int x = 96; x < 128; ++x) tex.set(x, y, y < 40 ? green : blue);
  for (int y = 64; y < 88; ++y)
    for (int x = 24; x < 40; ++x) tex.set(x, y, green);
  // A lone texel in the middle of the hole, and one in a flat patch, keep the blocks around them drawn.
  tex.set(70, 30, {200, 10, 10, 255});
  tex.set(112, 20, {200, 10, 10, 255});
  const premul_tex with = make_premul(tex);
  ASSERT_FALSE(with.skip.empty()) << "the hole has blocks to leave out";
  EXPECT_GT(*std::max_element(with.skip.begin(), with.skip.end()), 1) << "the flat patches have blocks of a colour";
  premul_tex without = with;
  without.skip.clear();
  struct span_case {
    double u0, v0, du, dv;
    int n;
  };
  const span_case spans[] = {
      {21.3, 20.7, 0.37, 0.0, 231},  {0.5, 30.2, 0.5, 0.01, 250},  {127.4, 2.2, -0.61, 0.29, 207},
      {30.1, 12.5, 0.05, 0.22, 250}, {2.0, 94.9, 1.7, -0.44, 73},   {99.5, 69.5, -0.23, -0.17, 300},
      {10.0, 40.0, 3.1, 0.2, 37},    {70.2, 11.1, 0.0, 0.11, 501},  {-0.4, 82.6, 0.7, 0.003, 181},
      {16.0, 64.0, 0.25, -0.25, 200}, {8.3, 95.9, 0.31, -0.004, 260}, {95.8, 20.5, -0.02, 0.19, 250},
      {20.5, 63.9, 0.29, 0.0, 280},  {100.2, 5.5, 0.03, 0.21, 250}, {90.0, 38.0, 0.13, 0.01, 300},
      {20.3, 62.1, 0.07, 0.06, 280},  {127.9, 60.2, -0.04, 0.002, 230}, {96.0, 40.0, 0.125, 0.0, 256},
      {111.5, 19.5, 0.02, 0.004, 90}, {60.0, 75.5, -0.11, -0.01, 310},
  };
  span_tint tints[2];
  tints[1] = make_tint(0.8f, 0.5f, 1.0f, 0.6f);
  for (const span_case& c : spans)
    for (const span_tint& tint : tints)
      for (int tail = 0; tail < 8; ++tail) {
        const int n = c.n - tail;
        std::vector<uint8_t> a(size_t(n) * 4), b;
        for (auto& v : a) v = uint8_t(rng());
        b = a;
        sample_bilinear(with, c.u0, c.v0, c.du, c.dv, n, tint, nullptr, a.data());
        sample_bilinear(without, c.u0, c.v0, c.du, c.dv, n, tint, nullptr, b.data());
        ASSERT_EQ(a, b) << "span from " << c.u0 << ", " << c.v0 << " step " << c.du << ", " << c.dv << " over " << n;
      }
}

}  // namespace
