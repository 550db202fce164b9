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
  p.applied_valid = true;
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

// Sets a bone's applied locals and computes its world transform from them.
void pose_bone(const rig_data& data, std::vector<rig_bone_pose>& bones, int index, double x, double y,
               double rotation, double scale_x, double scale_y, double shear_x, double shear_y, double sx,
               double sy) {
  rig_bone_pose& p = bones[index];
  p.ax = x;
  p.ay = y;
  p.arotation = rotation;
  p.ascale_x = scale_x;
  p.ascale_y = scale_y;
  p.ashear_x = shear_x;
  p.ashear_y = shear_y;
  update_bone(data, bones, index, sx, sy);
}

// A bone posed again from its own (animated) locals, whatever a constraint did to it before.
void pose_from_locals(const rig_data& data, std::vector<rig_bone_pose>& bones, int index, double sx, double sy) {
  const rig_bone_pose& p = bones[index];
  pose_bone(data, bones, index, p.x, p.y, p.rotation, p.scale_x, p.scale_y, p.shear_x, p.shear_y, sx, sy);
}

// Reads the applied locals back from the world transform, relative to the parent's frame: position, rotation,
// both scales and the y shear (x shear folds into the rotation). What a constraint that works on locals sees of
// a bone another constraint moved in world space.
void read_back_locals(const rig_data& data, std::vector<rig_bone_pose>& bones, int index, double sx, double sy) {
  rig_bone_pose& p = bones[index];
  p.applied_valid = true;
  const mat f = parent_frame(data, bones, index, sx, sy);
  const double det = f.a * f.d - f.b * f.c;
  if (!(std::fabs(det) > 1e-12)) return;
  const double dx = p.world_x - f.x, dy = p.world_y - f.y;
  p.ax = (dx * f.d - dy * f.b) / det;
  p.ay = (dy * f.a - dx * f.c) / det;
  // The local matrix: the parent's inverse times the world one.
  const double ra = (f.d * p.a - f.b * p.c) / det, rb = (f.d * p.b - f.b * p.d) / det;
  const double rc = (f.a * p.c - f.c * p.a) / det, rd = (f.a * p.d - f.c * p.b) / det;
  p.ashear_x = 0;
  p.ascale_x = std::hypot(ra, rc);
  if (p.ascale_x > 1e-4) {
    const double ldet = ra * rd - rb * rc;
    p.ascale_y = ldet / p.ascale_x;
    p.ashear_y = std::atan2(ra * rb + rc * rd, ldet) * DEG;
    p.arotation = std::atan2(rc, ra) * DEG;
  } else {
    p.ascale_x = 0;
    p.ascale_y = std::hypot(rb, rd);
    p.ashear_y = 0;
    p.arotation = 90 - std::atan2(rd, rb) * DEG;
  }
}

void make_applied_valid(const rig_data& data, std::vector<rig_bone_pose>& bones, int index, double sx, double sy) {
  if (!bones[index].applied_valid) read_back_locals(data, bones, index, sx, sy);
}

