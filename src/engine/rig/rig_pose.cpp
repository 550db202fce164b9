// Bone world transforms and constraints (see rig_pose.hpp). Matrices are [[a, b], [c, d]] acting on column
// vectors: world = M·local + (world_x, world_y). Angles are degrees in the data, radians inside the maths.
#include "engine/rig/rig_pose.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr double RAD = std::numbers::pi / 180;
constexpr double DEG = 180 / std::numbers::pi;

struct mat {
  double a = 1, b = 0, c = 0, d = 1, x = 0, y = 0;
};

mat world_of(const rig_bone_pose& p) { return {p.a, p.b, p.c, p.d, p.world_x, p.world_y}; }

// The frame a bone's locals live in: its parent's world transform, or the skeleton's scale for the root.
mat parent_frame(const rig_data& data, const std::vector<rig_bone_pose>& bones, int index, double sx, double sy) {
  const int parent = data.bones[index].parent;
  if (parent < 0) return {sx, 0, 0, sy, 0, 0};
  return world_of(bones[parent]);
}

void set_matrix(rig_bone_pose& p, double a, double b, double c, double d) {
  p.a = a;
  p.b = b;
  p.c = c;
  p.d = d;
}

}  // namespace

double wrap_degrees(double deg) {
  if (!std::isfinite(deg)) return 0;
  deg = std::fmod(deg, 360.0);
  if (deg > 180) deg -= 360;
  if (deg < -180) deg += 360;
  return deg;
}

void update_bone(const rig_data& data, std::vector<rig_bone_pose>& bones, int index, double sx, double sy) {
  rig_bone_pose& p = bones[index];
  const rig_bone_data& bd = data.bones[index];
  const double rx = (p.arotation + p.ashear_x) * RAD, ry = (p.arotation + 90 + p.ashear_y) * RAD;
  const double la = std::cos(rx) * p.ascale_x, lb = std::cos(ry) * p.ascale_y;
  const double lc = std::sin(rx) * p.ascale_x, ld = std::sin(ry) * p.ascale_y;
  if (bd.parent < 0) {
    set_matrix(p, la * sx, lb * sx, lc * sy, ld * sy);
    p.world_x = p.ax * sx;
    p.world_y = p.ay * sy;
    return;
  }
  const rig_bone_pose& par = bones[bd.parent];
  const double pa = par.a, pb = par.b, pc = par.c, pd = par.d;
  p.world_x = pa * p.ax + pb * p.ay + par.world_x;
  p.world_y = pc * p.ax + pd * p.ay + par.world_y;
  switch (bd.mode) {
    case rig_transform_mode::normal:
      set_matrix(p, pa * la + pb * lc, pa * lb + pb * ld, pc * la + pd * lc, pc * lb + pd * ld);
      return;
    case rig_transform_mode::only_translation:
      set_matrix(p, la * sx, lb * sx, lc * sy, ld * sy);
      return;
    case rig_transform_mode::no_rotation_or_reflection: {
      double qa = pa, qb = pb, qc = pc, qd = pd, prx = 0;
      const double q = pa * pa + pc * pc;
      if (q > 1e-4) {
        const double k = std::fabs(pa * pd - pb * pc) / q;
        qa = pa / sx;
        qc = pc / sy;
        qb = qc * k;
        qd = qa * k;
        prx = std::atan2(qc, qa) * DEG;
      } else {
        qa = 0;
        qc = 0;
        prx = 90 - std::atan2(pd, pb) * DEG;
      }
      const double r1 = (p.arotation + p.ashear_x - prx) * RAD;
      const double r2 = (p.arotation + p.ashear_y - prx + 90) * RAD;
      const double ma = std::cos(r1) * p.ascale_x, mb = std::cos(r2) * p.ascale_y;
      const double mc = std::sin(r1) * p.ascale_x, md = std::sin(r2) * p.ascale_y;
      set_matrix(p, sx * (qa * ma - qb * mc), sx * (qa * mb - qb * md), sy * (qc * ma + qd * mc),
                 sy * (qc * mb + qd * md));
      return;
    }
    case rig_transform_mode::no_scale:
    case rig_transform_mode::no_scale_or_reflection: {
      const double cr = std::cos(p.arotation * RAD), sr = std::sin(p.arotation * RAD);
      double za = (pa * cr + pb * sr) / sx;
      double zc = (pc * cr + pd * sr) / sy;
      double s = std::sqrt(za * za + zc * zc);
      if (s > 1e-5) {
        za /= s;
        zc /= s;
      }
      s = std::sqrt(za * za + zc * zc);
      if (bd.mode == rig_transform_mode::no_scale && ((pa * pd - pb * pc < 0) != (sx * sy < 0))) s = -s;
      const double r2 = std::numbers::pi / 2 + std::atan2(zc, za);
      const double zb = std::cos(r2) * s, zd = std::sin(r2) * s;
      const double sa = std::cos(p.ashear_x * RAD) * p.ascale_x, sb = std::cos((90 + p.ashear_y) * RAD) * p.ascale_y;
      const double sc = std::sin(p.ashear_x * RAD) * p.ascale_x, sd = std::sin((90 + p.ashear_y) * RAD) * p.ascale_y;
      set_matrix(p, sx * (za * sa + zb * sc), sx * (za * sb + zb * sd), sy * (zc * sa + zd * sc),
                 sy * (zc * sb + zd * sd));
      return;
    }
  }
}

