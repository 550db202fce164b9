// Shape vocabulary of the animals. Every shape is drawn about (0, 0) within w x h before its tilt; the outline
// is stroked first at twice its width and the fill laid over it, so overlapping sub-paths show one outer edge.
#include "animals/shapes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace assetgen::animals {
namespace {

using common::rgba;
// Turns a piece specification into an upright image and can then extract that image's dark lines.
// draw_piece runs shape_path twice on the same specification: once to leave an outer path whose
// stroked extents fix the image size, once to paint into an image of that size. The two runs must
// agree, because paint beyond the measured extents falls off the image. The small helpers append
// to or consume the Cairo context's current path, which is the state they share, so their order
// matters. line_art works afterwards on finished pixels and relies on the same outline colour rule
// as the painting.
constexpr double PI = 3.14159265358979323846;
constexpr double OUTLINE = 4.0;  // visible outline width, pixels
// Added on both sides of the measured extent, so an image is 6 pixels wider and higher than the
// rounded-up shape.
constexpr int MARGIN = 3;

// The -0.6 is tied to line_art, which divides by 0.6 to measure how far a pixel has gone from fill
// to outline. Change both together.
rgba outline_of(rgba c) {
  rgba o = common::shade(c, -0.6);
  return o;
}

// Appends a w x h ellipse as its own sub-path and paints nothing. The scale is undone before the
// caller strokes, so the pen keeps an even width instead of being squashed with the circle.
// Neither w nor h may be zero, since Cairo rejects a scale that cannot be inverted.
void ellipse(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, w / 2, h / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
  cairo_restore(cr);
}

void rrect(cairo_t* cr, double w, double h, double r) {
  // Limits the radius to half the shorter side so that opposite corner arcs cannot cross: w 40, h
  // 20 and r 18 give r 10, a bar with fully round ends.
  r = std::min({r, w / 2, h / 2});
  const double x = -w / 2, y = -h / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
  cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
  cairo_close_path(cr);
}

// Hull of a small circle at the top and a large one at the bottom: tails, wings, flippers.
void teardrop(cairo_t* cr, double w, double h, double tip) {
  // R is the radius of the large bottom circle and rt that of the tip, given as a fraction of the
  // width and kept at 1 pixel or more.
  const double R = w / 2, rt = std::max(1.0, tip * w);
  const double yt = -h / 2 + rt, yb = h / 2 - R;
  const double d = std::max(1.0, yb - yt);
  // Angle at which a straight side touches both circles. For w 40, h 100 and tip 0.15, R is 20, rt
  // 6 and the centres are 74 apart, so th is asin(14 / 74), about 11 degrees. The clamp keeps asin
  // defined for squat shapes whose circles nearly coincide.
  const double th = std::asin(std::clamp((R - rt) / d, -1.0, 1.0));
  cairo_new_sub_path(cr);
  // Runs through the bottom, because angles grow clockwise with y down. Cairo joins the end of
  // this arc to the start of the next with a line, which forms one side; closing the path forms
  // the other.
  cairo_arc(cr, 0, yb, R, -th, PI + th);
  cairo_arc(cr, 0, yt, rt, PI + th, 2 * PI - th);
  cairo_close_path(cr);
}

// Scalloped or pointed rim around an ellipse: manes, wool, quills.
void rim(cairo_t* cr, double w, double h, int n, double inner, bool pointed, double start = -PI / 2) {
  const double ax = w / 2, ay = h / 2;
  // Takes an angle and a fraction of the ellipse's half axes: 1.0 lies on the w x h ellipse, and
  // inner sets the depth of the valleys.
  auto pt = [&](double a, double r) { return std::pair{std::cos(a) * r * ax, std::sin(a) * r * ay}; };
  const double step = 2 * PI / n;
  // The walk starts in a valley, with the first tip half a step later. With n = 5 and the default
  // start, the valley is at the top and the tips lie at -54, 18, 90, 162 and 234 degrees, so one
  // points straight down.
  auto [x0, y0] = pt(start, inner);
  cairo_move_to(cr, x0, y0);
  for (int i = 0; i < n; ++i) {
    const double a0 = start + i * step, a1 = a0 + step;
    if (pointed) {
      auto [tx, ty] = pt(a0 + step / 2, 1.0);
      auto [ex, ey] = pt(a1, inner);
      cairo_line_to(cr, tx, ty);
      cairo_line_to(cr, ex, ey);
    } else {
      // The control points lie outside the ellipse because a curve stays short of its controls.
      // With n = 8 and inner 0.86, the middle of a scallop comes out at about 1.00 of the half
      // axis.
      auto [c1x, c1y] = pt(a0 + step * 0.1, 1.12);
      auto [c2x, c2y] = pt(a1 - step * 0.1, 1.12);
      auto [ex, ey] = pt(a1, inner);
      cairo_curve_to(cr, c1x, c1y, c2x, c2y, ex, ey);
    }
  }
  cairo_close_path(cr);
}

void ear_point(cairo_t* cr, double w, double h) {
  cairo_move_to(cr, -w / 2, h / 2);
  cairo_curve_to(cr, -w / 2, 0, -w * 0.15, -h / 2, 0, -h / 2);
  cairo_curve_to(cr, w * 0.15, -h / 2, w / 2, 0, w / 2, h / 2);
  // The base bows upwards, to 0.44 h in the middle against h / 2 at the corners.
  cairo_curve_to(cr, w * 0.2, h * 0.42, -w * 0.2, h * 0.42, -w / 2, h / 2);
  cairo_close_path(cr);
}

// Consumes the current path. The stroke is centred on the path, so of its 8 pixels the inner 4 are
// covered by the fill and the outer 4 remain visible. Stroking must come first and must preserve
// the path for the fill.
void fill_outlined(cairo_t* cr, rgba fill, bool outline = true) {
  if (outline) {
    common::set_source(cr, outline_of(fill));
    cairo_set_line_width(cr, OUTLINE * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  common::set_source(cr, fill);
  cairo_fill(cr);
}

// Consumes the path and leaves its cap, join, width and colour set on the context, so later
// strokes must set their own.
void stroke_line(cairo_t* cr, rgba c, double width) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, width);
  common::set_source(cr, c);
  cairo_stroke(cr);
}

// A tube along a path: dark edge, then the colour.
void stroke_tube(cairo_t* cr, rgba c, double width) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Widened by one outline on either side. The path has to survive this stroke, because the
  // narrower coloured stroke follows the same line and leaves the dark edge showing.
  cairo_set_line_width(cr, width + OUTLINE * 2);
  common::set_source(cr, outline_of(c));
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, width);
  common::set_source(cr, c);
  cairo_stroke(cr);
}

