// Rig building: picture pixels (y down, degrees counter-clockwise) to skeleton units (y up, twice the pixels,
// because the root bone scales by 0.5). Each attachment is turned by minus its bone's world rotation so the art
// stands upright in the setup pose, as the colouring canvas expects.
#include "animals/rig.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>

#include "animals/shapes.hpp"
#include "common/files.hpp"

namespace assetgen::animals {
namespace {

// Turns an animal's art into a rig of bones, slots, images and a packed atlas, then writes it as
// Spine JSON or paints it with Cairo. build_animal converts absolute picture coordinates to
// parent-relative ones and keeps slots, regions and images in step. For drawing and measuring,
// pose works out each bone's world matrix and slot_point carries an image pixel through its slot
// and bone to the screen. skeleton_json instead samples the animations into keys and leaves the
// posing to the Spine runtime. Both ways depend on parents standing before their children in the
// bone list.
constexpr double PI = 3.14159265358979323846;
constexpr double UNITS = 2.0;  // skeleton units per atlas pixel
using common::r2;

// (dx, dy) in picture pixels (y down) as a y-up vector turned by -deg.
void to_local(double dx, double dy, double deg, double* x, double* y) {
  // With a parent turned 90 degrees, a point 10 pixels straight up (dx = 0, dy = -10) becomes x =
  // 20, y = 0: it lies along the parent's own x axis.
  const double a = -deg * PI / 180.0;
  const double ux = dx, uy = -dy;
  *x = (ux * std::cos(a) - uy * std::sin(a)) * UNITS;
  *y = (ux * std::sin(a) + uy * std::cos(a)) * UNITS;
}

struct world {
  double a, b, c, d, x, y;  // y-up matrix [[a b][c d]] and position
};

// World matrices of the bones in one pass, in the setup pose when delta is null. A parent must
// come before its children, otherwise index.at throws.
std::vector<world> pose(const built_animal& an, const pose_delta* delta) {
  std::vector<world> w(an.bones.size());
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < an.bones.size(); ++i) {
    const built_bone& b = an.bones[i];
    index[b.name] = i;
    bone_delta dl;
    if (delta) {
      if (auto it = delta->find(b.name); it != delta->end()) dl = it->second;
    }
    const double r = (b.rot + dl.rot) * PI / 180.0;
    // Scale offsets are relative to the bone's own scale: 0.08 makes it 8 percent larger.
    const double sx = b.scale * (1 + dl.sx), sy = b.scale * (1 + dl.sy);
    const double la = std::cos(r) * sx, lb = -std::sin(r) * sy, lc = std::sin(r) * sx, ld = std::cos(r) * sy;
    // Offsets come in picture pixels, so they are doubled here; the root's 0.5 scale halves them
    // again.
    const double lx = b.x + dl.tx * UNITS, ly = b.y + dl.ty * UNITS;
    if (b.parent.empty()) {
      w[i] = {la, lb, lc, ld, lx, ly};
    } else {
      const world& p = w[index.at(b.parent)];
      // Parent matrix times local matrix, so a child follows its parent's turn, scale and shift.
      w[i] = {p.a * la + p.b * lc, p.a * lb + p.b * ld, p.c * la + p.d * lc, p.c * lb + p.d * ld,
              p.a * lx + p.b * ly + p.x, p.c * lx + p.d * ly + p.y};
    }
  }
  return w;
}

// Screen point of image pixel (u, v) of slot s, root at (ox, oy), scale k.
void slot_point(const built_animal& an, const std::vector<world>& w, const built_slot& s, double u, double v,
                double ox, double oy, double k, double* X, double* Y) {
  const common::atlas_region& r = an.regions[s.region];
  // The attachment's origin is the image centre, and v counts downwards, hence the flip. Doubling
  // here and halving at the root makes one image pixel one screen pixel at k = 1.
  const double px = (u - r.w / 2.0) * UNITS, py = (r.h / 2.0 - v) * UNITS;
  const double a = s.arot * PI / 180.0;
  const double qx = px * std::cos(a) - py * std::sin(a) + s.ax, qy = px * std::sin(a) + py * std::cos(a) + s.ay;
  // A bone name that is not found leaves index 0, which is the root in a rig from build_animal.
  size_t bi = 0;
  for (size_t i = 0; i < an.bones.size(); ++i)
    if (an.bones[i].name == s.bone) bi = i;
  const world& m = w[bi];
  const double wx = m.a * qx + m.b * qy + m.x, wy = m.c * qx + m.d * qy + m.y;
  *X = ox + k * wx;
  *Y = oy - k * wy;
}

}  // namespace

