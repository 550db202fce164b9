// Atlas text parsing (see rig_atlas.hpp). A blank line ends a page; a line without a colon starts a region, or a
// page when no page is open; indented "key: value" lines belong to the block above.
#include "engine/rig/rig_atlas.hpp"

#include <charconv>
#include <cstdlib>

#include "engine/runtime/log.hpp"

namespace engine {
namespace {

// Atlas numbers are pixels; anything beyond this is a broken file, not a page.
constexpr int MAX_PIXELS = 1 << 16;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "a, b" or "a,b" -> up to four integers; returns how many were read.
int read_ints(std::string_view value, int* out, int max) {
  int n = 0;
  while (n < max) {
    value = trim(value);
    if (value.empty()) break;
    int v = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (ec != std::errc()) return -1;
    if (v < -MAX_PIXELS || v > MAX_PIXELS) return -1;
    out[n++] = v;
    value.remove_prefix(static_cast<size_t>(end - value.data()));
    value = trim(value);
    if (value.empty()) break;
    if (value.front() != ',') return -1;
    value.remove_prefix(1);
  }
  return n;
}

}  // namespace

const rig_atlas_region* rig_atlas::find(std::string_view name) const {
  for (const auto& r : regions)
    if (r.name == name) return &r;
  return nullptr;
}

rig_atlas parse_rig_atlas(std::string_view text) {
  rig_atlas atlas;
  bool page_open = false;
  rig_atlas_region* region = nullptr;
  int line_no = 0;
  while (!text.empty() || line_no == 0) {
    ++line_no;
    const size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    const std::string_view line = trim(raw);
    if (line.empty()) {
      page_open = false;
      region = nullptr;
      if (text.empty()) break;
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (!page_open) {
        atlas.pages.push_back({std::string(line), 0, 0, -1});
        page_open = true;
        region = nullptr;
      } else {
        atlas.regions.push_back({});
        region = &atlas.regions.back();
        region->name = std::string(line);
        region->page = static_cast<int>(atlas.pages.size()) - 1;
      }
      continue;
    }
    if (!page_open) {
      atlas.problems.push_back(str("line ", line_no, ": \"", line, "\" outside a page"));
      continue;
    }
    const std::string_view key = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    int v[4] = {0, 0, 0, 0};
    if (!region) {
      if (key == "size") {
        if (read_ints(value, v, 2) != 2 || v[0] <= 0 || v[1] <= 0) {
          atlas.problems.push_back(str("line ", line_no, ": bad page size \"", value, "\""));
        } else {
          atlas.pages.back().width = v[0];
          atlas.pages.back().height = v[1];
        }
      }
      // format, filter and repeat change nothing for our renderer: it filters bilinearly and clamps.
      continue;
    }
    if (key == "rotate") {
      // Some writers put an angle here; 90 means the same as true.
      region->rotate = value == "true" || value == "90";
      continue;
    }
    const int want = (key == "split" || key == "pad") ? 4 : (key == "index" ? 1 : 2);
    const int got = read_ints(value, v, want);
    if (got != want) {
      atlas.problems.push_back(str("line ", line_no, ": bad value \"", value, "\" for ", key, " of ", region->name));
      continue;
    }
    if (key == "xy") {
      region->x = v[0];
      region->y = v[1];
    } else if (key == "size") {
      region->width = v[0];
      region->height = v[1];
      // Until orig comes (or if it never does), the region is unstripped.
      region->orig_width = v[0];
      region->orig_height = v[1];
    } else if (key == "orig") {
      region->orig_width = v[0];
      region->orig_height = v[1];
    } else if (key == "offset") {
      region->offset_x = v[0];
      region->offset_y = v[1];
    } else if (key == "index") {
      region->index = v[0];
    }
  }
  for (auto& r : atlas.regions) {
    if (r.width < 0 || r.height < 0 || r.orig_width <= 0 || r.orig_height <= 0) {
      atlas.problems.push_back(str("region ", r.name, " has no usable size"));
      r.width = r.height = 0;
      r.orig_width = r.orig_height = 1;
    }
  }
  return atlas;
}

rig_region_uvs region_uvs(const rig_atlas_region& r, int page_width, int page_height) {
  rig_region_uvs uv;
  if (page_width <= 0 || page_height <= 0) return uv;
  const float pw = static_cast<float>(page_width), ph = static_cast<float>(page_height);
  uv.u = r.x / pw;
  uv.v = r.y / ph;
  uv.u2 = (r.x + (r.rotate ? r.height : r.width)) / pw;
  uv.v2 = (r.y + (r.rotate ? r.width : r.height)) / ph;
  return uv;
}

}  // namespace engine
