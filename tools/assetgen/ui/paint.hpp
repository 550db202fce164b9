// Small Cairo helpers for the interface art: a canvas that saves itself as PNG, rounded shapes, outlined fills
// and outlined text.
// Owns: the house look of the interface (bright fills, thick soft outlines a shade darker than the fill, a
// light top highlight), so every button and panel comes out in one style with the animals.
// Not here: which images exist and where they go (menu.cpp, stage.cpp, dialogs.cpp, ...).
// Cairo draws premultiplied; cairo_surface_write_to_png un-premultiplies, so the files are straight RGBA.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen::ui {

struct rgb {
  double r = 1, g = 1, b = 1;
};

// 0xRRGGBB
rgb hex(std::uint32_t c);
// The soft outline of a fill: the same hue, darker.
rgb shade(rgb c, double f);
// Mix towards white by t (0..1).
rgb tint(rgb c, double t);

class canvas {
 public:
  canvas(int w, int h);
  ~canvas();
  canvas(const canvas&) = delete;
  canvas& operator=(const canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int w() const { return w_; }
  int h() const { return h_; }

 private:
  int w_, h_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

void set(cairo_t* cr, rgb c, double a = 1.0);
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r);
// Star with n points, first point straight up.
void star_path(cairo_t* cr, double cx, double cy, double r_out, double r_in, int n);
// Heart whose bounding box is about w wide and w * 0.9 high, centred.
void heart_path(cairo_t* cr, double cx, double cy, double w);
// Fills the current path, then strokes it with the outline (path is consumed).
void fill_outlined(cairo_t* cr, rgb fill, rgb line, double width);
// A glossy rounded button face: outlined body with a soft highlight across its upper half.
void button_face(cairo_t* cr, double x, double y, double w, double h, double r, rgb fill, double outline = 5);
// Circle button face.
void round_face(cairo_t* cr, double cx, double cy, double rad, rgb fill, double outline = 5);

// Outlined text centred on (cx, cy), laid out by Pango so every script shapes correctly.
// Returns the drawn width in pixels (before any shrinking to max_w).
double text(cairo_t* cr, const std::string& utf8, double cx, double cy, double size_px, rgb fill, rgb line,
            double line_w, double max_w = 0, const char* family = "Noto Sans");

// A line of the same stroke in several passes: a darker wide stroke under a bright narrow one.
void soft_stroke(cairo_t* cr, rgb c, double width);

}  // namespace assetgen::ui
