/*
 * Builds the pictograms from Cairo paths painted back to front, so later shapes hide the joints of
 * earlier ones. Sizes are mostly fractions of the box or of s, with a few fixed margins and line
 * widths. pencil and felt_tip share fill_body, which paints a clipped shape in one colour or in
 * rainbow strips taken from hue; their tinted_base and overlay layers line up only when drawn in
 * the same box. Nothing is remembered between calls, but the context's source colour and line
 * width may be left changed, so callers set their own before drawing on.
 */
#include "ui/icons.hpp"

#include <cmath>

namespace assetgen::ui {
namespace {

const rgb INK = hex(0x4a3b5c);  // soft plum outline shared by the pictograms
const rgb WOOD = hex(0xf7d39b);

// Paints equal strips from top to bottom, stepping once round the hue circle. With the 6 strips
// fill_body asks for, they come out red, yellow, green, cyan, blue and magenta.
void rainbow_fill(cairo_t* cr, double x, double y, double w, double h, int bands) {
  for (int i = 0; i < bands; ++i) {
    set(cr, hue(i / double(bands)));
    // The extra half unit overlaps the next strip so that no antialiased seam shows. The last
    // strip overshoots the box by the same amount and relies on the caller's clip to cut it.
    cairo_rectangle(cr, x, y + h * i / bands, w, h / bands + 0.5);
    cairo_fill(cr);
  }
}

// Clips to the current path and fills the clip with bands or a colour.
void fill_body(cairo_t* cr, double x, double y, double w, double h, rgb c, bool rainbow) {
  cairo_save(cr);
  // Clipping uses up the current path, and the restore below brings back the clip but not the
  // path. The caller must therefore build the shape just before the call and build it again for
  // any later use.
  cairo_clip(cr);
  if (rainbow) {
    rainbow_fill(cr, x, y, w, h, 6);
  } else {
    set(cr, c);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

}  // namespace

// Splits the circle into six linear ramps between neighbouring pure colours. For t = 0.25, h is
// 1.5, so ramp 1 with f = 0.5 gives {0.5, 1, 0}. Values outside 0..1 wrap round, so -0.25 equals
// 0.75.
rgb hue(double t) {
  t = t - std::floor(t);
  const double h = t * 6;
  // A tiny negative t can round to exactly 1 after wrapping, which makes h 6. The modulo sends
  // that back to ramp 0, red, instead of letting it fall into the default branch.
  const int i = int(h) % 6;
  const double f = h - std::floor(h);
  switch (i) {
    case 0: return {1, f, 0};
    case 1: return {1 - f, 1, 0};
    case 2: return {0, 1, f};
    case 3: return {0, 1 - f, 1};
    case 4: return {f, 0, 1};
    default: return {1, 0, 1 - f};
  }
}

// Lays the box out from left to right as lead, wood cone, body, ferrule and eraser. The base layer
// holds only the lead and the body; the wood, metal, eraser, shine and outline belong to the
// overlay, so a tint on the base can't reach them.
void pencil(cairo_t* cr, double x, double y, double w, double h, layer l, rgb body, bool rainbow) {
  const double m = 4;  // room for the outline
  const double top = y + m, bot = y + h - m, mid = y + h / 2;
  const double tip = x + m, lead_end = x + w * 0.12, cone_end = x + w * 0.30;
  const double ferrule = x + w * 0.80, end = x + w - m;
  // Half height of the cone where the lead ends, by similar triangles, so lead and wood share one
  // straight slope. With x = 0, w = 100 and h = 28, the tip is at 4, the lead ends at 12 and the
  // cone at 30, giving 10 * 8 / 26, about 3.1.
  const double lead_half = (bot - top) / 2 * (lead_end - tip) / (cone_end - tip);
  auto body_path = [&] {
    cairo_rectangle(cr, cone_end, top, ferrule - cone_end, bot - top);
  };
  auto lead_path = [&] {
    cairo_move_to(cr, tip, mid);
    cairo_line_to(cr, lead_end, mid - lead_half);
    cairo_line_to(cr, lead_end, mid + lead_half);
    cairo_close_path(cr);
  };
  if (l == layer::tinted_base || l == layer::full) {
    // The tinted base is plain white so that its colour comes from the tint alone; body and
    // rainbow matter only for the full layer.
    const rgb c = l == layer::full ? body : rgb{1, 1, 1};
    body_path();
    fill_body(cr, cone_end, top, ferrule - cone_end, bot - top, c, rainbow && l == layer::full);
    lead_path();
    fill_body(cr, tip, top, lead_end - tip, bot - top, c, rainbow && l == layer::full);
    if (l == layer::tinted_base) {
      // Faces of the hexagonal body: shading that survives the tint.
      set(cr, {0, 0, 0}, 0.14);
      cairo_rectangle(cr, cone_end, bot - (bot - top) * 0.3, ferrule - cone_end, (bot - top) * 0.3);
      cairo_fill(cr);
    }
  }
  if (l == layer::overlay || l == layer::full) {
    // Sharpened wood between the lead and the body.
    cairo_move_to(cr, lead_end, mid - lead_half);
    cairo_line_to(cr, cone_end, top);
    cairo_line_to(cr, cone_end, bot);
    cairo_line_to(cr, lead_end, mid + lead_half);
    cairo_close_path(cr);
    set(cr, WOOD);
    cairo_fill(cr);
    // Scalloped edge where the paint ends on the wood.
    set(cr, WOOD);
    for (int i = 0; i < 3; ++i) {
      const double yy = top + (bot - top) * (i + 0.5) / 3;
      cairo_arc(cr, cone_end, yy, (bot - top) / 6, M_PI / 2, 3 * M_PI / 2);
      cairo_fill(cr);
    }
    // Metal ferrule and pink eraser at the end.
    cairo_rectangle(cr, ferrule, top, (end - ferrule) * 0.4, bot - top);
    set(cr, hex(0xc9ced6));
    cairo_fill(cr);
    set(cr, hex(0x9aa1ab));
    cairo_set_line_width(cr, 2);
    for (int i = 1; i < 3; ++i) {
      const double xx = ferrule + (end - ferrule) * 0.4 * i / 3;
      cairo_move_to(cr, xx, top + 2);
      cairo_line_to(cr, xx, bot - 2);
    }
    cairo_stroke(cr);
    // The eraser takes the 60 percent left by the ferrule, and its corner radius equals that of
    // the outline arcs below, so the pink follows the line round the end.
    rounded_rect(cr, ferrule + (end - ferrule) * 0.4, top, (end - ferrule) * 0.6, bot - top, (bot - top) * 0.3);
    set(cr, hex(0xff9db8));
    cairo_fill(cr);
    // Shine along the top face.
    cairo_rectangle(cr, cone_end, top + (bot - top) * 0.12, ferrule - cone_end, (bot - top) * 0.16);
    set(cr, {1, 1, 1}, 0.45);
    cairo_fill(cr);
    // One soft outline around the whole pencil.
    cairo_move_to(cr, tip, mid);
    cairo_line_to(cr, cone_end, top);
    cairo_line_to(cr, end - (bot - top) * 0.3, top);
    cairo_arc(cr, end - (bot - top) * 0.3, top + (bot - top) * 0.3, (bot - top) * 0.3, -M_PI / 2, 0);
    // cairo_arc first joins the current point to its own start, which supplies the straight back
    // end between the two arcs.
    cairo_arc(cr, end - (bot - top) * 0.3, bot - (bot - top) * 0.3, (bot - top) * 0.3, 0, M_PI / 2);
    cairo_line_to(cr, cone_end, bot);
    cairo_close_path(cr);
    set(cr, INK);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    cairo_move_to(cr, ferrule, top);
    cairo_line_to(cr, ferrule, bot);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  }
}

// Uses the same layer split as pencil: nib and body take the colour, while the collar, band, clip,
// shine and outlines go on top. The path lambdas are called again for each use because filling and
// stroking consume the path.
void felt_tip(cairo_t* cr, double x, double y, double w, double h, layer l, rgb body, bool rainbow) {
  const double m = 4;
  const double top = y + m, bot = y + h - m, mid = y + h / 2, bh = bot - top;
  const double tip = x + m, nib_end = x + w * 0.16, collar_end = x + w * 0.30, end = x + w - m;
  // The body starts 2 units before collar_end so that it tucks under the collar drawn later.
  auto body_path = [&] { rounded_rect(cr, collar_end - 2, top, end - collar_end + 2, bh, bh * 0.45); };
  auto nib_path = [&] {
    cairo_move_to(cr, nib_end, mid - bh * 0.22);
    cairo_curve_to(cr, tip + 6, mid - bh * 0.22, tip, mid - bh * 0.08, tip, mid);
    cairo_curve_to(cr, tip, mid + bh * 0.08, tip + 6, mid + bh * 0.22, nib_end, mid + bh * 0.22);
    cairo_close_path(cr);
  };
  if (l == layer::tinted_base || l == layer::full) {
    const rgb c = l == layer::full ? body : rgb{1, 1, 1};
    body_path();
    fill_body(cr, collar_end, top, end - collar_end, bh, c, rainbow && l == layer::full);
    nib_path();
    fill_body(cr, tip, top, nib_end - tip, bh, c, rainbow && l == layer::full);
    if (l == layer::tinted_base) {
      body_path();
      // This body has rounded corners, unlike the pencil's, so the shaded rectangle must be
      // clipped to it or its corners would stick out.
      cairo_save(cr);
      cairo_clip(cr);
      set(cr, {0, 0, 0}, 0.12);
      cairo_rectangle(cr, collar_end, bot - bh * 0.3, end - collar_end, bh * 0.3);
      cairo_fill(cr);
      cairo_restore(cr);
    }
  }
  if (l == layer::overlay || l == layer::full) {
    // White collar holding the nib, and a white band with a clip on the body.
    cairo_move_to(cr, nib_end, mid - bh * 0.26);
    cairo_line_to(cr, collar_end, top + bh * 0.08);
    cairo_line_to(cr, collar_end, bot - bh * 0.08);
    cairo_line_to(cr, nib_end, mid + bh * 0.26);
    cairo_close_path(cr);
    set(cr, hex(0xf4f4f8));
    cairo_fill_preserve(cr);
    set(cr, INK);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_rectangle(cr, x + w * 0.62, top, w * 0.07, bh);
    set(cr, {1, 1, 1}, 0.85);
    cairo_fill(cr);
    rounded_rect(cr, x + w * 0.70, top - 1, w * 0.2, bh * 0.28, bh * 0.12);
    set(cr, hex(0xdfe3ea));
    cairo_fill_preserve(cr);
    set(cr, INK);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Shine.
    rounded_rect(cr, collar_end + 4, top + bh * 0.14, (x + w * 0.62) - collar_end - 8, bh * 0.16, bh * 0.08);
    set(cr, {1, 1, 1}, 0.5);
    // The shine's width works out to 0.32 * w - 8, leaving 4 units free at the collar and at the
    // band: 24 units for w = 100. It needs w above 25 to stay positive.
    cairo_fill(cr);
    body_path();
    set(cr, INK);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    nib_path();
    // The source is still INK from the body outline; only the width changes for the nib.
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
}

// The pail sits below the centre to leave room for the handle. At s = 100 it runs from cy - 22 to
// cy + 38, and the handle's arch peaks near cy - 50. The handle comes first so that pail and paint
// cover its ends.
void bucket(cairo_t* cr, double cx, double cy, double s, rgb paint) {
  const double w = s * 0.62, h = s * 0.6;
  const double x0 = cx - w / 2, y0 = cy - h / 2 + s * 0.08;
  // Handle.
  cairo_arc(cr, cx, y0 + 2, w * 0.48, M_PI * 1.05, M_PI * 1.95);
  set(cr, INK);
  cairo_set_line_width(cr, s * 0.05);
  cairo_stroke(cr);
  // Pail.
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x0 + w, y0);
  cairo_line_to(cr, x0 + w * 0.88, y0 + h);
  cairo_line_to(cr, x0 + w * 0.12, y0 + h);
  cairo_close_path(cr);
  fill_outlined(cr, hex(0xb9c3cf), INK, s * 0.045);
  // Paint over the rim with a drip.
  cairo_save(cr);
  cairo_translate(cr, cx, y0);
  cairo_scale(cr, 1, 0.32);
  cairo_arc(cr, 0, 0, w / 2, 0, 2 * M_PI);
  // Restoring before painting keeps the flattened ellipse, since the path isn't part of the saved
  // state, while the outline is stroked unscaled and so has an even width.
  cairo_restore(cr);
  fill_outlined(cr, paint, INK, s * 0.035);
  cairo_move_to(cr, x0 + w * 0.7, y0 + 2);
  // The curve reaches only three quarters of the way to its control points, so at s = 100 (h = 60)
  // the drip hangs about 23 units below the rim line.
  cairo_curve_to(cr, x0 + w * 0.72, y0 + h * 0.5, x0 + w * 0.86, y0 + h * 0.5, x0 + w * 0.86, y0 + 2);
  fill_outlined(cr, paint, INK, s * 0.03);
  rounded_rect(cr, x0 + w * 0.2, y0 + h * 0.3, w * 0.12, h * 0.5, w * 0.06);
  set(cr, {1, 1, 1}, 0.5);
  cairo_fill(cr);
}

void roller(cairo_t* cr, double cx, double cy, double s, rgb paint) {
  // Handle: a bent wire and a grip.
  cairo_move_to(cr, cx + s * 0.28, cy - s * 0.2);
  cairo_line_to(cr, cx + s * 0.36, cy - s * 0.2);
  cairo_line_to(cr, cx + s * 0.36, cy + s * 0.02);
  cairo_line_to(cr, cx, cy + s * 0.06);
  cairo_line_to(cr, cx, cy + s * 0.18);
  set(cr, INK);
  cairo_set_line_width(cr, s * 0.05);
  cairo_stroke(cr);
  // The grip starts 0.02 * s above the wire's end and is painted after it, which hides the cut
  // end.
  rounded_rect(cr, cx - s * 0.055, cy + s * 0.16, s * 0.11, s * 0.3, s * 0.05);
  fill_outlined(cr, hex(0xff8a5c), INK, s * 0.035);
  // Roller drum.
  rounded_rect(cr, cx - s * 0.4, cy - s * 0.36, s * 0.68, s * 0.3, s * 0.1);
  fill_outlined(cr, paint, INK, s * 0.045);
  set(cr, {1, 1, 1}, 0.8);
  for (int i = 0; i < 4; ++i) {
    cairo_arc(cr, cx - s * 0.3 + i * s * 0.16, cy - s * 0.21, s * 0.035, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

// Drawn upright around the origin and turned 45 degrees anticlockwise, so the tip points up and
// left, ending about 0.34 * s from the centre on both axes. Handle, metal band and bristles follow
// in that order, the band hiding the top of the handle.
void brush(cairo_t* cr, double cx, double cy, double s, rgb tip) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, -M_PI / 4);
  rounded_rect(cr, -s * 0.07, -s * 0.05, s * 0.14, s * 0.5, s * 0.06);
  fill_outlined(cr, hex(0xc98b4f), INK, s * 0.035);
  cairo_rectangle(cr, -s * 0.09, -s * 0.16, s * 0.18, s * 0.13);
  fill_outlined(cr, hex(0xc9ced6), INK, s * 0.03);
  cairo_move_to(cr, -s * 0.09, -s * 0.16);
  cairo_curve_to(cr, -s * 0.12, -s * 0.3, -s * 0.02, -s * 0.42, 0, -s * 0.48);
  cairo_curve_to(cr, s * 0.02, -s * 0.42, s * 0.12, -s * 0.3, s * 0.09, -s * 0.16);
  cairo_close_path(cr);
  fill_outlined(cr, tip, INK, s * 0.035);
  cairo_restore(cr);
}

void music_note(cairo_t* cr, double cx, double cy, double s, rgb c, bool two) {
  // Adds a tilted oval to the current path without painting it; the caller's fill_outlined does
  // that, outside the squashed transform.
  auto head = [&](double x, double y) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -0.4);
    cairo_scale(cr, 1, 0.72);
    cairo_arc(cr, 0, 0, s * 0.13, 0, 2 * M_PI);
    cairo_restore(cr);
  };
  const double w = s * 0.06;
  if (two) {
    const double xl = cx - s * 0.2, xr = cx + s * 0.22;
    head(xl - s * 0.1, cy + s * 0.25);
    head(xr - s * 0.1, cy + s * 0.17);
    fill_outlined(cr, c, shade(c, 0.55), s * 0.04);
    // Both stems are 0.53 * s long and end at the height of their heads' centres, so the right
    // note's 0.08 * s lift also sets the slope of the beam. Stems and beam run the same way round,
    // so under Cairo's default winding rule their overlaps stay filled.
    cairo_rectangle(cr, xl - w / 2 + s * 0.02, cy - s * 0.28, w, s * 0.53);
    cairo_rectangle(cr, xr - w / 2 + s * 0.02, cy - s * 0.36, w, s * 0.53);
    cairo_move_to(cr, xl - w / 2 + s * 0.02, cy - s * 0.28);
    cairo_line_to(cr, xr + w / 2 + s * 0.02, cy - s * 0.36);
    cairo_line_to(cr, xr + w / 2 + s * 0.02, cy - s * 0.24);
    cairo_line_to(cr, xl - w / 2 + s * 0.02, cy - s * 0.16);
    cairo_close_path(cr);
    fill_outlined(cr, c, shade(c, 0.55), s * 0.035);
  } else {
    head(cx - s * 0.08, cy + s * 0.24);
    fill_outlined(cr, c, shade(c, 0.55), s * 0.04);
    cairo_rectangle(cr, cx + s * 0.02, cy - s * 0.34, w, s * 0.58);
    fill_outlined(cr, c, shade(c, 0.55), s * 0.03);
    cairo_move_to(cr, cx + s * 0.02 + w, cy - s * 0.34);
    cairo_curve_to(cr, cx + s * 0.2, cy - s * 0.24, cx + s * 0.3, cy - s * 0.12, cx + s * 0.22, cy + s * 0.02);
    cairo_curve_to(cr, cx + s * 0.24, cy - s * 0.12, cx + s * 0.16, cy - s * 0.18, cx + s * 0.02 + w,
                   cy - s * 0.2);
    cairo_close_path(cr);
    fill_outlined(cr, c, shade(c, 0.55), s * 0.03);
  }
}

void arrow(cairo_t* cr, double cx, double cy, double s, int dir, rgb c) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // A dir of -1 mirrors the shape about its centre. Other sizes would stretch it, and 0 puts the
  // Cairo context into an error state.
  cairo_scale(cr, dir, 1);
  cairo_move_to(cr, -s * 0.4, -s * 0.14);
  cairo_line_to(cr, s * 0.02, -s * 0.14);
  cairo_line_to(cr, s * 0.02, -s * 0.36);
  cairo_line_to(cr, s * 0.42, 0);
  cairo_line_to(cr, s * 0.02, s * 0.36);
  cairo_line_to(cr, s * 0.02, s * 0.14);
  cairo_line_to(cr, -s * 0.4, s * 0.14);
  cairo_close_path(cr);
  cairo_restore(cr);
  fill_outlined(cr, c, shade(c, 0.55), s * 0.07);
}

void speaker(cairo_t* cr, double cx, double cy, double s, rgb c, bool on) {
  cairo_move_to(cr, cx - s * 0.38, cy - s * 0.13);
  cairo_line_to(cr, cx - s * 0.2, cy - s * 0.13);
  cairo_line_to(cr, cx + s * 0.02, cy - s * 0.34);
  cairo_line_to(cr, cx + s * 0.02, cy + s * 0.34);
  cairo_line_to(cr, cx - s * 0.2, cy + s * 0.13);
  cairo_line_to(cr, cx - s * 0.38, cy + s * 0.13);
  cairo_close_path(cr);
  fill_outlined(cr, c, shade(c, 0.55), s * 0.06);
  cairo_set_line_width(cr, s * 0.07);
  set(cr, c);
  if (on) {
    cairo_arc(cr, cx + s * 0.06, cy, s * 0.16, -0.9, 0.9);
    cairo_stroke(cr);
    // Each wave is stroked on its own, otherwise cairo_arc would join the two with a line. The
    // outer one ends at cx + 0.38 * s, as far right as the cross of the off state.
    cairo_arc(cr, cx + s * 0.06, cy, s * 0.32, -0.9, 0.9);
    cairo_stroke(cr);
  } else {
    set(cr, hex(0xff4d4d));
    cairo_move_to(cr, cx + s * 0.14, cy - s * 0.14);
    cairo_line_to(cr, cx + s * 0.38, cy + s * 0.14);
    cairo_move_to(cr, cx + s * 0.38, cy - s * 0.14);
    cairo_line_to(cr, cx + s * 0.14, cy + s * 0.14);
    cairo_stroke(cr);
  }
}

void eraser_block(cairo_t* cr, double cx, double cy, double s) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, -0.5);
  rounded_rect(cr, -s * 0.42, -s * 0.2, s * 0.84, s * 0.4, s * 0.08);
  fill_outlined(cr, hex(0xff9db8), INK, s * 0.05);
  // The blue sleeve shares its right end with the pink block and covers its right half, so it must
  // be painted second.
  rounded_rect(cr, s * 0.02, -s * 0.2, s * 0.4, s * 0.4, s * 0.08);
  fill_outlined(cr, hex(0x7fb7ff), INK, s * 0.05);
  rounded_rect(cr, -s * 0.36, -s * 0.14, s * 0.34, s * 0.08, s * 0.04);
  set(cr, {1, 1, 1}, 0.6);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace assetgen::ui
