// The application icon, "misc/icon.png" (256 x 256): a round bear face on a sky-blue rounded square, with a
// red crayon leaning against its cheek and a wavy crayon stroke underneath. The desktop entry and the window
// use it; nothing in the game's scenes reads it.
#include <cairo.h>

#include <cmath>

#include "common/image.hpp"
#include "generators.hpp"
#include "ui/paint.hpp"

namespace assetgen::icon {
namespace {

using common::hex;
using common::set_source;

constexpr int SIZE = 256;
constexpr double PI = 3.14159265358979323846;
const common::rgba OUTLINE = hex(0x3A2E39);

// Fills the current path and outlines it in the game's dark brown, as every piece of our art is drawn.
void fill_outlined(cairo_t* cr, common::rgba fill, double line) {
  set_source(cr, fill);
  cairo_fill_preserve(cr);
  set_source(cr, OUTLINE);
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);
}

void circle(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * PI);
}

// An ellipse of radius r stretched by (sx, sy), added to the path.
void ellipse(cairo_t* cr, double x, double y, double r, double sx, double sy) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, sx, sy);
  circle(cr, 0, 0, r);
  cairo_restore(cr);
}

void draw_background(cairo_t* cr) {
  ui::rounded_rect(cr, 8, 8, SIZE - 16, SIZE - 16, 48);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 8, 0, SIZE - 8);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.72, 0.88, 1.0);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.45, 0.72, 0.97);
  cairo_set_source(cr, sky);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(sky);
  set_source(cr, OUTLINE);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
}

// The stroke a crayon leaves: wavy, thick, round-ended, in three colours one below the other.
void draw_stroke(cairo_t* cr) {
  const std::uint32_t colours[] = {0xFF6B6B, 0xFFD43B, 0x69DB7C};
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int band = 0; band < 3; ++band) {
    set_source(cr, hex(colours[band]));
    cairo_set_line_width(cr, 11);
    const double y0 = 204 + band * 12;
    cairo_move_to(cr, 40, y0);
    for (int k = 1; k <= 44; ++k) cairo_line_to(cr, 40 + k * 4, y0 + 5 * std::sin(k * 0.45 + band));
    cairo_stroke(cr);
  }
}

void draw_bear(cairo_t* cr) {
  const common::rgba fur = hex(0xC98A4B), light = hex(0xF1D3A8);
  // Ears behind the head.
  circle(cr, 76, 70, 26);
  fill_outlined(cr, fur, 6);
  circle(cr, 172, 70, 26);
  fill_outlined(cr, fur, 6);
  circle(cr, 76, 70, 13);
  set_source(cr, light);
  cairo_fill(cr);
  circle(cr, 172, 70, 13);
  cairo_fill(cr);
  // Head.
  ellipse(cr, 124, 124, 74, 1.0, 0.9);
  fill_outlined(cr, fur, 6);
  // Muzzle, nose and smile.
  ellipse(cr, 124, 148, 27, 1.3, 1.0);
  fill_outlined(cr, light, 5);
  ellipse(cr, 124, 137, 9, 1.4, 1.0);
  set_source(cr, OUTLINE);
  cairo_fill(cr);
  cairo_set_line_width(cr, 5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_arc(cr, 112, 152, 12, 0.15 * PI, 0.85 * PI);
  cairo_stroke(cr);
  cairo_arc(cr, 136, 152, 12, 0.15 * PI, 0.85 * PI);
  cairo_stroke(cr);
  // Eyes with a glint, and rosy cheeks.
  for (double ex : {96.0, 152.0}) {
    circle(cr, ex, 110, 10);
    set_source(cr, OUTLINE);
    cairo_fill(cr);
    circle(cr, ex + 3, 106, 3.5);
    set_source(cr, hex(0xFFFFFF));
    cairo_fill(cr);
  }
  common::rgba cheek = hex(0xFF8FA3);
  cheek.a = 0.7;
  for (double cx : {78.0, 170.0}) {
    circle(cr, cx, 140, 11);
    set_source(cr, cheek);
    cairo_fill(cr);
  }
}

// A red crayon leaning on the bear's right cheek, tip down: wrapper, bands, bare wax cone.
void draw_crayon(cairo_t* cr) {
  cairo_save(cr);
  cairo_translate(cr, 196, 150);
  cairo_rotate(cr, 0.45);
  const double w = 30, len = 110;
  const common::rgba wax = hex(0xE8453C);
  cairo_rectangle(cr, -w / 2, -len, w, len);
  fill_outlined(cr, wax, 5);
  set_source(cr, common::shade(wax, -0.35));
  for (double y : {-len + 18, -26.0}) {
    cairo_rectangle(cr, -w / 2 + 3, y, w - 6, 7);
    cairo_fill(cr);
  }
  cairo_move_to(cr, -w / 2, 0);
  cairo_line_to(cr, w / 2, 0);
  cairo_line_to(cr, 3, 30);
  cairo_line_to(cr, -3, 30);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  fill_outlined(cr, common::shade(wax, 0.15), 5);
  cairo_restore(cr);
}

bool generate_icon(const options& opt) {
  common::surface s = common::make_surface(SIZE, SIZE);
  cairo_t* cr = cairo_create(s.get());
  draw_background(cr);
  draw_stroke(cr);
  draw_bear(cr);
  draw_crayon(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  return ok && common::save_png(s.get(), opt.out / "misc" / "icon.png");
}

const registrar reg{"icon", 40, &generate_icon};

}  // namespace
}  // namespace assetgen::icon
