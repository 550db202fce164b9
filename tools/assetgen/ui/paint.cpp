/*
 * Wraps a Cairo image surface and draws the shared shapes on its context. The path builders only
 * leave a path behind; fill_outlined and soft_stroke paint the current path and consume it, while
 * the faces and text build and paint their own. Source colour and line width stay changed after
 * most painting calls, so callers set them again before drawing.
 */
#include "ui/paint.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace assetgen::ui {

// For example 0xff5fa2 gives r 1.0, g 95/255 = 0.373 and b 162/255 = 0.635.
rgb hex(std::uint32_t c) {
  return {((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0};
}

rgb shade(rgb c, double f) { return {c.r * f, c.g * f, c.b * f}; }

rgb tint(rgb c, double t) { return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t}; }

// surface_ is declared before cr_, so it already exists when cairo_create uses it; keep that
// member order.
canvas::canvas(int w, int h)
    : w_(w), h_(h), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr_(cairo_create(surface_)) {
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr_);
  // Without going back to OVER, later drawing would erase instead of paint.
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

canvas::~canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void set(cairo_t* cr, rgb c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Limits the radius to half the shorter side: h 20 with r 40 gives r 10, a pill shape.
  r = std::min({r, w / 2, h / 2});
  // Starts a fresh sub-path, so no line runs from an earlier point to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void star_path(cairo_t* cr, double cx, double cy, double r_out, double r_in, int n) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 2 * n; ++i) {
    // Vertices alternate outer and inner; y grows downwards, so -90 degrees is up. With n 5 there
    // are 10 vertices, 36 degrees apart.
    const double a = -M_PI / 2 + i * M_PI / n;
    const double r = (i % 2 == 0) ? r_out : r_in;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

void heart_path(cairo_t* cr, double cx, double cy, double w) {
  const double s = w / 2;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx, cy + 0.85 * s);
  cairo_curve_to(cr, cx - 1.35 * s, cy + 0.05 * s, cx - 0.95 * s, cy - 1.05 * s, cx, cy - 0.45 * s);
  cairo_curve_to(cr, cx + 0.95 * s, cy - 1.05 * s, cx + 1.35 * s, cy + 0.05 * s, cx, cy + 0.85 * s);
  cairo_close_path(cr);
}

void fill_outlined(cairo_t* cr, rgb fill, rgb line, double width) {
  set(cr, fill);
  cairo_fill_preserve(cr);
  set(cr, line);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void button_face(cairo_t* cr, double x, double y, double w, double h, double r, rgb fill, double outline) {
  // The stroke is centred on its path, so the inset of half an outline keeps it inside the box.
  // With outline 5 the body is also 4 px shorter, which leaves room for the shadow 4 px lower.
  const double o = outline / 2;
  // A drop shadow below gives the button a soft lift off the scene.
  rounded_rect(cr, x + o, y + o + outline * 0.8, w - 2 * o, h - 2 * o - outline * 0.8, r);
  set(cr, {0, 0, 0}, 0.18);
  cairo_fill(cr);
  rounded_rect(cr, x + o, y + o, w - 2 * o, h - 2 * o - outline * 0.8, r);
  fill_outlined(cr, fill, shade(fill, 0.62), outline);
  rounded_rect(cr, x + outline * 1.6, y + outline * 1.4, w - outline * 3.2, (h - outline * 2) * 0.42, r * 0.7);
  set(cr, {1, 1, 1}, 0.35);
  cairo_fill(cr);
}

void round_face(cairo_t* cr, double cx, double cy, double rad, rgb fill, double outline) {
  cairo_arc(cr, cx, cy + outline * 0.6, rad - outline / 2, 0, 2 * M_PI);
  set(cr, {0, 0, 0}, 0.18);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, rad - outline / 2 - outline * 0.3, 0, 2 * M_PI);
  fill_outlined(cr, fill, shade(fill, 0.62), outline);
  cairo_save(cr);
  cairo_translate(cr, cx, cy - rad * 0.38);
  cairo_scale(cr, 1, 0.55);
  cairo_arc(cr, 0, 0, rad * 0.62, 0, 2 * M_PI);
  // The path keeps the flattened shape after the restore; for rad 40 it is an ellipse with half
  // axes 24.8 and 13.64.
  cairo_restore(cr);
  set(cr, {1, 1, 1}, 0.33);
  cairo_fill(cr);
}

double text(cairo_t* cr, const std::string& utf8, double cx, double cy, double size_px, rgb fill, rgb line,
            double line_w, double max_w, const char* family) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* fd = pango_font_description_new();
  pango_font_description_set_family(fd, family);
  pango_font_description_set_weight(fd, PANGO_WEIGHT_BOLD);
  pango_font_description_set_absolute_size(fd, size_px * PANGO_SCALE);
  pango_layout_set_font_description(layout, fd);
  pango_layout_set_text(layout, utf8.c_str(), -1);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  const double w = logical.width;
  double s = 1;
  // Only shrinks, never enlarges: width 200 with max_w 150 gives s 0.75. A max_w of 0 means no
  // limit.
  if (max_w > 0 && w > max_w) s = max_w / w;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, s, s);
  // Centre on the ink box vertically (scripts differ a lot in ascent), on the logical box horizontally.
  cairo_move_to(cr, -logical.width / 2.0, -(ink.y + ink.height / 2.0));
  pango_cairo_layout_path(cr, layout);
  if (line_w > 0) {
    set(cr, line);
    // Dividing by s cancels the scaling, so shrunken text keeps its full outline: 4 at s 0.5 is
    // set as 8 and drawn as 4. The fill comes afterwards and covers the inner half of the stroke.
    cairo_set_line_width(cr, line_w / s);
    cairo_stroke_preserve(cr);
  }
  set(cr, fill);
  cairo_fill(cr);
  cairo_restore(cr);
  pango_font_description_free(fd);
  g_object_unref(layout);
  return w;
}

void soft_stroke(cairo_t* cr, rgb c, double width) {
  set(cr, shade(c, 0.62));
  // Leaves 3 px of the darker colour showing on each side of the bright stroke.
  cairo_set_line_width(cr, width + 6);
  cairo_stroke_preserve(cr);
  set(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

}  // namespace assetgen::ui