// Paints from the back forwards: white with outline, iris, pupil, highlight. The inner ellipses
// are shifted left, so the eye looks left. The context must hold no path on entry, or the first
// fill would paint that too.
void draw_eye(cairo_t* cr, double x, double y, double w, double h, rgba iris) {
  ellipse(cr, x, y, w, h);
  fill_outlined(cr, common::hex(0xFFFFFF));
  ellipse(cr, x - w * 0.08, y + h * 0.05, w * 0.62, h * 0.62);
  common::set_source(cr, iris);
  cairo_fill(cr);
  ellipse(cr, x - w * 0.1, y + h * 0.06, w * 0.36, h * 0.36);
  common::set_source(cr, common::hex(0x231A22));
  cairo_fill(cr);
  ellipse(cr, x - w * 0.2, y - h * 0.08, w * 0.18, h * 0.18);
  common::set_source(cr, common::hex(0xFFFFFF));
  cairo_fill(cr);
}

// Builds (and, when draw is true, paints) the shape. With draw false only the outer path is left on the context,
// for measuring.
void shape_path(cairo_t* cr, const piece_spec& p, bool draw) {
  const double w = p.w, h = p.h;
  const rgba fill = common::hex(p.fill);
  const rgba ink = common::hex(0x3A2E39);
  // Shared ending for closed shapes: it paints when drawing and otherwise leaves the path
  // untouched for measuring. Details painted after it need their own check of draw.
  auto finish = [&](bool outline = true) {
    if (draw) fill_outlined(cr, fill, outline);
  };
  switch (p.kind) {
    case shape::ellipse:
      ellipse(cr, 0, 0, w, h);
      finish();
      break;
    case shape::rrect:
      rrect(cr, w, h, std::min(w, h) * 0.3);
      finish();
      break;
    case shape::leg:
      rrect(cr, w, h, w * 0.45);
      finish();
      if (draw) {  // toes
        // Steps from -1 to 1 by 2, giving two toe lines that stop 2 pixels above the bottom edge.
        for (int i = -1; i <= 1; i += 2) {
          cairo_move_to(cr, i * w * 0.15, h / 2 - h * 0.12);
          cairo_line_to(cr, i * w * 0.15, h / 2 - 2);
          stroke_line(cr, outline_of(fill), 3);
        }
      }
      break;
    case shape::hoof:
      rrect(cr, w, h, h * 0.45);
      finish();
      break;
    case shape::ear_point:
      ear_point(cr, w, h);
      finish();
      if (draw) {
        cairo_save(cr);
        // The pink inner ear is a smaller copy moved down. Its base corners land at 0.12 h + 0.6 *
        // h / 2 = 0.42 h, just above the outer base's highest point at 0.44 h, so the pink stays
        // inside.
        cairo_translate(cr, 0, h * 0.12);
        cairo_scale(cr, 0.55, 0.6);
        ear_point(cr, w, h);
        cairo_restore(cr);
        common::set_source(cr, common::shade(common::hex(0xF4A6B8), 0.1));
        cairo_fill(cr);
      }
      break;
    case shape::teardrop:
      teardrop(cr, w, h, p.p);
      finish();
      break;
    case shape::spiky:
      rim(cr, w, h, static_cast<int>(p.p), 0.82, true);
      finish();
      break;
    case shape::star:
      rim(cr, w, h, static_cast<int>(p.p), 0.48, true);
      finish();
      break;
    case shape::cloud:
      // A count of 0 means the default of 8 scallops, and smaller counts are raised to 5.
      rim(cr, w, h, std::max(5, static_cast<int>(p.p ? p.p : 8)), 0.86, false);
      finish();
      break;
    case shape::quills: {
      // Spikes over the back, a smooth belly line below.
      const int n = static_cast<int>(p.p);
      cairo_move_to(cr, -w / 2, h * 0.2);
      for (int i = 0; i < n; ++i) {
        // Angles from PI to 2 PI pass over the top from left to right. Tips sit at the middle of a
        // step on the full ellipse, valleys at its end on a smaller, slightly lowered one. With n
        // = 6 the first tip is at 195 degrees.
        const double a0 = PI + PI * i / n, a1 = PI + PI * (i + 1) / n, am = (a0 + a1) / 2;
        cairo_line_to(cr, std::cos(am) * w / 2, std::sin(am) * h / 2);
        cairo_line_to(cr, std::cos(a1) * w * 0.42, std::sin(a1) * h * 0.4 + h * 0.05);
      }
      cairo_curve_to(cr, w * 0.45, h * 0.45, -w * 0.45, h * 0.45, -w / 2, h * 0.2);
      cairo_close_path(cr);
      finish();
      break;
    }
    case shape::trunk: {
      // Hangs from the top, curls forward (to the left) at the tip.
      cairo_move_to(cr, w * 0.1, -h / 2);
      cairo_curve_to(cr, w * 0.2, -h * 0.1, w * 0.1, h * 0.3, -w * 0.3, h * 0.38);
      cairo_curve_to(cr, -w * 0.45, h * 0.4, -w * 0.48, h * 0.2, -w * 0.36, h * 0.16);
      // The path is an open centre line, so the tube's width gives it its body. draw_piece repeats
      // the factor 0.42 when measuring; keep the two equal.
      if (draw) stroke_tube(cr, fill, w * 0.42);
      break;
    }
    case shape::shell: {
      cairo_move_to(cr, -w / 2, h * 0.3);
      // Controls at -0.7 h lift the dome only to -0.45 h.
      cairo_curve_to(cr, -w / 2, -h * 0.7, w / 2, -h * 0.7, w / 2, h * 0.3);
      cairo_curve_to(cr, w * 0.3, h / 2, -w * 0.3, h / 2, -w / 2, h * 0.3);
      cairo_close_path(cr);
      if (!draw) break;
      cairo_save(cr);
      // Painting consumes the path, so a copy is kept to serve as the clip. The clip must come
      // after the outline is painted, or the outline's outer half would be cut away.
      cairo_path_t* outer = cairo_copy_path(cr);
      fill_outlined(cr, fill);
      cairo_append_path(cr, outer);
      cairo_clip(cr);
      const rgba line = common::shade(fill, -0.35);
      const rgba tile = common::shade(fill, 0.25);
      for (int i = -1; i <= 1; ++i) {
        // The two outer tiles sit 0.1 h lower than the middle one, following the dome.
        ellipse(cr, i * w * 0.28, -h * 0.05 + std::abs(i) * h * 0.1, w * 0.22, h * 0.3);
        common::set_source(cr, tile);
        cairo_fill_preserve(cr);
        common::set_source(cr, line);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
      }
      cairo_move_to(cr, -w / 2, h * 0.28);
      cairo_curve_to(cr, -w * 0.3, h * 0.42, w * 0.3, h * 0.42, w / 2, h * 0.28);
      stroke_line(cr, line, 5);
      // Lifts the clip again; the copied path is owned here and has to be freed separately.
      cairo_restore(cr);
      cairo_path_destroy(outer);
      break;
    }
    case shape::eye:
      ellipse(cr, 0, 0, w, h);
      if (draw) {
        // Drops the measuring ellipse, because draw_eye builds its own paths.
        cairo_new_path(cr);
        draw_eye(cr, 0, 0, w, h, common::hex(0x5A3D2B));
      }
      break;
    case shape::face_pair: {
      const double d = h;
      // The height sets the eye size and the width sets the spacing: w 100 and h 30 put the
      // centres at -35 and 35.
      const double x = w / 2 - d / 2;
      ellipse(cr, -x, 0, d * 0.85, d);
      ellipse(cr, x, 0, d * 0.85, d);
      if (!draw) break;
      cairo_new_path(cr);
      // Here the fill value also selects the style. These two exact colours give dots with a
      // highlight; other colours become the iris of full eyes.
      if (p.fill == 0x3A2E39 || p.fill == 0x6E5A8A) {  // plain dark dots: nostrils, small eyes
        ellipse(cr, -x, 0, d * 0.7, d * 0.85);
        ellipse(cr, x, 0, d * 0.7, d * 0.85);
        common::set_source(cr, fill);
        cairo_fill(cr);
        ellipse(cr, -x - d * 0.12, -d * 0.15, d * 0.22, d * 0.22);
        ellipse(cr, x - d * 0.12, -d * 0.15, d * 0.22, d * 0.22);
        common::set_source(cr, common::hex(p.fill == 0x3A2E39 ? 0xFFFFFF : 0x8E7AAA));
        cairo_fill(cr);
      } else {
        draw_eye(cr, -x, 0, d * 0.85, d, fill);
        draw_eye(cr, x, 0, d * 0.85, d, fill);
      }
      break;
    }
    case shape::nose:
      cairo_move_to(cr, -w / 2, -h / 2 + h * 0.2);
      cairo_curve_to(cr, -w / 2, -h / 2, w / 2, -h / 2, w / 2, -h / 2 + h * 0.2);
      cairo_curve_to(cr, w * 0.4, h * 0.1, w * 0.15, h / 2, 0, h / 2);
      cairo_curve_to(cr, -w * 0.15, h / 2, -w * 0.4, h * 0.1, -w / 2, -h / 2 + h * 0.2);
      cairo_close_path(cr);
      finish();
      if (draw) {
        ellipse(cr, -w * 0.18, -h * 0.15, w * 0.22, h * 0.22);
        common::set_source(cr, common::hex(0xFFFFFF));
        cairo_fill(cr);
      }
      break;
    case shape::smile:
      // The ends are inset by 4 pixels to make room for the round caps of the 7 pixel line, which
      // reach 3.5 pixels past them.
      cairo_move_to(cr, -w / 2 + 4, -h / 2 + 4);
      cairo_curve_to(cr, -w / 4, h / 2 - 2, w / 4, h / 2 - 2, w / 2 - 4, -h / 2 + 4);
      if (draw) stroke_line(cr, fill, 7);
      break;
    case shape::snout:
      ellipse(cr, 0, 0, w, h);
      finish();
      if (!draw) break;
      // p.p selects the style: 0 gives nostrils, 1 a nose 0.42 of the width, and other values a
      // nose 0.36 of the width.
      if (p.p == 0) {  // pig: two nostrils
        ellipse(cr, -w * 0.2, 0, w * 0.14, h * 0.32);
        ellipse(cr, w * 0.2, 0, w * 0.14, h * 0.32);
        common::set_source(cr, common::shade(fill, -0.45));
        cairo_fill(cr);
      } else {  // nose on top, little mouth below
        const double nw = w * (p.p == 1 ? 0.42 : 0.36), nh = h * 0.34;
        cairo_save(cr);
        cairo_translate(cr, 0, -h * 0.18);
        cairo_move_to(cr, -nw / 2, -nh / 2);
        cairo_curve_to(cr, -nw / 2, -nh * 0.8, nw / 2, -nh * 0.8, nw / 2, -nh / 2);
        cairo_curve_to(cr, nw / 2, nh * 0.1, nw * 0.1, nh / 2, 0, nh / 2);
        cairo_curve_to(cr, -nw * 0.1, nh / 2, -nw / 2, nh * 0.1, -nw / 2, -nh / 2);
        cairo_close_path(cr);
        cairo_restore(cr);
        common::set_source(cr, ink);
        cairo_fill(cr);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 0, h * 0.12);
        cairo_move_to(cr, -w * 0.22, h * 0.1);
        cairo_curve_to(cr, -w * 0.12, h * 0.25, 0, h * 0.2, 0, h * 0.12);
        cairo_curve_to(cr, 0, h * 0.2, w * 0.12, h * 0.25, w * 0.22, h * 0.1);
        stroke_line(cr, ink, 4);
      }
      break;
    case shape::blush:  // two round cheeks, w apart at their outer edges
      // Subtracting half the ellipse's width of 1.4 h puts the outer edge exactly at w / 2: for w
      // 120 and h 20 the centres are at -46 and 46, and the cheeks 28 wide.
      ellipse(cr, -(w / 2 - h * 0.7), 0, h * 1.4, h);
      ellipse(cr, w / 2 - h * 0.7, 0, h * 1.4, h);
      if (draw) {
        common::set_source(cr, fill);
        cairo_fill(cr);
      }
      break;
    case shape::cheeks:
      // The two ellipses overlap by 0.14 w in the middle. Stroking both before filling both hides
      // the outline there, so they read as one shape.
      ellipse(cr, -w * 0.22, 0, w * 0.58, h);
      ellipse(cr, w * 0.22, 0, w * 0.58, h);
      finish();
      break;
    case shape::whiskers:
      ellipse(cr, 0, -h * 0.2, w * 0.22, h * 0.4);
      if (!draw) {
        // The muzzle alone is far narrower than the whiskers, so measuring replaces it with the
        // full w x h box.
        cairo_new_path(cr);
        cairo_rectangle(cr, -w / 2, -h / 2, w, h);
        break;
      }
      fill_outlined(cr, fill);
      for (int s = -1; s <= 1; s += 2) {
        for (int i = -1; i <= 1; ++i) {
          cairo_move_to(cr, s * w * 0.16, h * 0.05 + i * h * 0.12);
          cairo_line_to(cr, s * (w / 2 - 4), h * 0.05 + i * h * 0.3);
        }
      }
      stroke_line(cr, ink, 3);
      cairo_move_to(cr, -w * 0.12, h * 0.25);
      cairo_curve_to(cr, -w * 0.06, h * 0.45, 0, h * 0.4, 0, h * 0.1);
      cairo_curve_to(cr, 0, h * 0.4, w * 0.06, h * 0.45, w * 0.12, h * 0.25);
      stroke_line(cr, ink, 3);
      break;
    case shape::stripes:
    case shape::leg_stripes: {
      // Only the stripes: the piece lies over its part, clipped to the part's own outline.
      const bool leg = p.kind == shape::leg_stripes;
      if (leg)
        rrect(cr, w - 2, h - 2, (w - 2) * 0.45);
      else
        ellipse(cr, 0, 0, w - 2, h - 2);
      if (!draw) break;
      cairo_save(cr);
      cairo_clip(cr);
      const int n = static_cast<int>(p.p);
      for (int i = 0; i < n; ++i) {
        // Centres stripes in equal shares: n = 3 gives 1/6, 1/2 and 5/6, which on a leg means
        // heights of about -0.26 h, -0.03 h and 0.20 h.
        const double t = (i + 0.5) / n;
        if (leg) {
          const double y = -h / 2 + h * 0.12 + t * h * 0.7;
          cairo_move_to(cr, -w / 2, y);
          cairo_curve_to(cr, -w / 6, y + 8, w / 6, y - 8, w / 2, y);
          stroke_line(cr, fill, h * 0.05);
        } else {
          const double x = -w / 2 + t * w;
          cairo_move_to(cr, x - w * 0.04, -h / 2);
          cairo_curve_to(cr, x + w * 0.05, -h * 0.2, x - w * 0.05, h * 0.1, x + w * 0.02, h * 0.05);
          // The width shrinks with the count, so a stripe takes about 31 % of its share whatever n
          // is.
          stroke_line(cr, fill, w / (n * 3.2));
        }
      }
      cairo_restore(cr);
      break;
    }
    case shape::zigzag: {
      const int n = std::max(2, static_cast<int>(p.p));
      cairo_move_to(cr, w * 0.2, -h / 2);
      cairo_curve_to(cr, w / 2, -h * 0.2, w / 2, h * 0.2, w * 0.2, h / 2);
      // Walks up the left side from bottom to top, one tooth per turn. With n = 4 and h = 80, the
      // first turn puts a tip at y = 30 and a valley at y = 20; the last valley ends at -h / 2,
      // where the path closes.
      for (int i = n; i > 0; --i) {
        const double y0 = -h / 2 + h * i / n, ym = y0 - h / n / 2;
        cairo_line_to(cr, -w / 2, ym);
        cairo_line_to(cr, -w * 0.05, y0 - h / n);
      }
      cairo_close_path(cr);
      finish();
      break;
    }
    case shape::beak:
      cairo_move_to(cr, -w / 2, -h / 2);
      cairo_curve_to(cr, -w / 6, -h * 0.62, w / 6, -h * 0.62, w / 2, -h / 2);
      cairo_line_to(cr, 0, h / 2);
      cairo_close_path(cr);
      finish();
      break;
    case shape::pouch_beak:
      cairo_move_to(cr, w / 2, -h * 0.4);
      cairo_curve_to(cr, w * 0.1, -h * 0.5, -w * 0.3, -h * 0.4, -w / 2, -h * 0.22);
      cairo_curve_to(cr, -w * 0.45, -h * 0.05, -w * 0.35, 0, -w * 0.2, h * 0.05);
      cairo_curve_to(cr, -w * 0.05, h / 2, w * 0.35, h / 2, w / 2, h * 0.1);
      cairo_close_path(cr);
      finish();
      break;
    case shape::tail_curl:
      cairo_move_to(cr, -w / 2 + 6, h * 0.1);
      cairo_curve_to(cr, -w * 0.2, -h * 0.4, w * 0.4, -h * 0.4, w * 0.35, h * 0.05);
      cairo_curve_to(cr, w * 0.3, h * 0.4, -w * 0.05, h * 0.35, 0, h * 0.05);
      cairo_curve_to(cr, w * 0.05, -h * 0.1, w * 0.15, -h * 0.05, w * 0.15, h * 0.02);
      // draw_piece measures this tail with the 16 pixel tube of the tufted one, which leaves room
      // for these 14 pixels.
      if (draw) stroke_tube(cr, fill, 14);
      break;
    case shape::tail_tuft:
      cairo_move_to(cr, -w / 2 + 8, h / 2 - 12);
      cairo_curve_to(cr, 0, h * 0.3, -w * 0.1, -h * 0.1, w / 2 - w * 0.28, -h / 2 + w * 0.3);
      if (!draw) {
        // The tuft joins the measured path as a separate sub-path, so the extents cover both tail
        // and tuft.
        ellipse(cr, w / 2 - w * 0.22, -h / 2 + w * 0.22, w * 0.44, w * 0.44);
        break;
      }
      stroke_tube(cr, fill, 16);
      // Painted after the tube so that it covers the tube's end.
      ellipse(cr, w / 2 - w * 0.22, -h / 2 + w * 0.22, w * 0.44, w * 0.44);
      fill_outlined(cr, common::shade(fill, -0.3));
      break;
    case shape::horn:
      cairo_move_to(cr, -w / 2, h / 2);
      cairo_curve_to(cr, -w / 2, 0, -w * 0.3, -h * 0.3, -w * 0.15, -h / 2);
      cairo_curve_to(cr, 0, -h * 0.1, w * 0.3, h * 0.2, w / 2, h / 2);
      cairo_curve_to(cr, w * 0.2, h * 0.42, -w * 0.2, h * 0.42, -w / 2, h / 2);
      cairo_close_path(cr);
      finish();
      break;
    case shape::fin:
      cairo_move_to(cr, -w / 2, -h * 0.15);
      cairo_curve_to(cr, 0, -h * 0.2, w * 0.3, -h / 2, w / 2, -h / 2);
      cairo_curve_to(cr, w * 0.3, -h * 0.1, w * 0.3, h * 0.1, w / 2, h / 2);
      cairo_curve_to(cr, w * 0.3, h / 2, 0, h * 0.2, -w / 2, h * 0.15);
      cairo_close_path(cr);
      finish();
      break;
  }
}

}  // namespace

