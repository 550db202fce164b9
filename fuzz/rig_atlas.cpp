// Fuzzes the atlas parser with any text. Every region must give finite uvs on any page size, and a skeleton
// whose attachments name the regions must load and draw against it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/rig/rig.hpp"
#include "engine/rig/rig_atlas.hpp"
#include "engine/rig/rig_loader.hpp"
#include "engine/runtime/log.hpp"

namespace {

// Fuzz input becomes an atlas whose regions are checked at three page sizes, then a fixed two-slot
// skeleton is loaded against it and drawn once. The host replaces a renderer: it reports one 64 ×
// 64 image and aborts on an index past the vertex list or a non-finite x, u or v.
class checking_host : public engine::rig_host {
 public:
  int load_image(const std::string&) override { return 1; }
  bool image_size(int, int& w, int& h) const override {
    w = h = 64;
    return true;
  }
  void draw_triangles(int, std::span<const engine::rig_vertex> v, std::span<const uint32_t> idx,
                      engine::rig_blend) override {
    for (uint32_t i : idx)
      if (i >= v.size()) std::abort();
    for (const auto& p : v)
      if (!std::isfinite(p.x) || !std::isfinite(p.u) || !std::isfinite(p.v)) std::abort();
  }
};

// Constant, so only the atlas varies between runs; the attachments look for regions called "head"
// and "body".
const char* SKELETON = R"({
  "bones": [ { "name": "root" } ],
  "slots": [ { "name": "r", "bone": "root", "attachment": "region" }, { "name": "m", "bone": "root", "attachment": "mesh" } ],
  "skins": [ { "name": "default", "attachments": {
    "r": { "region": { "path": "head", "width": 10, "height": 20 } },
    "m": { "mesh": { "type": "mesh", "path": "body", "uvs": [0, 0, 1, 0, 0, 1], "vertices": [0, 0, 5, 0, 0, 5], "triangles": [0, 1, 2] } }
  } } ]
})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::log_set_stderr(false), true);
  (void)quiet;
  engine::rig_atlas atlas = engine::parse_rig_atlas(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& region : atlas.regions) {
    // Sizes come from here, not from the parsed page, so a region is also tried on a page smaller
    // than itself.
    for (int page : {1, 64, 65536}) {
      const engine::rig_region_uvs uv = engine::region_uvs(region, page, page);
      if (!std::isfinite(uv.u) || !std::isfinite(uv.v) || !std::isfinite(uv.u2) || !std::isfinite(uv.v2)) std::abort();
    }
  }
  for (auto& page : atlas.pages) {
    page.image = 1;
    // A zero or negative size becomes 64, matching checking_host; a positive one stays, even if it
    // disagrees with the host.
    if (page.width <= 0) page.width = 64;
    if (page.height <= 0) page.height = 64;
  }
  auto d = engine::parse_rig_data(SKELETON, atlas, "fuzz.json");
  // The skeleton never changes, so a null result means the atlas alone made loading fail.
  if (!d) std::abort();
  engine::rig r(d);
  checking_host host;
  r.draw(host, {1, 2, 1, 1, 0});
  return 0;
}