namespace {

// Turns one bone so that its x axis points at (tx, ty), in the frame of its parent; optionally stretches it.
void ik_one(const rig_data& data, std::vector<rig_bone_pose>& bones, int index, double tx, double ty, bool compress,
            bool stretch, bool uniform, double alpha, double sx, double sy) {
  rig_bone_pose& p = bones[index];
  mat f = parent_frame(data, bones, index, sx, sy);
  if (data.bones[index].mode == rig_transform_mode::only_translation) f = {sx, 0, 0, sy, f.x, f.y};
  const double det = f.a * f.d - f.b * f.c;
  if (std::fabs(det) < 1e-12) return;
  const double dx = tx - f.x, dy = ty - f.y;
  const double lx = (f.d * dx - f.b * dy) / det - p.ax;
  const double ly = (f.a * dy - f.c * dx) / det - p.ay;
  double turn = std::atan2(ly, lx) * DEG - p.ashear_x - p.arotation;
  if (p.ascale_x < 0) turn += 180;
  p.arotation += wrap_degrees(turn) * alpha;
  const double length = data.bones[index].length * p.ascale_x;
  if ((compress || stretch) && std::fabs(length) > 1e-4) {
    const double dist = std::sqrt(lx * lx + ly * ly);
    if ((compress && dist < std::fabs(length)) || (stretch && dist > std::fabs(length))) {
      const double s = (dist / std::fabs(length) - 1) * alpha + 1;
      p.ascale_x *= s;
      if (uniform) p.ascale_y *= s;
    }
  }
  update_bone(data, bones, index, sx, sy);
}

// Two bones, parent and child: the triangle parent origin, elbow (child origin), target by the law of cosines;
// the parent turns so the elbow lands on the bend side, then the child aims at the target.
void ik_two(const rig_data& data, std::vector<rig_bone_pose>& bones, int parent, int child, double tx, double ty,
            bool bend_positive, bool stretch, bool uniform, double softness, double alpha, double sx, double sy) {
  rig_bone_pose& p = bones[parent];
  const rig_bone_pose& c = bones[child];
  const double ex = c.world_x - p.world_x, ey = c.world_y - p.world_y;
  double l1 = std::sqrt(ex * ex + ey * ey);
  double l2 = data.bones[child].length * std::sqrt(c.a * c.a + c.c * c.c);
  if (l1 < 1e-6) {
    ik_one(data, bones, parent, tx, ty, false, false, false, alpha, sx, sy);
    update_bone(data, bones, child, sx, sy);
    ik_one(data, bones, child, tx, ty, false, false, false, alpha, sx, sy);
    return;
  }
  double vx = tx - p.world_x, vy = ty - p.world_y;
  double dist = std::sqrt(vx * vx + vy * vy);
  // Softness: from `softness` short of full reach the chain straightens gradually instead of snapping; the
  // target is pulled in by e² / 4s over the 2s after that point (then by s), so the reach grows smoothly.
  if (softness > 0 && dist > 1e-9) {
    const double e = dist - (l1 + l2) + softness;
    if (e > 0) {
      const double cut = e < 2 * softness ? e * e / (4 * softness) : softness;
      const double k = (dist - cut) / dist;
      vx *= k;
      vy *= k;
      tx = p.world_x + vx;
      ty = p.world_y + vy;
      dist -= cut;
    }
  }
  if (stretch && l2 > 0 && dist > l1 + l2) {
    const double s = (dist / (l1 + l2) - 1) * alpha + 1;
    p.ascale_x *= s;
    if (uniform) p.ascale_y *= s;
    l1 *= s;
    l2 *= s;
  }
  double cos_a = dist < 1e-9 ? 1 : (l1 * l1 + dist * dist - l2 * l2) / (2 * l1 * dist);
  cos_a = std::clamp(cos_a, -1.0, 1.0);
  const double angle_a = std::acos(cos_a);
  // Positive bend: the child turns counter-clockwise from the parent, so the elbow sits clockwise of the target
  // line. A reflected parent frame reverses what counter-clockwise means.
  const mat f = parent_frame(data, bones, parent, sx, sy);
  const bool reflected = f.a * f.d - f.b * f.c < 0;
  double bend = bend_positive ? 1 : -1;
  if ((p.a * p.d - p.b * p.c < 0) != reflected) bend = -bend;
  const double want = std::atan2(vy, vx) - bend * angle_a;
  double turn = wrap_degrees((want - std::atan2(ey, ex)) * DEG);
  if (reflected) turn = -turn;
  p.arotation += turn * alpha;
  update_bone(data, bones, parent, sx, sy);
  update_bone(data, bones, child, sx, sy);
  ik_one(data, bones, child, tx, ty, false, false, false, alpha, sx, sy);
}

void rotate_matrix(rig_bone_pose& b, double r) {
  const double cs = std::cos(r), sn = std::sin(r);
  const double a = b.a, bb = b.b, c = b.c, d = b.d;
  set_matrix(b, cs * a - sn * c, cs * bb - sn * d, sn * a + cs * c, sn * bb + cs * d);
}

void apply_transform_constraint(std::vector<rig_bone_pose>& bones, const rig_transform_constraint_data& t) {
  const rig_bone_pose& target = bones[t.target];
  const double ta = target.a, tb = target.b, tc = target.c, td = target.d;
  const bool reflect = ta * td - tb * tc < 0;
  const double off_rot = (reflect ? -t.offset_rotation : t.offset_rotation) * RAD;
  const double off_shear = (reflect ? -t.offset_shear_y : t.offset_shear_y) * RAD;
  for (int bi : t.bones) {
    if (bi == t.target) continue;
    rig_bone_pose& b = bones[bi];
    if (t.rotate_mix != 0) {
      double r = std::atan2(tc, ta) - std::atan2(b.c, b.a) + off_rot;
      rotate_matrix(b, wrap_degrees(r * DEG) * RAD * t.rotate_mix);
    }
    if (t.translate_mix != 0) {
      const double px = ta * t.offset_x + tb * t.offset_y + target.world_x;
      const double py = tc * t.offset_x + td * t.offset_y + target.world_y;
      b.world_x += (px - b.world_x) * t.translate_mix;
      b.world_y += (py - b.world_y) * t.translate_mix;
    }
    if (t.scale_mix != 0) {
      double s = std::sqrt(b.a * b.a + b.c * b.c);
      if (s > 1e-5) {
        s = (s + (std::sqrt(ta * ta + tc * tc) - s + t.offset_scale_x) * t.scale_mix) / s;
        b.a *= s;
        b.c *= s;
      }
      s = std::sqrt(b.b * b.b + b.d * b.d);
      if (s > 1e-5) {
        s = (s + (std::sqrt(tb * tb + td * td) - s + t.offset_scale_y) * t.scale_mix) / s;
        b.b *= s;
        b.d *= s;
      }
    }
    if (t.shear_mix > 0) {
      const double by = std::atan2(b.d, b.b);
      double r = std::atan2(td, tb) - std::atan2(tc, ta) - (by - std::atan2(b.c, b.a));
      r = wrap_degrees(r * DEG) * RAD;
      r = by + (r + off_shear) * t.shear_mix;
      const double s = std::sqrt(b.b * b.b + b.d * b.d);
      b.b = std::cos(r) * s;
      b.d = std::sin(r) * s;
    }
  }
}

// A path as a chain of cubic Bézier curves, measured by sampling so that distances along it are arc lengths
// (constant speed, whatever the handles do).
class path_shape {
 public:
  static constexpr int SAMPLES = 16;  // per curve

