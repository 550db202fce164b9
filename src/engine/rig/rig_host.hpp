// What the rig player needs from the renderer: page images loaded by path, their sizes, and textured triangles
// drawn into the current render target. The renderer's adapter (rig_gfx_host.hpp) implements it; tests and
// tools without pixels use rig_null_host.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/rig/rig_data.hpp"

namespace engine {

// Screen position (pixels of the current target, y down), page uv, straight-alpha colour 0..1.
struct rig_vertex {
  float x = 0, y = 0, u = 0, v = 0;
  float r = 1, g = 1, b = 1, a = 1;
};

class rig_host {
 public:
  virtual ~rig_host() = default;
  // A renderer image for the file, or -1 when it cannot be read (the caller logs).
  virtual int load_image(const std::string& path) = 0;
  virtual bool image_size(int image, int& width, int& height) const = 0;
  // Triangles by index into vertices, tinted per vertex, textured with image (bilinear), in the blend mode.
  virtual void draw_triangles(int image, std::span<const rig_vertex> vertices, std::span<const uint32_t> indices,
                              rig_blend blend) = 0;
  // The same with two-colour tint: the vertex colour tints the texel's light and `dark` fills in where it is dark,
  // rgb = texel·colour + (1 − texel)·dark, alpha = texel alpha × colour alpha. A host that cannot draw it draws
  // the light colour alone.
  virtual void draw_triangles_two_colour(int image, std::span<const rig_vertex> vertices,
                                         std::span<const uint32_t> indices, rig_blend blend, const rig_color& dark) {
    (void)dark;
    draw_triangles(image, vertices, indices, blend);
  }
  // The loader's word after it made `data`: these images (from load_image) are its pages. A host that keeps
  // pages between loads uses it to know when a page has no rig data left to draw it.
  virtual void pages_used_by(const std::shared_ptr<const rig_data>& data, std::span<const int> images) {
    (void)data;
    (void)images;
  }
  // Lets go of the pages no live rig data draws from; a later load of the same file reads it again. How many
  // went (0 for a host that keeps none).
  virtual size_t release_unused_pages() { return 0; }
};

// No pixels at all: every image fails to load and drawing does nothing.
class rig_null_host : public rig_host {
 public:
  int load_image(const std::string&) override { return -1; }
  bool image_size(int, int&, int&) const override { return false; }
  void draw_triangles(int, std::span<const rig_vertex>, std::span<const uint32_t>, rig_blend) override {}
};

}  // namespace engine
