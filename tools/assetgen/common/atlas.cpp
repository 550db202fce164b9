/*
 * Lays images out on one page in rows and writes the text that tells where they landed. pack_atlas
 * must run first: it fills x, y, w and h in the caller's regions, and atlas_text reads them back.
 * Both sort a side list, so the caller's own order stays as it was.
 */
#include "common/atlas.hpp"

#include <algorithm>
#include <numeric>

namespace assetgen::common {

atlas_page pack_atlas(std::vector<atlas_region>& regions, const std::string& page_name, int page_w) {
  constexpr int GAP = 2;
  for (auto& r : regions) {
    r.w = cairo_image_surface_get_width(r.image);
    r.h = cairo_image_surface_get_height(r.image);
  }
  auto stored_w = [](const atlas_region& r) { return r.rotate ? r.h : r.w; };
  auto stored_h = [](const atlas_region& r) { return r.rotate ? r.w : r.h; };
  std::vector<size_t> order(regions.size());
  std::iota(order.begin(), order.end(), 0);
  // Equal heights keep the caller's order, so the same input gives the same page.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return stored_h(regions[a]) > stored_h(regions[b]);
  });
  int x = GAP, y = GAP, shelf = 0;
  for (size_t i : order) {
    atlas_region& r = regions[i];
    // The x > GAP test keeps a region wider than the page on the shelf it opens; without it an
    // empty shelf would be started first.
    if (x + stored_w(r) + GAP > page_w && x > GAP) {
      y += shelf + GAP;
      x = GAP;
      shelf = 0;
    }
    r.x = x;
    r.y = y;
    x += stored_w(r) + GAP;
    shelf = std::max(shelf, stored_h(r));
  }
  atlas_page page;
  page.name = page_name;
  page.w = page_w;
  // Rounds the height up to a multiple of 4: a single region 10 high needs 2 + 10 + 2 = 14 and
  // gets 16.
  page.h = (y + shelf + GAP + 3) / 4 * 4;
  page.image = make_surface(page.w, page.h);
  cairo_t* cr = cairo_create(page.image.get());
  for (auto& r : regions) {
    surface turned;
    cairo_surface_t* src = r.image;
    if (r.rotate) {
      turned = turn_ccw(r.image);
      src = turned.get();
    }
    cairo_set_source_surface(cr, src, r.x, r.y);
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  return page;
}

std::string atlas_text(const atlas_page& page, const std::vector<atlas_region>& regions) {
  std::string t = "\n" + page.name + ".png\n";
  t += "size: " + std::to_string(page.w) + "," + std::to_string(page.h) + "\n";
  t += "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
  std::vector<const atlas_region*> order;
  for (const auto& r : regions) order.push_back(&r);
  std::stable_sort(order.begin(), order.end(), [](const atlas_region* a, const atlas_region* b) {
    if (a->name.size() != b->name.size()) return a->name.size() < b->name.size();
    return a->name < b->name;
  });
  for (const atlas_region* r : order) {
    // Upright width and height for a turned region too, though it covers h x w pixels on the page.
    const std::string w = std::to_string(r->w), h = std::to_string(r->h);
    t += r->name + "\n";
    t += std::string("  rotate: ") + (r->rotate ? "true" : "false") + "\n";
    t += "  xy: " + std::to_string(r->x) + ", " + std::to_string(r->y) + "\n";
    t += "  size: " + w + ", " + h + "\n";
    t += "  orig: " + w + ", " + h + "\n";
    t += "  offset: 0, 0\n";
    t += "  index: -1\n";
  }
  return t;
}

}  // namespace assetgen::common