  path_shape(const std::vector<double>& w, int points, bool closed) {
    const int curves = closed ? points : points - 1;
    for (int k = 0; k < curves; ++k) {
      const int next = (k + 1) % points;
      const double c[8] = {w[(3 * k + 1) * 2],    w[(3 * k + 1) * 2 + 1],    w[(3 * k + 2) * 2],
                           w[(3 * k + 2) * 2 + 1], w[(3 * next) * 2],         w[(3 * next) * 2 + 1],
                           w[(3 * next + 1) * 2],  w[(3 * next + 1) * 2 + 1]};
      curves_.insert(curves_.end(), c, c + 8);
      double px = c[0], py = c[1];
      for (int j = 1; j <= SAMPLES; ++j) {
        double x, y, tx, ty;
        eval(k, static_cast<double>(j) / SAMPLES, x, y, tx, ty);
        length_ += std::hypot(x - px, y - py);
        lengths_.push_back(length_);
        px = x;
        py = y;
      }
    }
    closed_ = closed;
  }
  double length() const { return length_; }

  // Point and tangent angle (radians) at distance d along the path; an open path continues straight past its
  // ends, a closed one wraps round.
  void at(double d, double& x, double& y, double& angle) const {
    if (closed_) {
      d = std::fmod(d, length_);
      if (d < 0) d += length_;
    }
    double tx, ty;
    if (d < 0 || d > length_) {
      const bool start = d < 0;
      eval(start ? 0 : count() - 1, start ? 0 : 1, x, y, tx, ty);
      const double n = std::hypot(tx, ty), over = start ? d : d - length_;
      if (n > 1e-12) {
        x += tx / n * over;
        y += ty / n * over;
      }
      angle = std::atan2(ty, tx);
      return;
    }
    const size_t i = static_cast<size_t>(std::lower_bound(lengths_.begin(), lengths_.end(), d) - lengths_.begin());
    const size_t s = std::min(i, lengths_.size() - 1);
    const double before = s == 0 ? 0 : lengths_[s - 1], span = lengths_[s] - before;
    const double f = span > 1e-12 ? (d - before) / span : 0;
    const int curve = static_cast<int>(s / SAMPLES);
    const double t = ((s % SAMPLES) + f) / SAMPLES;
    eval(curve, t, x, y, tx, ty);
    angle = std::atan2(ty, tx);
  }

