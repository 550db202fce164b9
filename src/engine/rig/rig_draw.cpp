// Drawing a rig: every slot in draw order turns its region or mesh into screen triangles, batched by page image,
// blend mode and dark colour, and hands them to the host. Bounding boxes, points and paths draw nothing.
// Vertex colour = tint × slot colour × attachment colour; the opacity multiplies alpha. A slot with a dark colour
// (two-colour tint) goes to the host's two-colour draw. A clipping attachment clips every slot after it, up to and
// including its end slot, to its polygon.
#include <algorithm>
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
  // Room for n more vertices of this image, blend and dark colour; returns the index of the first.
  uint32_t begin(int image, rig_blend blend, const rig_color* dark, size_t n) {
    const bool two = dark != nullptr;
    if (image != image_ || blend != blend_ || two != two_ || (two && !(*dark == dark_))) flush();
    image_ = image;
    blend_ = blend;
    two_ = two;
    if (two) dark_ = *dark;
    const uint32_t first = static_cast<uint32_t>(vertices.size());
    vertices.resize(vertices.size() + n);
    return first;
  }
  void flush() {
    if (!indices.empty() && image_ >= 0) {
      if (two_)
        host_.draw_triangles_two_colour(image_, vertices, indices, blend_, dark_);
      else
        host_.draw_triangles(image_, vertices, indices, blend_);
    }
    vertices.clear();
    indices.clear();
  }
  std::vector<rig_vertex> vertices;
  std::vector<uint32_t> indices;

 private:
  rig_host& host_;
  int image_ = -1;
  rig_blend blend_ = rig_blend::normal;
  bool two_ = false;
  rig_color dark_{0, 0, 0, 1};
};

// A clipping polygon in screen space as convex pieces (the polygon itself when it is convex, else the triangles
// of an ear-clipping), each wound counter-clockwise in screen coordinates.
class clipper {
 public:
  bool active() const { return active_; }
  int end_slot() const { return end_; }

  void start(const std::vector<double>& screen_xy, int end_slot) {
    active_ = true;
    end_ = end_slot;
    pieces_.clear();
    std::vector<pt> poly;
    for (size_t i = 0; i + 1 < screen_xy.size(); i += 2) poly.push_back({screen_xy[i], screen_xy[i + 1]});
    // Drop repeated points; what is left must enclose something.
    poly.erase(std::unique(poly.begin(), poly.end(), [](pt a, pt b) { return a.x == b.x && a.y == b.y; }), poly.end());
    if (poly.size() > 1 && poly.front().x == poly.back().x && poly.front().y == poly.back().y) poly.pop_back();
    if (poly.size() < 3 || std::fabs(area(poly)) < 1e-9) return;
    if (area(poly) < 0) std::reverse(poly.begin(), poly.end());
    if (convex(poly)) {
      pieces_.push_back(poly);
      return;
    }
    ear_clip(poly);
  }
  void end() {
    active_ = false;
    end_ = -1;
    pieces_.clear();
  }

  // Clips the triangles (by index into v) to the polygon; the result replaces them, colours and uvs carried
  // along the edges. Nothing is left when the polygon is empty.
  void clip(std::vector<rig_vertex>& v, std::vector<uint32_t>& idx) const {
    std::vector<rig_vertex> out_v;
    std::vector<uint32_t> out_i;
    std::vector<rig_vertex> poly, next;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      if (idx[t] >= v.size() || idx[t + 1] >= v.size() || idx[t + 2] >= v.size()) continue;
      for (const std::vector<pt>& piece : pieces_) {
        poly = {v[idx[t]], v[idx[t + 1]], v[idx[t + 2]]};
        for (size_t e = 0; e < piece.size() && !poly.empty(); ++e) {
          const pt a = piece[e], b = piece[(e + 1) % piece.size()];
          next.clear();
          for (size_t k = 0; k < poly.size(); ++k) {
            const rig_vertex& p = poly[k];
            const rig_vertex& q = poly[(k + 1) % poly.size()];
            const double sp = side(a, b, p), sq = side(a, b, q);
            if (sp >= 0) next.push_back(p);
            if ((sp >= 0) != (sq >= 0)) next.push_back(lerp(p, q, sp / (sp - sq)));
          }
          poly.swap(next);
        }
        if (poly.size() < 3) continue;
        const uint32_t first = static_cast<uint32_t>(out_v.size());
        out_v.insert(out_v.end(), poly.begin(), poly.end());
        for (uint32_t k = 1; k + 1 < poly.size(); ++k) {
          out_i.push_back(first);
          out_i.push_back(first + k);
          out_i.push_back(first + k + 1);
        }
      }
    }
    v.swap(out_v);
    idx.swap(out_i);
  }

 private:
  struct pt {
    double x, y;
  };
  // Twice the signed area over two; its sign agrees with cross(), which is all the pieces need.
  static double area(const std::vector<pt>& p) {
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
      const pt a = p[i], b = p[(i + 1) % p.size()];
      s += a.x * b.y - b.x * a.y;
    }
    return s / 2;
  }
  static double cross(pt a, pt b, pt c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
  static double side(pt a, pt b, const rig_vertex& p) { return cross(a, b, {p.x, p.y}); }
  static bool convex(const std::vector<pt>& p) {
    for (size_t i = 0; i < p.size(); ++i)
      if (cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < 0) return false;
    return true;
  }
  static rig_vertex lerp(const rig_vertex& p, const rig_vertex& q, double f) {
    auto mix = [f](float a, float b) { return static_cast<float>(a + (b - a) * f); };
    return {mix(p.x, q.x), mix(p.y, q.y), mix(p.u, q.u), mix(p.v, q.v),
            mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b), mix(p.a, q.a)};
  }
  void ear_clip(std::vector<pt> poly) {
    while (poly.size() > 3) {
      bool cut = false;
      for (size_t i = 0; i < poly.size() && !cut; ++i) {
        const size_t ia = (i + poly.size() - 1) % poly.size(), ic = (i + 1) % poly.size();
        const pt a = poly[ia], b = poly[i], c = poly[ic];
        if (cross(a, b, c) <= 0) continue;  // a reflex corner is no ear
        bool inside = false;
        for (size_t k = 0; k < poly.size() && !inside; ++k) {
          if (k == ia || k == i || k == ic) continue;
          const pt p = poly[k];
          inside = cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
        }
        if (inside) continue;
        pieces_.push_back({a, b, c});
        poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(i));
        cut = true;
      }
      if (!cut) return;  // self-intersecting: what is cut so far is all that clips
    }
    if (cross(poly[0], poly[1], poly[2]) > 0) pieces_.push_back(poly);
  }

  bool active_ = false;
  int end_ = -1;
  std::vector<std::vector<pt>> pieces_;
};

}  // namespace