built_animal build_animal(const animal_art& art, const std::vector<std::string>& animations,
                          const std::vector<std::string>& lined) {
  built_animal an;
  an.name = art.name;
  std::map<std::string, const bone_spec*> bones_by_name;
  for (const auto& b : art.bones) bones_by_name[b.name] = &b;
  // The root goes first so that bones without a parent can hang from it. Its 0.5 scale undoes
  // UNITS.
  an.bones.push_back({"root", "", 0, 0, 0, 0.5});
  for (const auto& b : art.bones) {
    built_bone o;
    o.name = b.name;
    o.parent = b.parent.empty() ? "root" : b.parent;
    // The specs hold absolute positions and angles, so the parent's are subtracted: a bone at 30
    // degrees under a parent at 10 gets 20. A parent name missing from the art makes at() throw.
    const double px = b.parent.empty() ? 0 : bones_by_name.at(b.parent)->x;
    const double py = b.parent.empty() ? 0 : bones_by_name.at(b.parent)->y;
    const double prot = b.parent.empty() ? 0 : bones_by_name.at(b.parent)->rot;
    to_local(b.x - px, b.y - py, prot, &o.x, &o.y);
    o.rot = b.rot - prot;
    an.bones.push_back(o);
  }
  // A soft shadow under the feet: our own slot, tinted, so the slot table leaves it out.
  std::vector<piece_spec> pieces;
  // Placed ahead of the sorted pieces, so it is drawn beneath them. With no bone it hangs from the
  // root, which no motion piece moves, so it stays on the ground while the animal hops.
  if (art.shadow) pieces.push_back({"shadow", "", shape::ellipse, 0, art.ground, art.width, 44, 0x3A2E39, 0, 0, -1});
  std::vector<piece_spec> sorted = art.pieces;
  // Slot order is drawing order, low z first. The stable sort keeps pieces of equal z in the order
  // the art lists them.
  std::stable_sort(sorted.begin(), sorted.end(), [](const piece_spec& a, const piece_spec& b) { return a.z < b.z; });
  pieces.insert(pieces.end(), sorted.begin(), sorted.end());
  for (const auto& p : pieces) {
    piece_image img = draw_piece(p);
    built_slot s;
    s.name = p.slot;
    s.bone = p.bone.empty() ? "root" : p.bone;
    const double bx = p.bone.empty() ? 0 : bones_by_name.at(p.bone)->x;
    const double by = p.bone.empty() ? 0 : bones_by_name.at(p.bone)->y;
    const double brot = p.bone.empty() ? 0 : bones_by_name.at(p.bone)->rot;
    to_local(img.cx - bx, img.cy - by, brot, &s.ax, &s.ay);
    s.arot = -brot;
    const int w = cairo_image_surface_get_width(img.image.get());
    const int h = cairo_image_surface_get_height(img.image.get());
    s.aw = w * UNITS;
    s.ah = h * UNITS;
    if (p.slot == "shadow") s.color = "ffffff59";
    // Tall pieces are stored turned, as atlas packers do; the canvas must then paint them turned.
    auto add = [&](built_slot slot, common::surface image) {
      // The index is taken before the pushes below. Images, regions and slots grow together, so
      // this one number serves both an.images and an.regions.
      slot.region = static_cast<int>(an.images.size());
      common::atlas_region reg;
      reg.name = slot.name;
      // A raw pointer, taken before the handle moves into an.images, which then keeps the surface
      // alive.
      reg.image = image.get();
      // For a picture 100 pixels wide, turning starts above a height of 125. The line art uses the
      // same w and h as its filled part.
      reg.rotate = h > w * 1.25;
      an.regions.push_back(reg);
      an.images.push_back(std::move(image));
      an.slots.push_back(std::move(slot));
    };
    const bool has_lines = std::find(lined.begin(), lined.end(), p.slot) != lined.end();
    // Must run before img.image is moved away on the next line.
    common::surface lines = has_lines ? line_art(img.image.get(), p.fill) : nullptr;
    add(s, std::move(img.image));
    if (has_lines) {
      // Opaque white: the art as drawn, yet a slot the slot table skips. Its region name is longer than the
      // part's, so the atlas lists the part first and the part cutter's name match finds the part.
      s.name = p.slot + "_lines";
      s.color = "ffffffff";
      // add takes the slot by value, so s can be reused: the lines share the part's bone, place
      // and size, and are drawn right above it.
      add(s, std::move(lines));
    }
  }
  an.page = common::pack_atlas(an.regions, art.name);
  for (const auto& n : animations) an.animations.push_back(make_animation(art.name, n));
  return an;
}

