// The rig player on our software renderer: pages load as renderer images (PNG); triangles go through
// renderer::draw_triangles into whatever target is current (world view applied on the main target), normal
// slots in the blend state in force, the other slot modes in their own.
// Pages are kept by path: the game loads the same rig many times (every menu visit, every fresh copy of a
// stage), and its pages are read-only assets, so one renderer image per page file is enough while any of those
// rigs lives. The host keeps weak references to the rig data drawing from each page (the loader names them);
// release_unused_pages() deletes the pages whose rig data are all gone, and the next load reads the file again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig_host.hpp"

namespace engine {

class rig_gfx_host : public rig_host {
 public:
  explicit rig_gfx_host(gfx::renderer& r) : r_(r) {}
  // Where a page not loaded yet comes from: by default its file is decoded here. The game hands in a reader
  // that can take pictures it decoded ahead; the image it returns is the host's from then on (-1: no page).
  void set_page_reader(std::function<int(const std::string& path)> read) { read_ = std::move(read); }
  // The page of that file, loaded now when it is not (as for a rig), so others cutting pieces out of the same
  // file share the one picture; it is let go like any page no rig data draws from.
  int load_image(const std::string& path) override;
  bool image_size(int image, int& width, int& height) const override;
  void draw_triangles(int image, std::span<const rig_vertex> vertices, std::span<const uint32_t> indices,
                      rig_blend blend) override;
  // Through the pixel program "rig_two_colour" (registered on first use), the game's own program put back after.
  void draw_triangles_two_colour(int image, std::span<const rig_vertex> vertices, std::span<const uint32_t> indices,
                                 rig_blend blend, const rig_color& dark) override;
  void pages_used_by(const std::shared_ptr<const rig_data>& data, std::span<const int> images) override;
  // Deletes every page no live rig data draws from, a page no rig data ever claimed included (its rig failed to
  // parse, or it was loaded by hand).
  size_t release_unused_pages() override;
  gfx::renderer& renderer() { return r_; }
  // Page images alive in the renderer.
  size_t pages_loaded() const;

 private:
  struct page {
    int image = -1;
    std::vector<std::weak_ptr<const rig_data>> users;
  };
  gfx::renderer& r_;
  std::function<int(const std::string&)> read_;
  std::unordered_map<std::string, page> pages_;
  std::vector<gfx::vertex> vertices_;  // reused between draws
  std::vector<int> indices_;
};

gfx::blend_mode to_gfx_blend(rig_blend blend);

}  // namespace engine
