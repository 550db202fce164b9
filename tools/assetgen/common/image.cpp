/*
 * Creates, turns, saves and samples cairo surfaces, and builds the colours drawn on them. Pixels
 * are read and written in place as 32-bit words, with rows stepped by the stride, which relies on
 * the ARGB32 format that make_surface picks. turn_ccw flushes before it reads and marks the result
 * dirty after writing; alpha_at does neither, so its caller must have flushed pending drawing.
 */
#include "common/image.hpp"

#include <cstdio>
#include <system_error>

namespace assetgen::common {

rgba hex(std::uint32_t rgb) {
  return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, 1.0};
}

rgba shade(rgba c, double f) {
  // Each channel moves the fraction k of its way to t: 0.6 becomes 0.66 with f = 0.15 and 0.39
  // with f = -0.35.
  const double t = f < 0 ? 0.0 : 1.0;
  const double k = f < 0 ? -f : f;
  return {c.r + (t - c.r) * k, c.g + (t - c.g) * k, c.b + (t - c.b) * k, c.a};
}

void set_source(cairo_t* cr, rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

surface make_surface(int w, int h) {
  // Sizes below 1 become 1, so an empty size still gives a surface with a pixel.
  return surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w < 1 ? 1 : w, h < 1 ? 1 : h));
}

bool save_png(cairo_surface_t* s, const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  cairo_surface_flush(s);
  if (cairo_surface_write_to_png(s, file.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

surface turn_ccw(cairo_surface_t* s) {
  const int w = cairo_image_surface_get_width(s);
  const int h = cairo_image_surface_get_height(s);
  surface out = make_surface(h, w);
  cairo_surface_flush(s);
  const unsigned char* src = cairo_image_surface_get_data(s);
  const int ss = cairo_image_surface_get_stride(s);
  unsigned char* dst = cairo_image_surface_get_data(out.get());
  const int ds = cairo_image_surface_get_stride(out.get());
  // Source pixel (x, y) lands at (y, w - 1 - x): the right edge becomes the top edge.
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(src + y * ss);
    for (int x = 0; x < w; ++x) {
      // With w = 3, column 2 goes to row 0 and column 0 to row 2.
      auto* d = reinterpret_cast<std::uint32_t*>(dst + (w - 1 - x) * ds);
      d[y] = row[x];
    }
  }
  cairo_surface_mark_dirty(out.get());
  return out;
}

int alpha_at(cairo_surface_t* s, int x, int y) {
  const int w = cairo_image_surface_get_width(s);
  const int h = cairo_image_surface_get_height(s);
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  const unsigned char* d = cairo_image_surface_get_data(s);
  const auto* row = reinterpret_cast<const std::uint32_t*>(d + y * cairo_image_surface_get_stride(s));
  return static_cast<int>(row[x] >> 24);
}

}  // namespace assetgen::common