std::string skeleton_json(const built_animal& a) {
  using nlohmann::ordered_json;
  ordered_json j;
  double b[4];
  // Bounds come in picture pixels with y down, so the bottom edge b[3] is negated to give the
  // lowest y. Bounds of -100, -300, 100, 20 become x = -200, y = -40, width 400, height 640.
  setup_bounds(a, b);
  j["skeleton"] = {{"hash", a.name + "-cz1"}, {"spine", "3.8.99"},
                   {"x", r2(b[0] * UNITS)},   {"y", r2(-b[3] * UNITS)},
                   {"width", r2((b[2] - b[0]) * UNITS)}, {"height", r2((b[3] - b[1]) * UNITS)},
                   {"fps", 30},              {"images", "./"}, {"audio", ""}};
  ordered_json bones = ordered_json::array();
  for (const auto& bn : a.bones) {
    ordered_json o;
    o["name"] = bn.name;
    if (!bn.parent.empty()) o["parent"] = bn.parent;
    // Zero offsets and a scale of 1 are Spine's defaults and can be left out. The test uses the
    // rounded value, so a tiny remainder does not write a zero.
    if (r2(bn.x) != 0) o["x"] = r2(bn.x);
    if (r2(bn.y) != 0) o["y"] = r2(bn.y);
    if (r2(bn.rot) != 0) o["rotation"] = r2(bn.rot);
    if (bn.scale != 1) {
      o["scaleX"] = bn.scale;
      o["scaleY"] = bn.scale;
    }
    bones.push_back(o);
  }
  j["bones"] = bones;
  ordered_json slots = ordered_json::array();
  ordered_json atts = ordered_json::object();
  for (const auto& s : a.slots) {
    ordered_json o;
    o["name"] = s.name;
    o["bone"] = s.bone;
    if (!s.color.empty()) o["color"] = s.color;
    o["attachment"] = s.name;
    slots.push_back(o);
    // Keyed by slot, then by attachment. Both share the region's name, which is how the runtime
    // finds the picture in the atlas.
    atts[s.name][s.name] = {{"x", r2(s.ax)},   {"y", r2(s.ay)},      {"rotation", r2(s.arot)},
                            {"width", r2(s.aw)}, {"height", r2(s.ah)}};
  }
  j["slots"] = slots;
  j["skins"] = ordered_json::array({{{"name", "default"}, {"attachments", atts}}});
  ordered_json anims = ordered_json::object();
  // Spine turns the shorter way between two rotation keys, so a spin needs keys less than 180
  // degrees apart. A full turn in one second moves at most about 36 degrees per step.
  constexpr double STEP = 1.0 / 15.0;
  std::map<std::string, bool> has_bone;
  for (const auto& bn : a.bones) has_bone[bn.name] = true;
  for (const auto& an : a.animations) {
    // 1.2 s gives 18 steps and 19 keys, both ends included. At least one step keeps the division
    // by n valid.
    const int n = std::max(1, static_cast<int>(std::lround(an.duration / STEP)));
    std::vector<pose_delta> frames;
    for (int i = 0; i <= n; ++i) frames.push_back(an.at(an.duration * i / n));
    ordered_json bt = ordered_json::object();
    for (const auto& bn : a.bones) {
      bool rot = false, tr = false, sc = false;
      for (const auto& f : frames) {
        auto it = f.find(bn.name);
        if (it == f.end()) continue;
        // A channel gets a timeline only if some sampled frame moves it noticeably. Scale has a
        // finer limit because it is a fraction, not degrees or pixels. Looping over the rig's
        // bones also drops offsets for bones it lacks.
        rot |= std::abs(it->second.rot) > 0.01;
        tr |= std::abs(it->second.tx) > 0.01 || std::abs(it->second.ty) > 0.01;
        sc |= std::abs(it->second.sx) > 0.001 || std::abs(it->second.sy) > 0.001;
      }
      if (!(rot || tr || sc)) continue;
      ordered_json tl = ordered_json::object();
      auto get = [&](const pose_delta& f) {
        auto it = f.find(bn.name);
        return it == f.end() ? bone_delta{} : it->second;
      };
      for (int i = 0; i <= n; ++i) {
        const double t = r2(an.duration * i / n);
        const bone_delta d = get(frames[i]);
        if (rot) tl["rotate"].push_back({{"time", t}, {"angle", r2(d.rot)}});
        if (tr) tl["translate"].push_back({{"time", t}, {"x", r2(d.tx * UNITS)}, {"y", r2(d.ty * UNITS)}});
        // Scale keys are factors on the setup scale, so 1 is added; rotate and translate keys are
        // plain offsets.
        if (sc) tl["scale"].push_back({{"time", t}, {"x", r2(1 + d.sx)}, {"y", r2(1 + d.sy)}});
      }
      bt[bn.name] = tl;
    }
    if (bt.empty()) {
      // A still animation still needs a length: one held key on the body.
      bt["main"]["rotate"] = ordered_json::array({{{"time", 0}, {"angle", 0}}, {{"time", r2(an.duration)}, {"angle", 0}}});
    }
    // Keyed by name, so a repeated animation name replaces the earlier entry.
    anims[an.name] = {{"bones", bt}};
  }
  j["animations"] = anims;
  return j.dump() + "\n";
}