// One bone turned so that its x axis points at (tx, ty), mixed by alpha; compress and stretch scale it along x
// (and y too when uniform) to reach the target. The target is taken into the frame the bone's locals live in;
// a bone that does not inherit rotation measures its turn from the parent's rotation it ignores.
void ik_one(const rig_data& data, std::vector<rig_bone_pose>& bones, int index, double tx, double ty, bool compress,
            bool stretch, bool uniform, double alpha, double sx, double sy) {
  make_applied_valid(data, bones, index, sx, sy);
  const rig_bone_pose& p = bones[index];
  const rig_transform_mode mode = data.bones[index].mode;
  const mat f = parent_frame(data, bones, index, sx, sy);
  double pa = f.a, pb = f.b, pc = f.c, pd = f.d;
  double turn = -p.ashear_x - p.arotation, lx = 0, ly = 0;
  if (mode == rig_transform_mode::only_translation) {
    lx = tx - p.world_x;
    ly = ty - p.world_y;
  } else {
    if (mode == rig_transform_mode::no_rotation_or_reflection) {
      const double q = pa * pa + pc * pc;
      if (q > 1e-12) {
        const double k = std::fabs(pa * pd - pb * pc) / q;
        const double qa = pa / sx, qc = pc / sy;
        pb = -qc * k * sx;
        pd = qa * k * sy;
        turn += std::atan2(qc, qa) * DEG;
      }
    }
    const double det = pa * pd - pb * pc;
    if (!(std::fabs(det) > 1e-12)) return;
    const double x = tx - f.x, y = ty - f.y;
    lx = (x * pd - y * pb) / det - p.ax;
    ly = (y * pa - x * pc) / det - p.ay;
  }
  turn += std::atan2(ly, lx) * DEG;
  if (p.ascale_x < 0) turn += 180;
  turn = wrap_degrees(turn);
  double scale_x = p.ascale_x, scale_y = p.ascale_y;
  if (compress || stretch) {
    if (mode == rig_transform_mode::no_scale || mode == rig_transform_mode::no_scale_or_reflection) {
      lx = tx - p.world_x;
      ly = ty - p.world_y;
    }
    const double reach = data.bones[index].length * scale_x, dist = std::hypot(lx, ly);
    if (((compress && dist < reach) || (stretch && dist > reach)) && reach > 1e-4) {
      const double s = (dist / reach - 1) * alpha + 1;
      scale_x *= s;
      if (uniform) scale_y *= s;
    }
  }
  pose_bone(data, bones, index, p.ax, p.ay, p.arotation + turn * alpha, scale_x, scale_y, p.ashear_x, p.ashear_y,
            sx, sy);
}

