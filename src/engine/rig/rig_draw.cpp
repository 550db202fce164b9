// Drawing a rig: every slot in draw order turns its region or mesh into screen triangles, batched by page image
// and blend mode, and hands them to the host. Bounding boxes, points, clippings and paths draw nothing.
// Vertex colour = tint × slot colour × attachment colour; the opacity multiplies alpha. The slot's dark colour
// (two-colour tint) is kept in the pose but not drawn: our renderer has no second tint.
#include <cmath>
#include <numbers>

#include "engine/rig/rig.hpp"
#include "engine/rig/rig_pose.hpp"

namespace engine {
namespace {

// Skeleton space (y up) -> screen (y down): turn by the placement angle, flip, move.
struct screen_map {
  double cs = 1, sn = 0, x = 0, y = 0;
  explicit screen_map(const rig_placement& p) {
    const double r = p.angle * std::numbers::pi / 180;
    cs = std::cos(r);
    sn = std::sin(r);
    x = p.x;
    y = p.y;
  }
  void put(rig_vertex& v, double px, double py) const {
    v.x = static_cast<float>(x + cs * px - sn * py);
    v.y = static_cast<float>(y - (sn * px + cs * py));
  }
};

class batcher {
 public:
  explicit batcher(rig_host& host) : host_(host) {}
  ~batcher() { flush(); }
  // Room for n more vertices of this image and blend; returns the index of the first.
  uint32_t begin(int image, rig_blend blend, size_t n) {
    if (image != image_ || blend != blend_) flush();
    image_ = image;
    blend_ = blend;
    const uint32_t first = static_cast<uint32_t>(vertices.size());
    vertices.resize(vertices.size() + n);
    return first;
  }
  void flush() {
    if (!indices.empty() && image_ >= 0) host_.draw_triangles(image_, vertices, indices, blend_);
    vertices.clear();
    indices.clear();
  }
  std::vector<rig_vertex> vertices;
  std::vector<uint32_t> indices;

 private:
  rig_host& host_;
  int image_ = -1;
  rig_blend blend_ = rig_blend::normal;
};

}  // namespace

void rig::draw(rig_host& host, const rig_placement& at, uint32_t tint, double alpha) const {
  if (!data_ || !(alpha > 0)) return;
  const std::vector<rig_bone_pose>* bones = &bones_;
  std::vector<rig_bone_pose> scaled;
  if (at.xscale != placement_.xscale || at.yscale != placement_.yscale) {
    scaled = bones_;
    update_world_transforms(*data_, scaled, slots_, {ik_, transforms_, paths_}, at.xscale, at.yscale);
    bones = &scaled;
  }
  const screen_map map(at);
  const float tr = ((tint >> 16) & 0xFF) / 255.0f, tg = ((tint >> 8) & 0xFF) / 255.0f, tb = (tint & 0xFF) / 255.0f;
  const float ta = static_cast<float>(std::min(alpha, 1.0));
  batcher out(host);
  std::vector<double> world;
  for (int slot : draw_order_) {
    const rig_slot_pose& s = slots_[slot];
    const rig_attachment* att = s.attachment.get();
    if (!att || att->image < 0) continue;
    if (att->type != rig_attachment_type::region && att->type != rig_attachment_type::mesh) continue;
    const float r = tr * s.color.r * att->color.r, g = tg * s.color.g * att->color.g;
    const float b = tb * s.color.b * att->color.b, a = ta * s.color.a * att->color.a;
    if (a <= 0) continue;
    const rig_bone_pose& bone = (*bones)[data_->slots[slot].bone];
    const rig_blend blend = data_->slots[slot].blend;
    auto colour = [&](rig_vertex& v) {
      v.r = r;
      v.g = g;
      v.b = b;
      v.a = a;
    };

    if (att->type == rig_attachment_type::region) {
      const uint32_t first = out.begin(att->image, blend, 4);
      for (int k = 0; k < 4; ++k) {
        rig_vertex& v = out.vertices[first + k];
        const double px = att->corners[k * 2], py = att->corners[k * 2 + 1];
        map.put(v, bone.a * px + bone.b * py + bone.world_x, bone.c * px + bone.d * py + bone.world_y);
        v.u = att->corner_uvs[k * 2];
        v.v = att->corner_uvs[k * 2 + 1];
        colour(v);
      }
      for (uint32_t k : {0u, 1u, 2u, 2u, 3u, 0u}) out.indices.push_back(first + k);
      continue;
    }

    // Mesh: world vertices from the slot's bone (plain) or from the weighted bones, deform offsets added first.
    const int n = att->vertex_count;
    if (n <= 0 || att->triangles.empty()) continue;
    attachment_world_vertices(*att, bone, *bones, s.deform, world);
    const uint32_t first = out.begin(att->image, blend, static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      rig_vertex& v = out.vertices[first + i];
      map.put(v, world[i * 2], world[i * 2 + 1]);
      v.u = att->uvs[i * 2];
      v.v = att->uvs[i * 2 + 1];
      colour(v);
    }
    for (uint32_t t : att->triangles) out.indices.push_back(first + t);
  }
}

void rig::draw_frame(rig_host& host, const std::string& animation, double frame, double fps, const rig_placement& at,
                     uint32_t tint, double alpha) const {
  if (!data_) return;
  rig still = *this;
  still.set_placement(at);
  still.set_animation(animation, true);
  still.set_image_index(frame, fps);
  still.draw(host, at, tint, alpha);
}

}  // namespace engine
