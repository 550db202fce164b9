// Trace dots: points along the outline of a part's picture, in the picture's stored orientation (canvas
// coordinates: pixels, origin top-left, y down), mostly 24-30 px apart, in outline order.
#pragma once

#include <string>
#include <vector>

#include <cairo.h>

namespace assetgen::animals {

// Flat x0, y0, x1, y1, ... of at least 7 points on the outer outline of the opaque shape.
std::vector<int> trace_dots(cairo_surface_t* image);

struct trackdots_row {
  std::string animal, slot;
  std::vector<int> points;
};
// The C++ source of the game's table, one row per part.
std::string trackdots_source(const std::vector<trackdots_row>& rows);

}  // namespace assetgen::animals