// Two bones, parent and child, solved in the frame the parent's locals live in, where the parent's own scale is
// still a plain (sx, sy) pair. With equal scales the child's tip runs on a circle round the elbow and the law of
// cosines gives both angles; with unequal ones the tip runs on an ellipse, the child's local y offset is dropped
// (it would turn with the ellipse) and the angle comes from where the ellipse meets the circle of the target's
// distance, or from its nearest or farthest point when they do not meet. Both bones then turn by alpha of the
// way from where they are to the solution, each measured against its own rotation. At alpha 0 the child is posed
// again from its own locals.
void ik_two(const rig_data& data, std::vector<rig_bone_pose>& bones, int parent, int child, double tx, double ty,
            int bend, bool stretch, double softness, double alpha, double sx, double sy) {
  if (alpha == 0) {
    pose_from_locals(data, bones, child, sx, sy);
    return;
  }
  make_applied_valid(data, bones, parent, sx, sy);
  make_applied_valid(data, bones, child, sx, sy);
  const rig_bone_pose& p = bones[parent];
  const rig_bone_pose& c = bones[child];
  const double px = p.ax, py = p.ay;
  double psx = p.ascale_x, psy = p.ascale_y, csx = c.ascale_x, stretch_x = psx;
  double parent_flip = 0, child_flip = 0;
  int s2 = 1;
  if (psx < 0) {
    psx = -psx;
    parent_flip = 180;
    s2 = -1;
  }
  if (psy < 0) {
    psy = -psy;
    s2 = -s2;
  }
  if (csx < 0) {
    csx = -csx;
    child_flip = 180;
  }
  const bool uniform = std::fabs(psx - psy) <= 1e-4;
  const double cx = c.ax, cy = uniform ? c.ay : 0;
  const double elbow_x = p.a * cx + p.b * cy + p.world_x, elbow_y = p.c * cx + p.d * cy + p.world_y;

  const mat f = parent_frame(data, bones, parent, sx, sy);
  const double det = f.a * f.d - f.b * f.c;
  if (!(std::fabs(det) > 1e-12)) return;
  // A world point in the parent's local frame, relative to the parent's position.
  auto to_local = [&](double x, double y, double& lx, double& ly) {
    x -= f.x;
    y -= f.y;
    lx = (x * f.d - y * f.b) / det - px;
    ly = (y * f.a - x * f.c) / det - py;
  };
  double ex, ey;
  to_local(elbow_x, elbow_y, ex, ey);
  const double l1 = std::hypot(ex, ey);
  double l2 = data.bones[child].length * csx;
  if (l1 < 1e-4) {
    ik_one(data, bones, parent, tx, ty, false, stretch, false, alpha, sx, sy);
    const rig_bone_pose& c2 = bones[child];
    pose_bone(data, bones, child, cx, cy, 0, c2.ascale_x, c2.ascale_y, c2.ashear_x, c2.ashear_y, sx, sy);
    return;
  }
  double gx, gy;
  to_local(tx, ty, gx, gy);
  double dd = gx * gx + gy * gy;
  // Softness: from `softness` short of full reach the chain straightens gradually; the target is pulled in by
  // e² / 4s over the 2s after that point, and to full reach beyond.
  if (softness != 0) {
    softness *= psx * (csx + 1) / 2;
    const double td = std::sqrt(dd), e = td - l1 - l2 * psx + softness;
    if (e > 0 && td > 0) {
      double q = std::min(1.0, e / (softness * 2)) - 1;
      q = (e - softness * (1 - q * q)) / td;
      gx -= q * gx;
      gy -= q * gy;
      dd = gx * gx + gy * gy;
    }
  }

  double a1 = 0, a2 = 0;  // radians: the parent's angle in its frame, the child's relative to the parent
  if (uniform) {
    l2 *= psx;
    double cos2 = (dd - l1 * l1 - l2 * l2) / (2 * l1 * l2);
    if (!(cos2 >= -1)) {
      cos2 = -1;
    } else if (cos2 > 1) {
      cos2 = 1;
      if (stretch) stretch_x *= (std::sqrt(dd) / (l1 + l2) - 1) * alpha + 1;
    }
    a2 = std::acos(cos2) * bend;
    const double along = l1 + l2 * cos2, across = l2 * std::sin(a2);
    a1 = std::atan2(gy * along - gx * across, gx * along + gy * across);
  } else {
    // Tip of the child at local angle t: (l1 + ea·cos t, eb·sin t) in the parent's turned frame.
    const double ea = psx * l2, eb = psy * l2, ea2 = ea * ea, eb2 = eb * eb, ta = std::atan2(gy, gx);
    bool solved = false;
    // |tip|² = dd as a quadratic in the tip's x (r): (eb² − ea²) r² − 2 eb² l1 r + eb² l1² + ea² dd − ea² eb² = 0;
    // the root nearer the elbow's side is the one the bend keeps.
    const double k0 = eb2 * l1 * l1 + ea2 * dd - ea2 * eb2, k1 = -2 * eb2 * l1, k2 = eb2 - ea2;
    const double disc = k1 * k1 - 4 * k2 * k0;
    if (disc >= 0 && k2 != 0) {
      double q = std::sqrt(disc);
      if (k1 < 0) q = -q;
      q = -(k1 + q) / 2;
      const double r0 = q / k2, r1 = q != 0 ? k0 / q : r0;
      const double r = std::fabs(r0) < std::fabs(r1) ? r0 : r1;
      if (r * r <= dd) {
        const double y = std::sqrt(dd - r * r) * bend;
        a1 = ta - std::atan2(y, r);
        a2 = std::atan2(y / psy, (r - l1) / psx);
        solved = true;
      }
    }
    if (!solved) {
      // Out of reach: the nearest point of the ellipse for a target inside, the farthest for one outside.
      double min_angle = std::numbers::pi, min_x = l1 - ea, min_dist = min_x * min_x, min_y = 0;
      double max_angle = 0, max_x = l1 + ea, max_dist = max_x * max_x, max_y = 0;
      const double turn = ea2 != eb2 ? -ea * l1 / (ea2 - eb2) : 2;
      if (turn >= -1 && turn <= 1) {
        const double t = std::acos(turn), x = ea * std::cos(t) + l1, y = eb * std::sin(t), d2 = x * x + y * y;
        if (d2 < min_dist) {
          min_angle = t;
          min_dist = d2;
          min_x = x;
          min_y = y;
        }
        if (d2 > max_dist) {
          max_angle = t;
          max_dist = d2;
          max_x = x;
          max_y = y;
        }
      }
      if (dd <= (min_dist + max_dist) / 2) {
        a1 = ta - std::atan2(min_y * bend, min_x);
        a2 = min_angle * bend;
      } else {
        a1 = ta - std::atan2(max_y * bend, max_x);
        a2 = max_angle * bend;
      }
    }
  }
  // The child's offset from the parent's axis turns the parent's answer.
  const double offset = std::atan2(cy, cx) * s2;
  const double turn1 = wrap_degrees((a1 - offset) * DEG + parent_flip - p.arotation);
  pose_bone(data, bones, parent, px, py, p.arotation + turn1 * alpha, stretch_x, p.ascale_y, 0, 0, sx, sy);
  const rig_bone_pose& cc = bones[child];
  const double turn2 = wrap_degrees(((a2 + offset) * DEG - cc.ashear_x) * s2 + child_flip - cc.arotation);
  pose_bone(data, bones, child, cx, cy, cc.arotation + turn2 * alpha, cc.ascale_x, cc.ascale_y, cc.ashear_x,
            cc.ashear_y, sx, sy);
}