 private:
  int count() const { return static_cast<int>(curves_.size() / 8); }
  void eval(int k, double t, double& x, double& y, double& tx, double& ty) const {
    const double* c = &curves_[static_cast<size_t>(k) * 8];
    const double u = 1 - t;
    const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    x = w0 * c[0] + w1 * c[2] + w2 * c[4] + w3 * c[6];
    y = w0 * c[1] + w1 * c[3] + w2 * c[5] + w3 * c[7];
    const double d0 = 3 * u * u, d1 = 6 * u * t, d2 = 3 * t * t;
    tx = d0 * (c[2] - c[0]) + d1 * (c[4] - c[2]) + d2 * (c[6] - c[4]);
    ty = d0 * (c[3] - c[1]) + d1 * (c[5] - c[3]) + d2 * (c[7] - c[5]);
  }
  std::vector<double> curves_;  // 8 numbers per curve: anchor, out-handle, in-handle, anchor
  std::vector<double> lengths_;  // running length at the end of every sample
  double length_ = 0;
  bool closed_ = false;
};

void apply_path_constraint(const rig_data& data, std::vector<rig_bone_pose>& bones,
                           const std::vector<rig_slot_pose>& slots, const rig_path_constraint_data& pc) {
  if (pc.target < 0 || pc.target >= static_cast<int>(slots.size())) return;
  const rig_attachment* att = slots[pc.target].attachment.get();
  if (!att || att->type != rig_attachment_type::path || (pc.rotate_mix == 0 && pc.translate_mix == 0)) return;
  std::vector<double> w;
  attachment_world_vertices(*att, bones[data.slots[pc.target].bone], bones, slots[pc.target].deform, w);
  const int points = att->vertex_count / 3;
  if (points < 2 || w.size() < static_cast<size_t>(att->vertex_count) * 2) return;
  const path_shape path(w, points, att->closed);
  const double total = path.length();
  if (!(total > 1e-9)) return;

  // Distances along the path: the first bone at the position, each next one a gap further.
  const size_t n = pc.bones.size();
  std::vector<double> dist(n + 1), lengths(n);
  dist[0] = pc.position_percent ? pc.position * total : pc.position;
  for (size_t i = 0; i < n; ++i) {
    const rig_bone_pose& b = bones[pc.bones[i]];
    lengths[i] = data.bones[pc.bones[i]].length * std::sqrt(b.a * b.a + b.c * b.c);
    const double gap = pc.spacing_mode == rig_spacing_mode::length  ? lengths[i] + pc.spacing
                       : pc.spacing_mode == rig_spacing_mode::fixed ? pc.spacing
                                                                    : pc.spacing * total;
    dist[i + 1] = dist[i] + gap;
  }
  std::vector<double> px(n + 1), py(n + 1), tangent(n + 1);
  for (size_t i = 0; i <= n; ++i) path.at(dist[i], px[i], py[i], tangent[i]);
  const double offset = pc.offset_rotation * RAD;
  for (size_t i = 0; i < n; ++i) {
    rig_bone_pose& b = bones[pc.bones[i]];
    b.world_x += (px[i] - b.world_x) * pc.translate_mix;
    b.world_y += (py[i] - b.world_y) * pc.translate_mix;
    if (pc.rotate_mix == 0) continue;
    double want = tangent[i];
    if (pc.rotate_mode != rig_rotate_mode::tangent) {
      const double dx = px[i + 1] - px[i], dy = py[i + 1] - py[i];
      if (std::hypot(dx, dy) > 1e-9) want = std::atan2(dy, dx);
      if (pc.rotate_mode == rig_rotate_mode::chain_scale && lengths[i] > 1e-9) {
        const double s = (std::hypot(dx, dy) / lengths[i] - 1) * pc.rotate_mix + 1;
        b.a *= s;
        b.c *= s;
      }
    }
    const double turn = wrap_degrees((want + offset - std::atan2(b.c, b.a)) * DEG) * RAD;
    rotate_matrix(b, turn * pc.rotate_mix);
  }
}

}  // namespace

