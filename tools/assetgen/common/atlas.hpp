// Packing images into one atlas page and writing the 3.x text atlas that describes it.
// Regions are packed whole (no whitespace stripping: orig = size, offset 0, as the part cutter reads only
// rotate, xy and size). A region may be stored turned a quarter turn counter-clockwise ("rotate: true").
// Region blocks are written shortest name first, so a name that is contained in another name ("ear-1" in
// "rabbit-ear-1", "body" in "cat-body") always has the first line that mentions it.
#pragma once

#include <string>
#include <vector>

#include "common/image.hpp"

namespace assetgen::common {

struct atlas_region {
  std::string name;
  cairo_surface_t* image = nullptr;  // upright art, not owned
  bool rotate = false;               // store it turned
  // Filled by pack_atlas: top-left on the page (y down) and the upright size.
  int x = 0, y = 0, w = 0, h = 0;
};

struct atlas_page {
  std::string name;  // page file name without ".png"
  int w = 0, h = 0;
  surface image;
};

// Shelf packing by decreasing height, 2 px gaps, page width fixed; the page grows downwards as needed.
atlas_page pack_atlas(std::vector<atlas_region>& regions, const std::string& page_name, int page_w = 1024);
std::string atlas_text(const atlas_page& page, const std::vector<atlas_region>& regions);

}  // namespace assetgen::common