void rotate_matrix(rig_bone_pose& b, double r) {
  const double cs = std::cos(r), sn = std::sin(r);
  const double a = b.a, bb = b.b, c = b.c, d = b.d;
  set_matrix(b, cs * a - sn * c, cs * bb - sn * d, sn * a + cs * c, sn * bb + cs * d);
}

// World, absolute: each bone's world rotation, position, axis lengths and shear move towards the target's (plus
// the offsets) by the mixes.
void transform_world_absolute(std::vector<rig_bone_pose>& bones, const rig_transform_constraint_data& t) {
  const rig_bone_pose& target = bones[t.target];
  const double ta = target.a, tb = target.b, tc = target.c, td = target.d;
  const double sign = ta * td - tb * tc > 0 ? 1 : -1;
  const double off_rot = t.offset_rotation * sign * RAD, off_shear = t.offset_shear_y * sign * RAD;
  for (int bi : t.bones) {
    if (bi == t.target) continue;
    rig_bone_pose& b = bones[bi];
    bool moved = false;
    if (t.rotate_mix != 0) {
      const double r = std::atan2(tc, ta) - std::atan2(b.c, b.a) + off_rot;
      rotate_matrix(b, wrap_degrees(r * DEG) * RAD * t.rotate_mix);
      moved = true;
    }
    if (t.translate_mix != 0) {
      const double px = ta * t.offset_x + tb * t.offset_y + target.world_x;
      const double py = tc * t.offset_x + td * t.offset_y + target.world_y;
      b.world_x += (px - b.world_x) * t.translate_mix;
      b.world_y += (py - b.world_y) * t.translate_mix;
      moved = true;
    }
    if (t.scale_mix > 0) {
      double s = std::sqrt(b.a * b.a + b.c * b.c);
      if (s > 1e-5) s = (s + (std::sqrt(ta * ta + tc * tc) - s + t.offset_scale_x) * t.scale_mix) / s;
      b.a *= s;
      b.c *= s;
      s = std::sqrt(b.b * b.b + b.d * b.d);
      if (s > 1e-5) s = (s + (std::sqrt(tb * tb + td * td) - s + t.offset_scale_y) * t.scale_mix) / s;
      b.b *= s;
      b.d *= s;
      moved = true;
    }
    if (t.shear_mix > 0) {
      const double by = std::atan2(b.d, b.b);
      double r = std::atan2(td, tb) - std::atan2(tc, ta) - (by - std::atan2(b.c, b.a));
      r = wrap_degrees(r * DEG) * RAD;
      r = by + (r + off_shear) * t.shear_mix;
      const double s = std::sqrt(b.b * b.b + b.d * b.d);
      b.b = std::cos(r) * s;
      b.d = std::sin(r) * s;
      moved = true;
    }
    if (moved) b.applied_valid = false;
  }
}