void draw_posed(cairo_t* cr, const built_animal& a, const animation_def* anim, double t, double ox, double oy,
                double scale) {
  pose_delta d;
  if (anim) d = anim->at(t);
  const std::vector<world> w = pose(a, anim ? &d : nullptr);
  for (const auto& s : a.slots) {
    double x0, y0, xu, yu, xv, yv;
    // Where pixel (0, 0) and its neighbours to the right and below land fixes the whole
    // image-to-screen mapping; the differences are the matrix columns.
    slot_point(a, w, s, 0, 0, ox, oy, scale, &x0, &y0);
    slot_point(a, w, s, 1, 0, ox, oy, scale, &xu, &yu);
    slot_point(a, w, s, 0, 1, ox, oy, scale, &xv, &yv);
    // A bone scaled to nothing (a star before it pops up) draws nothing; Cairo refuses a singular matrix.
    if (std::abs((xu - x0) * (yv - y0) - (yu - y0) * (xv - x0)) < 1e-9) continue;
    cairo_matrix_t m;
    cairo_matrix_init(&m, xu - x0, yu - y0, xv - x0, yv - y0, x0, y0);
    cairo_save(cr);
    // Multiplies onto the caller's transform. The save and restore around each slot keep the
    // matrices from piling up.
    cairo_transform(cr, &m);
    cairo_set_source_surface(cr, a.images[s.region].get(), 0, 0);
    // The filter belongs to the source pattern, so it has to be set again after each new source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Only the last two hex digits, the alpha, are used: "ffffff59" paints at 89/255, about 0.35.
    // The colours build_animal sets are white, so there is no tint to apply.
    if (s.color.size() == 8)
      cairo_paint_with_alpha(cr, std::stoul(s.color.substr(6), nullptr, 16) / 255.0);
    else
      cairo_paint(cr);
    cairo_restore(cr);
  }
}

void setup_bounds(const built_animal& a, double out[4]) {
  const std::vector<world> w = pose(a, nullptr);
  // Inverted start values, so the first corner replaces them all. Without slots they are returned
  // as they are.
  out[0] = out[1] = 1e9;
  out[2] = out[3] = -1e9;
  for (const auto& s : a.slots) {
    const auto& r = a.regions[s.region];
    for (int c = 0; c < 4; ++c) {
      double X, Y;
      // Bit 0 of c picks left or right, bit 1 top or bottom. All four corners are needed because a
      // turned image can have any of them outermost. Root at 0, 0 and scale 1 give picture pixels,
      // y down.
      slot_point(a, w, s, (c & 1) ? r.w : 0, (c & 2) ? r.h : 0, 0, 0, 1, &X, &Y);
      out[0] = std::min(out[0], X);
      out[1] = std::min(out[1], Y);
      out[2] = std::max(out[2], X);
      out[3] = std::max(out[3], Y);
    }
  }
}

}  // namespace assetgen::animals