// The size comes from the stroked path rather than from w and h, since tilt, outline and curves
// change the extent. An untilted 40 x 20 ellipse measures about 48 x 28 with its outline, giving
// an image of about 54 x 34.
piece_image draw_piece(const piece_spec& p) {
  // Measure the drawn extent (outline included) in picture orientation.
  common::surface scratch = common::make_surface(1, 1);
  cairo_t* m = cairo_create(scratch.get());
  cairo_rotate(m, p.tilt * PI / 180.0);
  shape_path(m, p, false);
  // The path already built keeps its tilt, while the extents are now reported along the picture's
  // axes instead of the tilted ones.
  cairo_identity_matrix(m);
  const bool stroked = p.kind == shape::smile || p.kind == shape::trunk || p.kind == shape::tail_curl ||
                       p.kind == shape::tail_tuft;
  // Must be at least as wide as the stroke shape_path paints for that kind. Closed shapes need 8,
  // which leaves 4 pixels outside the path.
  const double lw = p.kind == shape::smile ? 7 : p.kind == shape::trunk ? p.w * 0.42 + 2 * OUTLINE
                    : stroked ? 16 + 2 * OUTLINE : 2 * OUTLINE;
  cairo_set_line_width(m, lw);
  cairo_set_line_cap(m, CAIRO_LINE_CAP_ROUND);
  double x0, y0, x1, y1;
  cairo_stroke_extents(m, &x0, &y0, &x1, &y1);
  cairo_destroy(m);
  const int w = static_cast<int>(std::ceil(x1 - x0)) + 2 * MARGIN;
  const int h = static_cast<int>(std::ceil(y1 - y0)) + 2 * MARGIN;
  piece_image out;
  out.image = common::make_surface(w, h);
  // Shapes need not be centred on their origin. If the extents run from -30 to 10, mx is -10; the
  // drawing shifts right by 10 to fill the image, and cx moves left by 10 so the piece keeps its
  // place in the picture.
  const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  cairo_t* cr = cairo_create(out.image.get());
  cairo_translate(cr, w / 2.0 - mx, h / 2.0 - my);
  // Applied after the translation, so the shape turns about its own origin, as it did while being
  // measured.
  cairo_rotate(cr, p.tilt * PI / 180.0);
  shape_path(cr, p, true);
  cairo_destroy(cr);
  // Pixel (w/2, h/2) of the image shows the point (mx, my) of the turned shape.
  out.cx = p.cx + mx;
  out.cy = p.cy + my;
  return out;
}