void attachment_world_vertices(const rig_attachment& att, const rig_bone_pose& bone,
                               const std::vector<rig_bone_pose>& bones, const std::vector<float>& deform,
                               std::vector<double>& out) {
  const int n = att.vertex_count;
  out.assign(static_cast<size_t>(std::max(n, 0)) * 2, 0.0);
  if (!att.weighted()) {
    const bool deformed = deform.size() == att.vertices.size();
    for (int i = 0; i < n && static_cast<size_t>(i * 2 + 1) < att.vertices.size(); ++i) {
      double x = att.vertices[i * 2], y = att.vertices[i * 2 + 1];
      if (deformed) {
        x += deform[i * 2];
        y += deform[i * 2 + 1];
      }
      out[i * 2] = bone.a * x + bone.b * y + bone.world_x;
      out[i * 2 + 1] = bone.c * x + bone.d * y + bone.world_y;
    }
    return;
  }
  const bool deformed = deform.size() == att.deform_length();
  size_t bi = 0, entry = 0;
  for (int i = 0; i < n && bi < att.bones.size(); ++i) {
    const int count = att.bones[bi++];
    double wx = 0, wy = 0;
    for (int k = 0; k < count; ++k, ++bi, ++entry) {
      const rig_bone_pose& wb = bones[att.bones[bi]];
      double x = att.vertices[entry * 3], y = att.vertices[entry * 3 + 1];
      const double weight = att.vertices[entry * 3 + 2];
      if (deformed) {
        x += deform[entry * 2];
        y += deform[entry * 2 + 1];
      }
      wx += (wb.a * x + wb.b * y + wb.world_x) * weight;
      wy += (wb.c * x + wb.d * y + wb.world_y) * weight;
    }
    out[i * 2] = wx;
    out[i * 2 + 1] = wy;
  }
}