void rig::draw(rig_host& host, const rig_placement& at, uint32_t tint, double alpha) const {
  if (!data_ || !(alpha > 0)) return;
  const std::vector<rig_bone_pose>* bones = &bones_;
  std::vector<rig_bone_pose> scaled;
  if (at.xscale != placement_.xscale || at.yscale != placement_.yscale) {
    scaled = bones_;
    update_world_transforms(*data_, scaled, slots_,
                            {ik_, transforms_, paths_, &bone_active_, &ik_active_, &transform_active_, &path_active_},
                            at.xscale, at.yscale);
    bones = &scaled;
  }
  const screen_map map(at);
  const float tr = ((tint >> 16) & 0xFF) / 255.0f, tg = ((tint >> 8) & 0xFF) / 255.0f, tb = (tint & 0xFF) / 255.0f;
  const float ta = static_cast<float>(std::min(alpha, 1.0));
  batcher out(host);
  clipper clip;
  std::vector<double> world;
  std::vector<rig_vertex> verts;
  std::vector<uint32_t> tris;

  // One slot's triangles in screen space, before any clipping; false when it draws nothing.
  auto slot_triangles = [&](int slot, const rig_attachment& att) {
    const rig_slot_pose& s = slots_[slot];
    const float r = tr * s.color.r * att.color.r, g = tg * s.color.g * att.color.g;
    const float b = tb * s.color.b * att.color.b, a = ta * s.color.a * att.color.a;
    if (a <= 0) return false;
    const rig_bone_pose& bone = (*bones)[data_->slots[slot].bone];
    verts.clear();
    tris.clear();
    if (att.type == rig_attachment_type::region) {
      verts.resize(4);
      for (int k = 0; k < 4; ++k) {
        const double px = att.corners[k * 2], py = att.corners[k * 2 + 1];
        map.put(verts[k], bone.a * px + bone.b * py + bone.world_x, bone.c * px + bone.d * py + bone.world_y);
        verts[k].u = att.corner_uvs[k * 2];
        verts[k].v = att.corner_uvs[k * 2 + 1];
      }
      tris = {0, 1, 2, 2, 3, 0};
    } else {
      // Mesh: world vertices from the slot's bone (plain) or the weighted bones, deform offsets added first.
      const int n = att.vertex_count;
      if (n <= 0 || att.triangles.empty()) return false;
      attachment_world_vertices(att, bone, *bones, s.deform, world);
      verts.resize(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        map.put(verts[i], world[i * 2], world[i * 2 + 1]);
        verts[i].u = att.uvs[i * 2];
        verts[i].v = att.uvs[i * 2 + 1];
      }
      tris = att.triangles;
    }
    for (rig_vertex& v : verts) {
      v.r = r;
      v.g = g;
      v.b = b;
      v.a = a;
    }
    return true;
  };

  for (int slot : draw_order_) {
    const rig_slot_pose& s = slots_[slot];
    // A slot on a bone the skin leaves out draws nothing (a clipping it ends still ends).
    const rig_attachment* att = bone_active_[data_->slots[slot].bone] ? s.attachment.get() : nullptr;
    if (att && att->type == rig_attachment_type::clipping && !clip.active()) {
      // A clipping that starts inside another is ignored, as is its end.
      attachment_world_vertices(*att, (*bones)[data_->slots[slot].bone], *bones, s.deform, world);
      std::vector<double> screen(world.size());
      for (size_t i = 0; i + 1 < world.size(); i += 2) {
        rig_vertex v;
        map.put(v, world[i], world[i + 1]);
        screen[i] = v.x;
        screen[i + 1] = v.y;
      }
      clip.start(screen, att->clip_end);
      continue;
    }
    const bool drawable = att && att->image >= 0 &&
                          (att->type == rig_attachment_type::region || att->type == rig_attachment_type::mesh);
    if (drawable && slot_triangles(slot, *att)) {
      if (clip.active()) clip.clip(verts, tris);
      if (!tris.empty()) {
        const rig_slot_data& sd = data_->slots[slot];
        const uint32_t first = out.begin(att->image, sd.blend, sd.has_dark ? &s.dark : nullptr, verts.size());
        std::copy(verts.begin(), verts.end(), out.vertices.begin() + first);
        for (uint32_t t : tris) out.indices.push_back(first + t);
      }
    }
    if (clip.active() && slot == clip.end_slot()) clip.end();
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
