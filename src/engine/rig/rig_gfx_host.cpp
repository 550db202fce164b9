// Renderer adapter of the rig player (see rig_gfx_host.hpp).
#include "engine/rig/rig_gfx_host.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
uint8_t channel(float v) {
  // NaN fails this comparison too, so it comes out as 0 along with zero and negative values
  // instead of reaching lround.
  if (!(v > 0)) return 0;
  // Values above 1 are capped first so the result fits a byte: 0.5 gives 127.5, which rounds to
  // 128, and 3.0 gives 255.
  return static_cast<uint8_t>(std::lround(std::min(v, 1.0f) * 255));
}
}  // namespace

gfx::blend_mode to_gfx_blend(rig_blend blend) {
  switch (blend) {
    case rig_blend::additive: return gfx::blend_mode::additive();
    case rig_blend::multiply: return gfx::blend_mode::multiply();
    case rig_blend::screen: return gfx::blend_mode::screen();
    case rig_blend::normal: break;
  }
  return gfx::blend_mode::normal();
}

int rig_gfx_host::load_image(const std::string& path) {
  // A remembered id counts only while the renderer still has that image; if it was deleted
  // meanwhile, the file is loaded again.
  if (auto it = pages_.find(path); it != pages_.end() && r_.image_exists(it->second.image)) return it->second.image;
  const int id = read_ ? read_(path) : r_.image_load_png(path);
  // A failure is not remembered: the next load tries the file again.
  if (id >= 0) pages_[path] = {id, {}};
  return id;
}

void rig_gfx_host::pages_used_by(const std::shared_ptr<const rig_data>& data, std::span<const int> images) {
  if (!data) return;
  for (auto& [path, p] : pages_) {
    if (std::find(images.begin(), images.end(), p.image) == images.end()) continue;
    // Rig data come and go with every menu visit: the gone ones are dropped here, so the list stays short.
    std::erase_if(p.users, [](const std::weak_ptr<const rig_data>& u) { return u.expired(); });
    p.users.push_back(data);
  }
}

size_t rig_gfx_host::release_unused_pages() {
  size_t n = 0;
  // Only a kept page advances the iterator in the body; for a dropped page erase hands back the
  // next one.
  for (auto it = pages_.begin(); it != pages_.end();) {
    page& p = it->second;
    const bool used = std::any_of(p.users.begin(), p.users.end(),
                                  [](const std::weak_ptr<const rig_data>& u) { return !u.expired(); });
    if (used && r_.image_exists(p.image)) {
      ++it;
      continue;
    }
    // The image may already have been deleted elsewhere; then only the entry goes and the count
    // stays as it was.
    if (r_.image_exists(p.image)) {
      r_.image_delete(p.image);
      ++n;
    }
    it = pages_.erase(it);
  }
  return n;
}

size_t rig_gfx_host::pages_loaded() const {
  size_t n = 0;
  for (const auto& [path, p] : pages_) n += r_.image_exists(p.image);
  return n;
}

bool rig_gfx_host::image_size(int image, int& width, int& height) const {
  const gfx::image* im = r_.image_get(image);
  // On false, width and height are left as the caller had them.
  if (!im || im->frames.empty()) return false;
  width = im->w();
  height = im->h();
  return true;
}

void rig_gfx_host::draw_triangles(int image, std::span<const rig_vertex> vertices, std::span<const uint32_t> indices,
                                  rig_blend blend) {
  vertices_.resize(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const rig_vertex& v = vertices[i];
    vertices_[i] = {v.x, v.y, v.u, v.v, {channel(v.r), channel(v.g), channel(v.b), channel(v.a)}};
  }
  indices_.assign(indices.begin(), indices.end());
  // Normal slots draw in the blend state the game has set (it composes rigs into targets with its own); the
  // other slot modes take over for their triangles and the game's state comes back afterwards.
  if (blend == rig_blend::normal) {
    r_.draw_triangles(gfx::tex_ref::of_image(image), vertices_, indices_);
    return;
  }
  const gfx::blend_mode before = r_.get_blend_mode();
  const bool enabled = r_.blend_enabled();
  r_.set_blend_mode(to_gfx_blend(blend));
  r_.set_blend_enabled(true);
  r_.draw_triangles(gfx::tex_ref::of_image(image), vertices_, indices_);
  r_.set_blend_mode(before);
  r_.set_blend_enabled(enabled);
}

void rig_gfx_host::draw_triangles_two_colour(int image, std::span<const rig_vertex> vertices,
                                             std::span<const uint32_t> indices, rig_blend blend,
                                             const rig_color& dark) {
  static constexpr const char* PROGRAM = "rig_two_colour";
  if (!r_.shader_exists(PROGRAM)) {
    r_.shader_register(PROGRAM, [](const gfx::fragment& f, const gfx::shader_inputs& in) {
      const gfx::float4 t = f.texel, c = f.colour;
      // With texel 0.25, colour 1 and dark 0.4 a channel becomes 0.25 + 0.75 · 0.4 = 0.55; a texel
      // channel of 1 takes nothing from dark.
      return gfx::float4{t.r * c.r + (1 - t.r) * in.uniform("dark", 0), t.g * c.g + (1 - t.g) * in.uniform("dark", 1),
                         t.b * c.b + (1 - t.b) * in.uniform("dark", 2), t.a * c.a};
    });
  }
  // Copied into a string of its own, so the name still stands after shader_set has switched the
  // program.
  const std::string before(r_.shader_current());
  r_.shader_set(PROGRAM);
  // The dark colour is a uniform, not vertex data, so it holds for the whole call: slots with
  // different dark colours need separate calls.
  r_.shader_set_uniform("dark", {dark.r, dark.g, dark.b});
  draw_triangles(image, vertices, indices, blend);
  if (before.empty())
    r_.shader_reset();
  else
    r_.shader_set(before);
}

}  // namespace engine
