// Cairo image surfaces as the generator uses them: creation, PNG output, quarter turns, alpha reads.
// Owns: the surface handle type and the few pixel operations every asset family needs.
// Not here: shapes (each family draws its own), atlas packing (atlas.hpp).
// Cairo keeps premultiplied ARGB32; PNG output un-premultiplies, so files hold straight alpha as the game expects.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>

namespace assetgen::common {

struct surface_deleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using surface = std::unique_ptr<cairo_surface_t, surface_deleter>;

struct rgba {
  double r = 0, g = 0, b = 0, a = 1;
};
// 0xRRGGBB, fully opaque.
rgba hex(std::uint32_t rgb);
// Mixes toward black (f < 0) or white (f > 0) by |f|.
rgba shade(rgba c, double f);
void set_source(cairo_t* cr, rgba c);

// A transparent ARGB32 surface of w x h pixels.
surface make_surface(int w, int h);
// Writes the surface as PNG, creating the folders on the way; false when the file cannot be written.
bool save_png(cairo_surface_t* s, const std::filesystem::path& file);
// The surface turned a quarter turn counter-clockwise on screen: w x h becomes h x w, the top-right corner
// becomes the top-left one. This is how an atlas stores a region marked "rotate: true".
surface turn_ccw(cairo_surface_t* s);
// Alpha (0..255) at (x, y); 0 outside the surface.
int alpha_at(cairo_surface_t* s, int x, int y);

}  // namespace assetgen::common