// World, relative: the target's world rotation, position, scales and shear are added to each bone's own (scaled
// by the mixes) instead of replacing them.
void transform_world_relative(std::vector<rig_bone_pose>& bones, const rig_transform_constraint_data& t) {
  const rig_bone_pose& target = bones[t.target];
  const double ta = target.a, tb = target.b, tc = target.c, td = target.d;
  const double sign = ta * td - tb * tc > 0 ? 1 : -1;
  const double off_rot = t.offset_rotation * sign * RAD, off_shear = t.offset_shear_y * sign * RAD;
  for (int bi : t.bones) {
    if (bi == t.target) continue;
    rig_bone_pose& b = bones[bi];
    bool moved = false;
    if (t.rotate_mix != 0) {
      const double r = std::atan2(tc, ta) + off_rot;
      rotate_matrix(b, wrap_degrees(r * DEG) * RAD * t.rotate_mix);
      moved = true;
    }
    if (t.translate_mix != 0) {
      b.world_x += (ta * t.offset_x + tb * t.offset_y + target.world_x) * t.translate_mix;
      b.world_y += (tc * t.offset_x + td * t.offset_y + target.world_y) * t.translate_mix;
      moved = true;
    }
    if (t.scale_mix > 0) {
      double s = (std::sqrt(ta * ta + tc * tc) - 1 + t.offset_scale_x) * t.scale_mix + 1;
      b.a *= s;
      b.c *= s;
      s = (std::sqrt(tb * tb + td * td) - 1 + t.offset_scale_y) * t.scale_mix + 1;
      b.b *= s;
      b.d *= s;
      moved = true;
    }
    if (t.shear_mix > 0) {
      const double r = wrap_degrees((std::atan2(td, tb) - std::atan2(tc, ta)) * DEG) * RAD;
      const double by = std::atan2(b.d, b.b);
      const double nr = by + (r - std::numbers::pi / 2 + off_shear) * t.shear_mix;
      const double s = std::sqrt(b.b * b.b + b.d * b.d);
      b.b = std::cos(nr) * s;
      b.d = std::sin(nr) * s;
      moved = true;
    }
    if (moved) b.applied_valid = false;
  }
}

// Local: the same on the applied locals (rotation, position, scales, y shear in the parent's frame), then each
// bone is posed again from them. Absolute moves towards the target's locals, relative adds them.
void transform_local(const rig_data& data, std::vector<rig_bone_pose>& bones, const rig_transform_constraint_data& t,
                     double sx, double sy) {
  make_applied_valid(data, bones, t.target, sx, sy);
  const rig_bone_pose target = bones[t.target];
  for (int bi : t.bones) {
    if (bi == t.target) continue;
    make_applied_valid(data, bones, bi, sx, sy);
    const rig_bone_pose& b = bones[bi];
    double rotation = b.arotation, x = b.ax, y = b.ay, scale_x = b.ascale_x, scale_y = b.ascale_y;
    double shear_y = b.ashear_y;
    if (t.relative) {
      if (t.rotate_mix != 0) rotation += (target.arotation + t.offset_rotation) * t.rotate_mix;
      if (t.translate_mix != 0) {
        x += (target.ax + t.offset_x) * t.translate_mix;
        y += (target.ay + t.offset_y) * t.translate_mix;
      }
      if (t.scale_mix > 0) {
        scale_x *= (target.ascale_x - 1 + t.offset_scale_x) * t.scale_mix + 1;
        scale_y *= (target.ascale_y - 1 + t.offset_scale_y) * t.scale_mix + 1;
      }
      if (t.shear_mix > 0) shear_y += (target.ashear_y + t.offset_shear_y) * t.shear_mix;
    } else {
      if (t.rotate_mix != 0) rotation += wrap_degrees(target.arotation - rotation + t.offset_rotation) * t.rotate_mix;
      if (t.translate_mix != 0) {
        x += (target.ax - x + t.offset_x) * t.translate_mix;
        y += (target.ay - y + t.offset_y) * t.translate_mix;
      }
      // The mixed scale comes out as a ratio to the bone's own, and the format poses the bone with that ratio.
      if (t.scale_mix != 0) {
        if (scale_x > 1e-5) scale_x = (scale_x + (target.ascale_x - scale_x + t.offset_scale_x) * t.scale_mix) / scale_x;
        if (scale_y > 1e-5) scale_y = (scale_y + (target.ascale_y - scale_y + t.offset_scale_y) * t.scale_mix) / scale_y;
      }
      if (t.shear_mix != 0) shear_y += wrap_degrees(target.ashear_y - shear_y + t.offset_shear_y) * t.shear_mix;
    }
    pose_bone(data, bones, bi, x, y, rotation, scale_x, scale_y, b.ashear_x, shear_y, sx, sy);
  }
}

void apply_transform_constraint(const rig_data& data, std::vector<rig_bone_pose>& bones,
                                const rig_transform_constraint_data& t, double sx, double sy) {
  if (t.local)
    transform_local(data, bones, t, sx, sy);
  else if (t.relative)
    transform_world_relative(bones, t);
  else
    transform_world_absolute(bones, t);
}

