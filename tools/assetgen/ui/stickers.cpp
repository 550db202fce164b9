// The six stickers of the sticker picker ("stickers/sticker_<i>.png"): star, heart, flower, sun, butterfly and
// rainbow. Each is 72 px square; the game stamps the same image into the paint at scale 1, so it is drawn with
// the outline inside its square and no shadow (a shadow would smear on the part).
#include <cmath>

#include "ui/icons.hpp"
#include "ui/stage_images.hpp"

namespace assetgen::ui {
namespace {

// Shapes are placed in pixels relative to the centre C, 36, so a point more than 36 from it on
// either axis is cut off.
const int S = 72;
const double C = S / 2.0;
const rgb INK = hex(0x4a3b5c);

void face(cairo_t* cr, double cx, double cy, double s) {
  set(cr, INK);
  cairo_arc(cr, cx - s * 0.28, cy - s * 0.05, s * 0.09, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_arc(cr, cx + s * 0.28, cy - s * 0.05, s * 0.09, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_line_width(cr, s * 0.08);
  // With y pointing down, cairo's angles grow clockwise, so going from 0.35 to M_PI - 0.35 passes
  // through the bottom and makes a smile. The preceding fill emptied the path, so no line joins
  // the eye to the mouth.
  cairo_arc(cr, cx, cy + s * 0.05, s * 0.22, 0.35, M_PI - 0.35);
  cairo_stroke(cr);
  set(cr, hex(0xff8fb1), 0.7);
  cairo_arc(cr, cx - s * 0.45, cy + s * 0.15, s * 0.1, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_arc(cr, cx + s * 0.45, cy + s * 0.15, s * 0.1, 0, 2 * M_PI);
  cairo_fill(cr);
}

void shine(cairo_t* cr, double x, double y, double r) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, -0.7);
  cairo_scale(cr, 1, 0.5);
  cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
  // The path keeps its squashed, tilted points after the restore, since cairo does not save the
  // path with the state. The highlight is 2 * r long and r wide.
  cairo_restore(cr);
  set(cr, {1, 1, 1}, 0.55);
  cairo_fill(cr);
}

void sticker(output& out, int i) {
  canvas c(S, S);
  cairo_t* cr = c.cr();
  switch (i) {
    case 0:
      star_path(cr, C, C + 3, 33, 15, 5);
      fill_outlined(cr, hex(0xffd21f), hex(0xc48a00), 4);
      face(cr, C, C + 5, 20);
      shine(cr, C - 8, C - 10, 6);
      break;
    case 1:
      heart_path(cr, C, C + 6, 62);
      fill_outlined(cr, hex(0xff4f7b), hex(0xb31f47), 4);
      shine(cr, C - 14, C - 8, 8);
      break;
    case 2:
      // Petal centres lie 19 px out and 19 px from each other, less than the 26 px diameter, so
      // neighbours overlap and later petals cover earlier ones. They reach 32 px from the centre,
      // which leaves 4 px for the outline.
      for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3;
        cairo_arc(cr, C + 19 * std::cos(a), C + 19 * std::sin(a), 13, 0, 2 * M_PI);
        fill_outlined(cr, hex(0xc07bff), hex(0x7a3dbf), 3.5);
      }
      // Drawn after the petals to hide where they meet: they start 6 px from the centre and this
      // disc has radius 13.
      cairo_arc(cr, C, C, 13, 0, 2 * M_PI);
      fill_outlined(cr, hex(0xffd21f), hex(0xc48a00), 3.5);
      face(cr, C, C + 1, 11);
      break;
    case 3:
      for (int k = 0; k < 10; ++k) {
        const double a = k * M_PI / 5;
        cairo_move_to(cr, C + 20 * std::cos(a - 0.22), C + 20 * std::sin(a - 0.22));
        cairo_line_to(cr, C + 33 * std::cos(a), C + 33 * std::sin(a));
        cairo_line_to(cr, C + 20 * std::cos(a + 0.22), C + 20 * std::sin(a + 0.22));
        cairo_close_path(cr);
        fill_outlined(cr, hex(0xffa31f), hex(0xc46a00), 3);
      }
      // The disc must follow the rays: its radius of 21 covers their bases at 20, leaving just the
      // tips, which reach 33.
      cairo_arc(cr, C, C, 21, 0, 2 * M_PI);
      fill_outlined(cr, hex(0xffdc2e), hex(0xc48a00), 4);
      face(cr, C, C + 1, 17);
      break;
    case 4: {
      // Butterfly: four wings around a small body.
      const rgb wing = hex(0x3fc1ff), edge = hex(0x1d7fb3);
      for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, C + side * 15, C - 10);
        cairo_rotate(cr, side * 0.4);
        cairo_scale(cr, 1, 1.2);
        cairo_arc(cr, 0, 0, 15, 0, 2 * M_PI);
        // Undoing the 1.2 stretch before the outline is drawn keeps the pen round, so the line has
        // the same width all around the wing.
        cairo_restore(cr);
        fill_outlined(cr, wing, edge, 3.5);
        cairo_save(cr);
        cairo_translate(cr, C + side * 13, C + 14);
        cairo_arc(cr, 0, 0, 11, 0, 2 * M_PI);
        cairo_restore(cr);
        fill_outlined(cr, hex(0xff7ac8), hex(0xb33d85), 3.5);
        cairo_arc(cr, C + side * 16, C - 11, 5, 0, 2 * M_PI);
        set(cr, {1, 1, 1}, 0.8);
        cairo_fill(cr);
      }
      // The body comes after both pairs of wings so that it covers their inner edges near the
      // middle.
      rounded_rect(cr, C - 5, C - 22, 10, 44, 5);
      fill_outlined(cr, hex(0x6b4f8a), INK, 3);
      // Both feelers start 1 px below the top of the body, so no gap shows. The second move_to
      // begins a separate curve, and one stroke draws the two.
      cairo_move_to(cr, C - 2, C - 21);
      cairo_curve_to(cr, C - 6, C - 30, C - 10, C - 32, C - 13, C - 31);
      cairo_move_to(cr, C + 2, C - 21);
      cairo_curve_to(cr, C + 6, C - 30, C + 10, C - 32, C + 13, C - 31);
      set(cr, INK);
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      break;
    }
    default: {
      // Rainbow over two clouds.
      const double cy = C + 12;
      // Radii run 31, 26.5, 22 down to 8.5. Bands 5 px wide at steps of 4.5 overlap by half a
      // pixel, so no background shows between them.
      for (int k = 0; k < 6; ++k) {
        cairo_arc(cr, C, cy, 31 - k * 4.5, M_PI, 2 * M_PI);
        set(cr, hue(k / 7.0));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
      }
      // The outer edge is 31 + 2.5 = 33.5. The second arc runs backwards so that both edges form
      // one closed band; its straight ends at the feet are covered by the clouds drawn next.
      cairo_arc(cr, C, cy, 33.5, M_PI, 2 * M_PI);
      cairo_arc_negative(cr, C, cy, 6.5, 2 * M_PI, M_PI);
      cairo_close_path(cr);
      set(cr, INK);
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      for (int side = -1; side <= 1; side += 2) {
        const double x = C + side * 22;
        // Without a new sub-path, cairo would join each circle to the previous one with a straight
        // line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x - 7, cy + 4, 8, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + 6, cy + 3, 9, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, cy - 4, 9, 0, 2 * M_PI);
        set(cr, INK);
        cairo_set_line_width(cr, 6);
        // The white fill then covers the inner half of this 6 px line and the lines where circles
        // overlap, leaving one 3 px outline around the whole cloud.
        cairo_stroke_preserve(cr);
        set(cr, {1, 1, 1});
        cairo_fill(cr);
      }
      break;
    }
  }
  out.save(c, "coloring_animal/repaint_stage/stickers/sticker_" + std::to_string(i) + ".png");
}

}  // namespace

// The bound must match the cases in sticker(): an index above 5 would draw the rainbow again under
// another name.
void generate_stickers(output& out) {
  for (int i = 0; i < 6; ++i) sticker(out, i);
}

}  // namespace assetgen::ui