void update_world_transforms(const rig_data& data, std::vector<rig_bone_pose>& bones,
                             const std::vector<rig_slot_pose>& slots, const rig_constraints& constraints, double sx,
                             double sy) {
  const std::vector<rig_ik_data>& ik = constraints.ik;
  const std::vector<rig_transform_constraint_data>& transforms = constraints.transforms;
  const std::vector<rig_path_constraint_data>& paths = constraints.paths;
  const int n = static_cast<int>(bones.size());
  for (int i = 0; i < n; ++i) {
    rig_bone_pose& p = bones[i];
    p.ax = p.x;
    p.ay = p.y;
    p.arotation = p.rotation;
    p.ascale_x = p.scale_x;
    p.ascale_y = p.scale_y;
    p.ashear_x = p.shear_x;
    p.ashear_y = p.shear_y;
    update_bone(data, bones, i, sx, sy);
  }
  if (ik.empty() && transforms.empty() && paths.empty()) return;

  // Constraints run in their order; after each, every bone below a constrained one follows it.
  struct step {
    int order, kind, index;
  };
  std::vector<step> steps;
  for (size_t i = 0; i < ik.size(); ++i) steps.push_back({ik[i].order, 0, static_cast<int>(i)});
  for (size_t i = 0; i < transforms.size(); ++i) steps.push_back({transforms[i].order, 1, static_cast<int>(i)});
  for (size_t i = 0; i < paths.size(); ++i) steps.push_back({paths[i].order, 2, static_cast<int>(i)});
  std::stable_sort(steps.begin(), steps.end(), [](const step& a, const step& b) { return a.order < b.order; });
  std::vector<char> moved(n);
  for (const step& s : steps) {
    std::fill(moved.begin(), moved.end(), 0);
    if (s.kind == 0) {
      const rig_ik_data& k = ik[s.index];
      if (k.mix == 0) continue;
      const double tx = bones[k.target].world_x, ty = bones[k.target].world_y;
      if (k.bones.size() == 1)
        ik_one(data, bones, k.bones[0], tx, ty, k.compress, k.stretch, k.uniform, k.mix, sx, sy);
      else
        ik_two(data, bones, k.bones[0], k.bones[1], tx, ty, k.bend_positive, k.stretch, k.uniform, k.softness, k.mix,
               sx, sy);
      for (int b : k.bones) moved[b] = 1;
    } else if (s.kind == 1) {
      const rig_transform_constraint_data& t = transforms[s.index];
      apply_transform_constraint(bones, t);
      for (int b : t.bones) moved[b] = 1;
    } else {
      const rig_path_constraint_data& p = paths[s.index];
      apply_path_constraint(data, bones, slots, p);
      for (int b : p.bones) moved[b] = 1;
    }
    // Parents come before children, so one pass in order reaches every descendant.
    for (int i = 0; i < n; ++i) {
      const int parent = data.bones[i].parent;
      if (moved[i] || parent < 0 || !moved[parent]) continue;
      update_bone(data, bones, i, sx, sy);
      moved[i] = 1;
    }
  }
}

}  // namespace engine