// A path as the format measures it: cubic Bézier curves anchor to anchor. A curve's length is the sum of 4
// chords at equal steps of t; inside a curve a distance is found on 10 chords and the point taken on the curve
// at the t it gives. A path that is not constant speed uses the file's lengths and puts the distance's fraction
// of a curve straight into t.
class path_shape {
 public:
  path_shape(const rig_attachment& att, const std::vector<double>& w) {
    const int points = att.vertex_count / 3;
    const int count = att.closed ? points : points - 1;
    auto at = [&](int vertex, int k) { return w[static_cast<size_t>(vertex) * 2 + k]; };
    for (int k = 0; k < count; ++k) {
      const int next = (k + 1) % points;
      const int v[4] = {3 * k + 1, 3 * k + 2, 3 * next, 3 * next + 1};
      for (int j = 0; j < 4; ++j) {
        curves_.push_back(at(v[j], 0));
        curves_.push_back(at(v[j], 1));
      }
    }
    closed_ = att.closed;
    constant_ = att.constant_speed;
    double total = 0;
    for (int k = 0; k < count; ++k) {
      if (constant_) {
        total += chords(k, 4);
      } else {
        total = k < static_cast<int>(att.lengths.size()) ? att.lengths[k] : total;
      }
      ends_.push_back(total);
    }
  }
  int count() const { return static_cast<int>(ends_.size()); }
  double length() const { return ends_.empty() ? 0 : ends_.back(); }

  // Point and direction (radians) at distance d along the path. An open path goes on straight past its ends
  // along the first handle and the last one; a closed one wraps round.
  void at(double d, double& x, double& y, double& angle) const {
    const double total = length();
    if (closed_) {
      d = std::fmod(d, total);
      if (d < 0) d += total;
    } else if (d < 0 || d > total) {
      const bool before = d < 0;
      const double* c = &curves_[before ? 0 : curves_.size() - 8];
      // Before: from the first anchor along its out-handle; after: from the last anchor away from its in-handle.
      const double ox = before ? c[0] : c[6], oy = before ? c[1] : c[7];
      angle = before ? std::atan2(c[3] - c[1], c[2] - c[0]) : std::atan2(c[7] - c[5], c[6] - c[4]);
      const double over = before ? d : d - total;
      x = ox + over * std::cos(angle);
      y = oy + over * std::sin(angle);
      return;
    }
    int k = 0;
    while (k + 1 < count() && d > ends_[k]) ++k;
    const double start = k == 0 ? 0 : ends_[k - 1], span = ends_[k] - start;
    double t = span > 0 ? (d - start) / span : 0;
    if (constant_) t = reweigh(k, t);
    point(k, t, x, y, angle);
  }

 private:
  void bezier(int k, double t, double& x, double& y) const {
    const double* c = &curves_[static_cast<size_t>(k) * 8];
    const double u = 1 - t;
    const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    x = w0 * c[0] + w1 * c[2] + w2 * c[4] + w3 * c[6];
    y = w0 * c[1] + w1 * c[3] + w2 * c[5] + w3 * c[7];
  }
  double chords(int k, int n) const {
    double length = 0, px = curves_[static_cast<size_t>(k) * 8], py = curves_[static_cast<size_t>(k) * 8 + 1];
    for (int j = 1; j <= n; ++j) {
      double x, y;
      bezier(k, static_cast<double>(j) / n, x, y);
      length += std::hypot(x - px, y - py);
      px = x;
      py = y;
    }
    return length;
  }
  // A fraction of the curve's length to its t, through the 10-chord polyline.
  double reweigh(int k, double f) const {
    double lengths[10], total = 0, px = curves_[static_cast<size_t>(k) * 8], py = curves_[static_cast<size_t>(k) * 8 + 1];
    for (int j = 0; j < 10; ++j) {
      double x, y;
      bezier(k, (j + 1) / 10.0, x, y);
      total += std::hypot(x - px, y - py);
      lengths[j] = total;
      px = x;
      py = y;
    }
    const double d = f * total;
    int s = 0;
    while (s < 9 && d > lengths[s]) ++s;
    const double before = s == 0 ? 0 : lengths[s - 1], span = lengths[s] - before;
    return (s + (span > 0 ? (d - before) / span : 0)) / 10;
  }
  // The point at t and the curve's direction there (near t = 0, the first handle's).
  void point(int k, double t, double& x, double& y, double& angle) const {
    const double* c = &curves_[static_cast<size_t>(k) * 8];
    if (!(t >= 1e-5)) {
      x = c[0];
      y = c[1];
      angle = std::atan2(c[3] - c[1], c[2] - c[0]);
      return;
    }
    bezier(k, t, x, y);
    if (t < 0.001) {
      angle = std::atan2(c[3] - c[1], c[2] - c[0]);
      return;
    }
    const double u = 1 - t;
    const double d0 = 3 * u * u, d1 = 6 * u * t, d2 = 3 * t * t;
    const double tx = d0 * (c[2] - c[0]) + d1 * (c[4] - c[2]) + d2 * (c[6] - c[4]);
    const double ty = d0 * (c[3] - c[1]) + d1 * (c[5] - c[3]) + d2 * (c[7] - c[5]);
    angle = std::atan2(ty, tx);
  }

