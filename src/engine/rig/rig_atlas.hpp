// The rig's texture atlas: the 3.x text format, parsed into pages and regions.
// Owns: parsing and the uv arithmetic of a region (rotated regions included).
// Not here: loading the page images (the loader asks the renderer through rig_host), drawing.
// The parser never throws: a line it cannot read is skipped and reported in `problems`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct rig_atlas_page {
  std::string file;  // image file name, relative to the atlas
  int width = 0, height = 0;  // the size line; the image's real size wins once it is loaded
  int image = -1;             // renderer image, -1 until loaded (or when loading failed)
};

struct rig_atlas_region {
  std::string name;
  int page = 0;
  bool rotate = false;          // stored turned 90° counter-clockwise: w wide on the page becomes h wide
  int x = 0, y = 0;             // top-left on the page, y down
  int width = 0, height = 0;    // packed size in the image's own orientation
  int orig_width = 0, orig_height = 0;
  int offset_x = 0, offset_y = 0;  // x from the left, y from the bottom of the original image
  int index = -1;
};

struct rig_atlas {
  std::vector<rig_atlas_page> pages;
  std::vector<rig_atlas_region> regions;
  std::vector<std::string> problems;  // one line per fault, for the caller's log

  const rig_atlas_region* find(std::string_view name) const;
};

rig_atlas parse_rig_atlas(std::string_view text);

// Page uvs (0..1, v down) of a region on a page of the given real size: u, v, u2, v2 as the format defines them.
struct rig_region_uvs {
  float u = 0, v = 0, u2 = 1, v2 = 1;
};
rig_region_uvs region_uvs(const rig_atlas_region& region, int page_width, int page_height);

}  // namespace engine
