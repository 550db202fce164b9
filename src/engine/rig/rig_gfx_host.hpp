// The rig player on our software renderer: pages load as renderer images (PNG); triangles go through
// renderer::draw_triangles into whatever target is current (world view applied on the main target), normal
// slots in the blend state in force, the other slot modes in their own.
// Pages are kept by path for the host's life: the game loads the same rig many times (every menu visit, every
// fresh copy of a stage), and its pages are read-only assets, so one renderer image per page file is enough.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig_host.hpp"

namespace engine {

class rig_gfx_host : public rig_host {
 public:
  explicit rig_gfx_host(gfx::renderer& r) : r_(r) {}
  int load_image(const std::string& path) override;
  bool image_size(int image, int& width, int& height) const override;
  void draw_triangles(int image, std::span<const rig_vertex> vertices, std::span<const uint32_t> indices,
                      rig_blend blend) override;
  // Through the pixel program "rig_two_colour" (registered on first use), the game's own program put back after.
  void draw_triangles_two_colour(int image, std::span<const rig_vertex> vertices, std::span<const uint32_t> indices,
                                 rig_blend blend, const rig_color& dark) override;
  gfx::renderer& renderer() { return r_; }
  // Page images alive in the renderer (each stays for the host's life unless someone deletes it).
  size_t pages_loaded() const;

 private:
  gfx::renderer& r_;
  std::unordered_map<std::string, int> pages_;
  std::vector<gfx::vertex> vertices_;  // reused between draws
  std::vector<int> indices_;
};

gfx::blend_mode to_gfx_blend(rig_blend blend);

}  // namespace engine