// Takes a 32-bit image with premultiplied alpha and the colour the piece was filled with; a
// different fill would shift what counts as dark. Pending drawing is flushed first because the
// pixels are read directly.
common::surface line_art(cairo_surface_t* piece, std::uint32_t fill) {
  cairo_surface_flush(piece);
  const int w = cairo_image_surface_get_width(piece), h = cairo_image_surface_get_height(piece);
  common::surface out = common::make_surface(w, h);
  const rgba f = common::hex(fill), ink = outline_of(f);
  const unsigned char* src = cairo_image_surface_get_data(piece);
  unsigned char* dst = cairo_image_surface_get_data(out.get());
  // Strides are in bytes and may exceed w * 4, so rows are found by byte offset before the cast to
  // 32-bit pixels.
  const int ss = cairo_image_surface_get_stride(piece), ds = cairo_image_surface_get_stride(out.get());
  // The outline is the fill darkened to 40 %: a pixel's darkness is how far its brightest channel (against the
  // fill's) has gone that way, so lighter details (an ear's pink, a shell's tiles) stay out whatever their hue.
  const double fc[3] = {f.r, f.g, f.b};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const auto* px = reinterpret_cast<const std::uint32_t*>(src + y * ss) + x;
      const double a = ((*px >> 24) & 0xFF) / 255.0;
      if (a <= 0) continue;
      // Divides out the alpha to recover the true colour. Otherwise half-transparent edge pixels
      // would look darker than they are.
      const double c[3] = {((*px >> 16) & 0xFF) / 255.0 / a, ((*px >> 8) & 0xFF) / 255.0 / a,
                           (*px & 0xFF) / 255.0 / a};
      double most = -1;
      // Channels nearly absent from the fill are skipped, because dividing by such small values
      // would make slight differences look like large changes in brightness.
      for (int k = 0; k < 3; ++k)
        if (fc[k] >= 0.08) most = std::max(most, c[k] / fc[k]);
      if (most < 0) most = 0.4;  // a fill too dark to tell from its outline: all of it is line
      // Maps the fill itself (ratio 1) to 0 and the outline (ratio 0.4) to 1. Anything brighter
      // than the fill turns negative and is dropped below.
      const double dark = (1 - most) / 0.6;
      // A soft threshold: ratios of 0.94 and above give no line, 0.64 and below give full line,
      // with a ramp between that keeps edges smooth. A ratio of 0.65 gives dark 0.58 and a
      // coverage of 0.97.
      const double la = a * std::clamp((dark - 0.1) / 0.5, 0.0, 1.0);
      if (la <= 0) continue;
      // Colours are multiplied by the line's alpha, as the premultiplied format requires.
      auto ch = [&](double v) { return static_cast<std::uint32_t>(std::lround(v * la * 255)); };
      *(reinterpret_cast<std::uint32_t*>(dst + y * ds) + x) =
          ch(1) << 24 | ch(ink.r) << 16 | ch(ink.g) << 8 | ch(ink.b);
    }
  }
  // Tells Cairo that the pixels were changed behind its back, so later drawing uses the new
  // contents.
  cairo_surface_mark_dirty(out.get());
  return out;
}

}  // namespace assetgen::animals