  std::vector<double> curves_;  // 8 numbers per curve: anchor, out-handle, in-handle, anchor
  std::vector<double> ends_;    // running length at the end of every curve
  bool closed_ = false, constant_ = true;
};

// Bones laid along the path of the target slot. Each bone's spacing is its length (length mode, scaled as the
// bone is in the world), a fixed distance or a fraction of the path; the first bone sits at the position. In
// tangent mode each bone turns to the path's direction where it sits; in the chain modes it points at the next
// point, and (chain with no rotation offset) each next link starts at the previous link's end rather than on
// the path. Chain scale stretches each bone to reach its next point.
void apply_path_constraint(const rig_data& data, std::vector<rig_bone_pose>& bones,
                           const std::vector<rig_slot_pose>& slots, const rig_path_constraint_data& pc) {
  if (pc.target < 0 || pc.target >= static_cast<int>(slots.size())) return;
  const rig_attachment* att = slots[pc.target].attachment.get();
  if (!att || att->type != rig_attachment_type::path || (pc.rotate_mix == 0 && pc.translate_mix == 0)) return;
  std::vector<double> w;
  attachment_world_vertices(*att, bones[data.slots[pc.target].bone], bones, slots[pc.target].deform, w);
  const int points = att->vertex_count / 3;
  if (points < 2 || w.size() < static_cast<size_t>(att->vertex_count) * 2) return;
  const path_shape path(*att, w);
  const double total = path.length();
  if (!(total > 0) || path.count() == 0) return;

  const bool tangents = pc.rotate_mode == rig_rotate_mode::tangent;
  const bool scale = pc.rotate_mode == rig_rotate_mode::chain_scale;
  const size_t n = pc.bones.size(), spaces_count = tangents ? n : n + 1;
  std::vector<double> spaces(spaces_count, 0), lengths(n, 0);
  for (size_t i = 0; i + 1 < spaces_count; ++i) {
    const rig_bone_pose& b = bones[pc.bones[i]];
    const double setup = data.bones[pc.bones[i]].length;
    if (pc.spacing_mode != rig_spacing_mode::length && !scale) {
      spaces[i + 1] = pc.spacing;
      continue;
    }
    if (setup < 1e-5) continue;
    const double world = setup * std::hypot(b.a, b.c);
    if (scale) lengths[i] = world;
    spaces[i + 1] = (pc.spacing_mode == rig_spacing_mode::length ? setup + pc.spacing : pc.spacing) * world / setup;
  }
  if (pc.spacing_mode == rig_spacing_mode::percent)
    for (size_t i = 1; i < spaces_count; ++i) spaces[i] *= total;

  // Points along the path: x, y and the direction where it is wanted.
  std::vector<double> px(n + 1, 0), py(n + 1, 0), angle(n + 1, 0);
  double position = pc.position_percent ? pc.position * total : pc.position;
  for (size_t i = 0; i < spaces_count; ++i) {
    position += spaces[i];
    path.at(position, px[i], py[i], angle[i]);
  }

  double offset = pc.offset_rotation;
  bool tip = false;
  if (offset == 0) {
    tip = pc.rotate_mode == rig_rotate_mode::chain;
  } else {
    const rig_bone_pose& sb = bones[data.slots[pc.target].bone];
    offset *= (sb.a * sb.d - sb.b * sb.c > 0 ? 1 : -1) * RAD;
  }
  double bx = px[0], by = py[0];
  for (size_t i = 0; i < n; ++i) {
    rig_bone_pose& b = bones[pc.bones[i]];
    b.world_x += (bx - b.world_x) * pc.translate_mix;
    b.world_y += (by - b.world_y) * pc.translate_mix;
    const double x = px[i + 1], y = py[i + 1], dx = x - bx, dy = y - by;
    if (scale && lengths[i] != 0) {
      const double s = (std::hypot(dx, dy) / lengths[i] - 1) * pc.rotate_mix + 1;
      b.a *= s;
      b.c *= s;
    }
    bx = x;
    by = y;
    if (pc.rotate_mix != 0) {
      double r = tangents ? angle[i] : (spaces[i + 1] == 0 ? angle[i + 1] : std::atan2(dy, dx));
      r -= std::atan2(b.c, b.a);
      if (tip) {
        // The next link starts at this one's end once it has turned.
        const double cs = std::cos(r), sn = std::sin(r), length = data.bones[pc.bones[i]].length;
        bx += (length * (cs * b.a - sn * b.c) - dx) * pc.rotate_mix;
        by += (length * (sn * b.a + cs * b.c) - dy) * pc.rotate_mix;
      } else {
        r += offset;
      }
      rotate_matrix(b, wrap_degrees(r * DEG) * RAD * pc.rotate_mix);
    }
    b.applied_valid = false;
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
  const std::vector<char>* active = constraints.bone_active;
  for (int i = 0; i < n; ++i)
    if (rig_is_active(active, i)) pose_from_locals(data, bones, i, sx, sy);
  if (ik.empty() && transforms.empty() && paths.empty()) return;

  // Constraints run in their order; after each, every bone below a constrained one is posed again from its
  // locals under the moved parent.
  struct step {
    int order, kind, index;
  };
  std::vector<step> steps;
  for (size_t i = 0; i < ik.size(); ++i)
    if (rig_is_active(constraints.ik_active, i)) steps.push_back({ik[i].order, 0, static_cast<int>(i)});
  for (size_t i = 0; i < transforms.size(); ++i)
    if (rig_is_active(constraints.transform_active, i)) steps.push_back({transforms[i].order, 1, static_cast<int>(i)});
  for (size_t i = 0; i < paths.size(); ++i)
    if (rig_is_active(constraints.path_active, i)) steps.push_back({paths[i].order, 2, static_cast<int>(i)});
  std::stable_sort(steps.begin(), steps.end(), [](const step& a, const step& b) { return a.order < b.order; });
  std::vector<char> moved(n);
  for (const step& s : steps) {
    std::fill(moved.begin(), moved.end(), 0);
    if (s.kind == 0) {
      // A mix of 0 still runs: one bone is posed again from its locals as read back, the child of two is posed
      // again from its own locals.
      const rig_ik_data& k = ik[s.index];
      const double tx = bones[k.target].world_x, ty = bones[k.target].world_y;
      if (k.bones.size() == 1)
        ik_one(data, bones, k.bones[0], tx, ty, k.compress, k.stretch, k.uniform, k.mix, sx, sy);
      else
        ik_two(data, bones, k.bones[0], k.bones[1], tx, ty, k.bend_positive ? 1 : -1, k.stretch, k.softness, k.mix,
               sx, sy);
      for (int b : k.bones) moved[b] = 1;
    } else if (s.kind == 1) {
      const rig_transform_constraint_data& t = transforms[s.index];
      apply_transform_constraint(data, bones, t, sx, sy);
      for (int b : t.bones) moved[b] = 1;
    } else {
      const rig_path_constraint_data& p = paths[s.index];
      apply_path_constraint(data, bones, slots, p);
      for (int b : p.bones) moved[b] = 1;
    }
    // Parents come before children, so one pass in order reaches every descendant.
    for (int i = 0; i < n; ++i) {
      const int parent = data.bones[i].parent;
      if (moved[i] || parent < 0 || !moved[parent] || !rig_is_active(active, i)) continue;
      pose_from_locals(data, bones, i, sx, sy);
      moved[i] = 1;
    }
  }
}

}  // namespace engine
