// Skeleton JSON and atlas loading (see rig_loader.hpp).
// Sections: bones, slots, constraints; attachments and skins; events; the entry points. Animations are read
// in rig_animation_loader.cpp; both read through rig_json_reader.hpp, so no file can throw past this module or
// poison the pose with NaN.
#include "engine/rig/rig_loader.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "engine/rig/rig_json_reader.hpp"
#include "engine/runtime/log.hpp"

namespace engine {
namespace {

using namespace rig_json;

// ----- bones, slots, constraints -------------------------------------------------------------------------------

rig_transform_mode parse_mode(reader& r, const std::string& s, const std::string& where) {
  if (s == "normal") return rig_transform_mode::normal;
  if (s == "onlyTranslation") return rig_transform_mode::only_translation;
  if (s == "noRotationOrReflection") return rig_transform_mode::no_rotation_or_reflection;
  if (s == "noScale") return rig_transform_mode::no_scale;
  if (s == "noScaleOrReflection") return rig_transform_mode::no_scale_or_reflection;
  r.warn(str(where, ": unknown transform \"", s, "\", using normal"));
  return rig_transform_mode::normal;
}

// Bones are the one section whose faults refuse the whole file: the other sections refer to bones
// by index, so a missing or doubtful bone cannot simply be skipped as a bad slot is.
bool read_bones(reader& r, const json& root, rig_data& d) {
  const json* bones = member(root, "bones");
  if (!bones || !bones->is_array() || bones->empty()) {
    r.fail("no bones array");
    return false;
  }
  if (bones->size() > MAX_ITEMS) {
    r.fail("too many bones");
    return false;
  }
  for (const json& b : *bones) {
    rig_bone_data bone;
    // An entry that is not an object reads as an empty name here and is refused by the next test.
    bone.name = r.text(b, "name", "");
    if (bone.name.empty()) {
      r.fail(str("bone ", d.bones.size(), " has no name"));
      return false;
    }
    const std::string where = "bone " + bone.name;
    if (d.find_bone(bone.name) >= 0) {
      r.fail(str(where, " is defined twice"));
      return false;
    }
    const std::string parent = r.text(b, "parent", "");
    if (!parent.empty()) {
      // The bone itself is not in d.bones yet, so it cannot be its own parent, and a parent's
      // index is lower than its child's. Code that walks the bones in order meets parents first.
      bone.parent = d.find_bone(parent);
      if (bone.parent < 0) {
        r.fail(str(where, ": parent ", parent, " is not defined before it"));
        return false;
      }
    } else if (!d.bones.empty()) {
      // Together with the look-up above this leaves exactly one root, at index 0: a first bone
      // that names a parent fails because the list is still empty.
      r.fail(str(where, " has no parent but is not the first bone"));
      return false;
    }
    bone.length = r.num(b, "length", 0, where);
    bone.x = r.num(b, "x", 0, where);
    bone.y = r.num(b, "y", 0, where);
    bone.rotation = r.num(b, "rotation", 0, where);
    bone.scale_x = r.num(b, "scaleX", 1, where);
    bone.scale_y = r.num(b, "scaleY", 1, where);
    bone.shear_x = r.num(b, "shearX", 0, where);
    bone.shear_y = r.num(b, "shearY", 0, where);
    bone.mode = parse_mode(r, r.text(b, "transform", "normal"), where);
    // Exports before the transform member had two flags; map them onto the nearest mode.
    if (!member(b, "transform")) {
      // The rotation flag is tested first, so a bone with both flags false gets
      // no_rotation_or_reflection and its scale flag has no effect.
      if (!r.flag(b, "inheritRotation", true)) bone.mode = rig_transform_mode::no_rotation_or_reflection;
      else if (!r.flag(b, "inheritScale", true)) bone.mode = rig_transform_mode::no_scale;
    }
    bone.skin_required = r.flag(b, "skin", false);
    d.bones.push_back(std::move(bone));
  }
  return true;
}

rig_blend parse_blend(reader& r, const std::string& s, const std::string& where) {
  if (s == "normal") return rig_blend::normal;
  if (s == "additive") return rig_blend::additive;
  if (s == "multiply") return rig_blend::multiply;
  if (s == "screen") return rig_blend::screen;
  r.warn(str(where, ": unknown blend \"", s, "\", using normal"));
  return rig_blend::normal;
}

// Slots are read leniently: a bad one is logged and left out. Later slots then move down one
// index, which is harmless to the other sections because they look slots up by name after this has
// run.
void read_slots(reader& r, const json& root, rig_data& d) {
  const json* slots = member(root, "slots");
  if (!slots) return;
  if (!slots->is_array() || slots->size() > MAX_ITEMS) {
    r.warn("slots is not a usable array");
    return;
  }
  for (const json& s : *slots) {
    rig_slot_data slot;
    slot.name = r.text(s, "name", "");
    const std::string bone = r.text(s, "bone", "");
    // A missing bone name looks up the empty string, which matches no bone since read_bones
    // refuses nameless ones, so it counts as unknown.
    slot.bone = d.find_bone(bone);
    if (slot.name.empty() || slot.bone < 0 || d.find_slot(slot.name) >= 0) {
      r.warn(str("slot \"", slot.name, "\" skipped: ",
                 slot.name.empty() ? "no name" : (slot.bone < 0 ? "unknown bone \"" + bone + "\"" : "defined twice")));
      continue;
    }
    const std::string where = "slot " + slot.name;
    slot.color = r.color(s, "color", {}, where);
    if (member(s, "dark")) {
      slot.has_dark = true;
      // A malformed dark colour still leaves has_dark set, with black as the dark colour; black
      // adds nothing to the tinted texel.
      slot.dark = r.color(s, "dark", {0, 0, 0, 1}, where);
      // The alpha digits of an eight-digit dark colour are dropped.
      slot.dark.a = 1;
    }
    slot.attachment = r.text(s, "attachment", "");
    slot.blend = parse_blend(r, r.text(s, "blend", "normal"), where);
    d.slots.push_back(std::move(slot));
  }
}

// Turns the bone names of a constraint into indices in the order of the file. Unknown names are
// left out, so the result can be shorter than the list, and callers test the size of what remains.
std::vector<int> bone_list(reader& r, const rig_data& d, const json& c, const std::string& where) {
  std::vector<int> out;
  const json* bones = member(c, "bones");
  if (!bones || !bones->is_array()) return out;
  for (const json& b : *bones) {
    const int i = b.is_string() ? d.find_bone(b.get<std::string>()) : -1;
    if (i < 0) {
      r.warn(str(where, ": unknown bone ", describe(b)));
      continue;
    }
    out.push_back(i);
  }
  return out;
}

void read_constraints(reader& r, const json& root, rig_data& d) {
  if (const json* ik = member(root, "ik"); ik && ik->is_array()) {
    for (const json& c : *ik) {
      rig_ik_data k;
      k.name = r.text(c, "name", "");
      const std::string where = "ik " + k.name;
      // The cast cannot overflow an int: num returns the default for magnitudes above MAX_NUMBER.
      // A fraction is cut off.
      k.order = static_cast<int>(r.num(c, "order", 0, where));
      k.skin_required = r.flag(c, "skin", false);
      k.bones = bone_list(r, d, c, where);
      k.target = d.find_bone(r.text(c, "target", ""));
      k.mix = r.num(c, "mix", 1, where);
      k.softness = r.num(c, "softness", 0, where);
      k.bend_positive = r.flag(c, "bendPositive", true);
      k.compress = r.flag(c, "compress", false);
      k.stretch = r.flag(c, "stretch", false);
      k.uniform = r.flag(c, "uniform", false);
      // The count is taken after unknown names were dropped, so three listed bones of which one is
      // unknown pass as two, provided the next test holds.
      if (k.bones.empty() || k.bones.size() > 2 || k.target < 0) {
        r.warn(str(where, " skipped: it needs one or two bones and a target bone"));
        continue;
      }
      // Two bones must be direct parent and child, parent listed first; a grandchild is refused as
      // well. The size test before it keeps bones[1] in range.
      if (k.bones.size() == 2 && d.bones[k.bones[1]].parent != k.bones[0]) {
        r.warn(str(where, " skipped: its second bone is not a child of the first"));
        continue;
      }
      d.ik.push_back(std::move(k));
    }
  }
  if (const json* tc = member(root, "transform"); tc && tc->is_array()) {
    for (const json& c : *tc) {
      rig_transform_constraint_data t;
      t.name = r.text(c, "name", "");
      const std::string where = "transform constraint " + t.name;
      t.order = static_cast<int>(r.num(c, "order", 0, where));
      t.skin_required = r.flag(c, "skin", false);
      t.bones = bone_list(r, d, c, where);
      t.target = d.find_bone(r.text(c, "target", ""));
      t.rotate_mix = r.num(c, "rotateMix", 1, where);
      t.translate_mix = r.num(c, "translateMix", 1, where);
      t.scale_mix = r.num(c, "scaleMix", 1, where);
      t.shear_mix = r.num(c, "shearMix", 1, where);
      t.offset_rotation = r.num(c, "rotation", 0, where);
      t.offset_x = r.num(c, "x", 0, where);
      t.offset_y = r.num(c, "y", 0, where);
      t.offset_scale_x = r.num(c, "scaleX", 0, where);
      t.offset_scale_y = r.num(c, "scaleY", 0, where);
      t.offset_shear_y = r.num(c, "shearY", 0, where);
      t.local = r.flag(c, "local", false);
      t.relative = r.flag(c, "relative", false);
      // Unlike ik there is no upper limit on the number of bones.
      if (t.bones.empty() || t.target < 0) {
        r.warn(str(where, " skipped: no bones or no target"));
        continue;
      }
      d.transforms.push_back(std::move(t));
    }
  }
  if (const json* pc = member(root, "path"); pc && pc->is_array()) {
    for (const json& c : *pc) {
      rig_path_constraint_data p;
      p.name = r.text(c, "name", "");
      const std::string where = "path constraint " + p.name;
      p.order = static_cast<int>(r.num(c, "order", 0, where));
      p.skin_required = r.flag(c, "skin", false);
      p.bones = bone_list(r, d, c, where);
      // The target of a path constraint is a slot, whereas the ik and transform constraints above
      // aim at a bone. This is why slots are read before constraints.
      p.target = d.find_slot(r.text(c, "target", ""));
      // Only the exact word "fixed" turns percent off; an unknown mode counts as percent without a
      // log line.
      p.position_percent = r.text(c, "positionMode", "percent") != "fixed";
      const std::string spacing = r.text(c, "spacingMode", "length");
      // Unknown spacing and rotate modes fall through to length and tangent, likewise without a
      // log line.
      p.spacing_mode = spacing == "fixed"     ? rig_spacing_mode::fixed
                       : spacing == "percent" ? rig_spacing_mode::percent
                                              : rig_spacing_mode::length;
      const std::string rotate = r.text(c, "rotateMode", "tangent");
      p.rotate_mode = rotate == "chain"        ? rig_rotate_mode::chain
                      : rotate == "chainScale" ? rig_rotate_mode::chain_scale
                                               : rig_rotate_mode::tangent;
      p.offset_rotation = r.num(c, "rotation", 0, where);
      p.position = r.num(c, "position", 0, where);
      p.spacing = r.num(c, "spacing", 0, where);
      p.rotate_mix = r.num(c, "rotateMix", 1, where);
      p.translate_mix = r.num(c, "translateMix", 1, where);
      if (p.bones.empty() || p.target < 0) {
        r.warn(str(where, " skipped: no bones or no target slot"));
        continue;
      }
      d.paths.push_back(std::move(p));
    }
  }
}

// ----- attachments and skins -----------------------------------------------------------------------------------

struct linked_mesh {
  std::shared_ptr<rig_attachment> mesh;
  std::string skin, parent;
  int slot = 0;
  bool inherit_deform = true;
};

// Page uvs of every mesh vertex from its 0..1 uvs over the original (unstripped, upright) image.
void map_mesh_uvs(rig_attachment& a, const rig_atlas_region* region, int page_w, int page_h) {
  // The result has as many entries as raw_uvs, even without a region; then they all stay 0.
  a.uvs.assign(a.raw_uvs.size(), 0.0f);
  if (!region) return;
  const rig_region_uvs ruv = region_uvs(*region, page_w, page_h);
  const double W = region->orig_width, H = region->orig_height;
  // A region of zero width or height would divide by zero below, so both count as at least 1.
  const double w = std::max(region->width, 1), h = std::max(region->height, 1);
  // Top strip cut away when stripping: offset y counts from the bottom.
  const double top = H - region->offset_y - h;
  // Each uv is scaled to pixels of the full image, moved by the stripped margin and divided by the
  // stored size. With W 100, offset_x 10 and w 50, a raw u of 0.35 gives (35 - 10) / 50 = 0.5, the
  // middle of the region. With H 100, offset_y 20 and h 50, top is 30, so a raw v of 0.8 gives (80
  // - 30) / 50 = 1, its lower edge.
  for (size_t i = 0; i + 1 < a.raw_uvs.size(); i += 2) {
    // Points in the stripped margin give s or t below 0 or above 1. They are not clamped, so the
    // picture keeps its proportions across the mesh.
    const double s = (a.raw_uvs[i] * W - region->offset_x) / w;
    const double t = (a.raw_uvs[i + 1] * H - top) / h;
    if (region->rotate) {
      // Stored turned a quarter counter-clockwise: the image's down runs along the page's x, its right up the page.
      a.uvs[i] = static_cast<float>(ruv.u + t * (ruv.u2 - ruv.u));
      // The image's top left (s 0, t 0) lands on (u, v2) and its top right (s 1, t 0) on (u, v),
      // the same corners layout_region gives a rotated region.
      a.uvs[i + 1] = static_cast<float>(ruv.v + (1 - s) * (ruv.v2 - ruv.v));
    } else {
      a.uvs[i] = static_cast<float>(ruv.u + s * (ruv.u2 - ruv.u));
      a.uvs[i + 1] = static_cast<float>(ruv.v + t * (ruv.v2 - ruv.v));
    }
  }
}

// What an attachment takes from the atlas. A null region means the name was not found; image -1
// with a region means its page is out of range or did not load.
struct page_info {
  const rig_atlas_region* region = nullptr;
  int image = -1, width = 0, height = 0;
};

// Looks up a region and copies its page's image and size. A missing region is logged but does not
// refuse the attachment: it is kept with image -1, so its geometry is still there.
page_info find_region(reader& r, const rig_atlas& atlas, const std::string& path, const std::string& where) {
  page_info p;
  p.region = atlas.find(path);
  if (!p.region) {
    r.warn(str(where, ": atlas region \"", path, "\" is missing"));
    return p;
  }
  if (p.region->page >= 0 && p.region->page < static_cast<int>(atlas.pages.size())) {
    const rig_atlas_page& page = atlas.pages[p.region->page];
    p.image = page.image;
    p.width = page.width;
    p.height = page.height;
  }
  return p;
}

// Reads the vertices member: plain x,y pairs when its length equals the uvs', otherwise the weighted layout.
bool read_vertices(reader& r, const json& j, rig_attachment& a, int vertex_count, size_t bone_count,
                   const std::string& where) {
  // The two layouts are told apart by length alone. On false the caller drops the attachment, and
  // the bones and vertices lists hold no half-read data.
  const json* v = member(j, "vertices");
  if (!v || !v->is_array() || v->size() > MAX_ITEMS) {
    r.warn(str(where, ": no vertices"));
    return false;
  }
  std::vector<float> values;
  values.reserve(v->size());
  for (const json& x : *v) {
    const double f = x.is_number() ? x.get<double>() : NAN;
    if (!std::isfinite(f) || std::fabs(f) > MAX_NUMBER) {
      r.warn(str(where, ": a vertex value is not a usable number"));
      return false;
    }
    // Bone counts and indices pass through float too; they stay exact because float holds whole
    // numbers up to 16777216, above the limit of MAX_NUMBER.
    values.push_back(static_cast<float>(f));
  }
  a.vertex_count = vertex_count;
  // In the weighted layout a vertex with one bone already takes five values, so a list in which
  // each vertex has a bone cannot have this length by chance. Plain vertices leave a.bones empty.
  if (values.size() == static_cast<size_t>(vertex_count) * 2) {
    a.vertices = std::move(values);
    return true;
  }
  // A weighted vertex is a count followed by four values per bone: index, x, y, weight. The values
  // 2, 0, 10, 0, 0.5, 1, -5, 3, 0.5 add 2, 0, 1 to a.bones and 10, 0, 0.5, -5, 3, 0.5 to
  // a.vertices.
  size_t i = 0;
  for (int n = 0; n < vertex_count; ++n) {
    if (i >= values.size()) break;
    const int count = static_cast<int>(values[i++]);
    // The bounds test comes before the inner loop reads, so that loop needs none of its own.
    // Breaking out here is reported by the checks after the loop.
    if (count < 0 || count > 64 || i + static_cast<size_t>(count) * 4 > values.size()) break;
    a.bones.push_back(count);
    for (int k = 0; k < count; ++k) {
      const int bone = static_cast<int>(values[i]);
      // Later code can index the bone list with these numbers directly, since a bad index refuses
      // the whole attachment here.
      if (bone < 0 || static_cast<size_t>(bone) >= bone_count) {
        r.warn(str(where, ": a weight names bone ", bone, " which does not exist"));
        a.bones.clear();
        a.vertices.clear();
        return false;
      }
      a.bones.push_back(bone);
      a.vertices.push_back(values[i + 1]);
      a.vertices.push_back(values[i + 2]);
      a.vertices.push_back(values[i + 3]);
      i += 4;
    }
  }
  // This catches values left over after the last vertex, and loops that stopped before reading a
  // vertex.
  if (i != values.size() || static_cast<int>(a.bones.size()) == 0) {
    r.warn(str(where, ": vertices match neither ", vertex_count, " plain vertices nor the weighted layout"));
    a.bones.clear();
    a.vertices.clear();
    return false;
  }
  // Every vertex must have its count entry; a short list is a broken file.
  int seen = 0;
  // Steps from count to count, passing over the bone indices between them. It is needed besides
  // the test above because a list that ends early, or whose last value is a count with nothing
  // behind it, also leaves i at the end.
  for (size_t k = 0; k < a.bones.size(); k += 1 + static_cast<size_t>(a.bones[k])) ++seen;
  if (seen != vertex_count) {
    r.warn(str(where, ": weighted vertices describe ", seen, " of ", vertex_count, " vertices"));
    a.bones.clear();
    a.vertices.clear();
    return false;
  }
  return true;
}


bool read_mesh_geometry(reader& r, const json& j, rig_attachment& a, size_t bone_count, const std::string& where) {
  // The uvs come first because their number sets the vertex count that both the vertices and the
  // triangle indices are checked against.
  if (!read_float_array(member(j, "uvs"), a.raw_uvs) || a.raw_uvs.size() % 2 != 0 || a.raw_uvs.empty()) {
    r.warn(str(where, ": no usable uvs"));
    return false;
  }
  const int count = static_cast<int>(a.raw_uvs.size() / 2);
  if (!read_vertices(r, j, a, count, bone_count, where)) return false;
  const json* tri = member(j, "triangles");
  if (!tri || !tri->is_array() || tri->size() % 3 != 0 || tri->size() > MAX_ITEMS) {
    r.warn(str(where, ": no usable triangles"));
    return false;
  }
  for (const json& t : *tri) {
    // Anything but a whole JSON number becomes -1 and is refused, 2.0 included. Fractions are not
    // rounded to a neighbouring vertex.
    const long long idx = t.is_number_integer() ? t.get<long long>() : -1;
    if (idx < 0 || idx >= count) {
      r.warn(str(where, ": a triangle names vertex ", describe(t), " of ", count));
      return false;
    }
    a.triangles.push_back(static_cast<uint32_t>(idx));
  }
  a.hull = static_cast<int>(r.num(j, "hull", 0, where));
  a.width = r.num(j, "width", 0, where);
  a.height = r.num(j, "height", 0, where);
  return true;
}

// Vertices of a bounding box, clipping or path: a count and the same plain/weighted layout as a mesh.
bool read_shape(reader& r, const json& j, rig_attachment& a, size_t bone_count, const std::string& where) {
  // The default of -1 stands for a missing or unusable count, so a count of 0 stays distinct and
  // passes this test.
  const double count = r.num(j, "vertexCount", -1, where);
  if (count < 0 || count > static_cast<double>(MAX_ITEMS)) {
    r.warn(str(where, ": no vertexCount"));
    return false;
  }
  return read_vertices(r, j, a, static_cast<int>(count), bone_count, where);
}

std::shared_ptr<rig_attachment> read_attachment(reader& r, const json& j, const std::string& key, int slot,
                                                const std::string& skin, const rig_data& d, const rig_atlas& atlas,
                                                std::vector<linked_mesh>& linked) {
  // Builds one attachment, or returns null when it must be left out of the skin. Most types are
  // complete on return; a linked mesh gets its geometry at the end of read_skins.
  auto a = std::make_shared<rig_attachment>();
  // An attachment is its own deform source unless a linked mesh is pointed elsewhere later. The
  // plain pointer stays right when the skin is moved, because the object itself lives on the heap.
  a->deform_source = a.get();
  a->name = r.text(j, "name", key);
  // The defaults chain: without a path the name is used for the atlas look-up, and without a name
  // the key in the skin.
  a->path = r.text(j, "path", a->name);
  const std::string type = r.text(j, "type", "region");
  const std::string where = str("attachment ", key, " of slot ", d.slots[slot].name, " in skin ", skin);
  a->color = r.color(j, "color", {}, where);
  if (type == "region") {
    a->type = rig_attachment_type::region;
    a->x = r.num(j, "x", 0, where);
    a->y = r.num(j, "y", 0, where);
    a->scale_x = r.num(j, "scaleX", 1, where);
    a->scale_y = r.num(j, "scaleY", 1, where);
    a->rotation = r.num(j, "rotation", 0, where);
    const page_info p = find_region(r, atlas, a->path, where);
    // Without a size in the file the region takes the unstripped size from the atlas, or 32 by 32
    // when the region is missing too.
    a->width = r.num(j, "width", p.region ? p.region->orig_width : 32, where);
    a->height = r.num(j, "height", p.region ? p.region->orig_height : 32, where);
    // Size, scale, position and rotation must all be set before this call, since the corners are
    // worked out from them once, here.
    layout_region(*a, p.region, p.width, p.height);
    a->image = p.image;
    return a;
  }
  if (type == "mesh" || type == "linkedmesh") {
    a->type = rig_attachment_type::mesh;
    const page_info p = find_region(r, atlas, a->path, where);
    a->image = p.image;
    if (type == "linkedmesh") {
      const std::string parent = r.text(j, "parent", "");
      if (parent.empty()) {
        r.warn(str(where, ": linked mesh without parent"));
        return nullptr;
      }
      a->width = r.num(j, "width", 0, where);
      a->height = r.num(j, "height", 0, where);
      // Geometry comes from the parent once every skin is read; the region is kept for the uvs.
      linked.push_back({a, r.text(j, "skin", "default"), parent, slot,
                        r.flag(j, "deform", true)});
      // The caller puts this same object into the skin, so what read_skins fills in through the
      // linked list shows up there.
      return a;
    }
    if (!read_mesh_geometry(r, j, *a, d.bones.size(), where)) return nullptr;
    // Needs the raw uvs that read_mesh_geometry has just stored.
    map_mesh_uvs(*a, p.region, p.width, p.height);
    return a;
  }
  if (type == "boundingbox" || type == "clipping" || type == "path") {
    a->type = type == "boundingbox" ? rig_attachment_type::bounding_box
              : type == "clipping"  ? rig_attachment_type::clipping
                                    : rig_attachment_type::path;
    if (!read_shape(r, j, *a, d.bones.size(), where)) return nullptr;
    if (type == "clipping") {
      // Drawing cuts a concave polygon into triangles every frame; a few dozen corners is what a clip needs.
      constexpr int MAX_CLIP_VERTICES = 256;
      if (a->vertex_count > MAX_CLIP_VERTICES) {
        r.warn(str(where, ": a clipping polygon of ", a->vertex_count, " vertices (at most ", MAX_CLIP_VERTICES,
                   "); skipped"));
        return nullptr;
      }
      const std::string end = r.text(j, "end", "");
      // -1 means that clipping runs to the end; an unknown slot name has the same effect, with a
      // log line.
      a->clip_end = end.empty() ? -1 : d.find_slot(end);
      if (!end.empty() && a->clip_end < 0) r.warn(str(where, ": end slot \"", end, "\" is unknown; clipping to the end"));
    }
    if (type == "path") {
      a->closed = r.flag(j, "closed", false);
      a->constant_speed = r.flag(j, "constantSpeed", true);
      if (const json* lengths = member(j, "lengths"); lengths && lengths->is_array() && lengths->size() <= MAX_ITEMS) {
        for (const json& l : *lengths) {
          const double v = l.is_number() ? l.get<double>() : NAN;
          if (!std::isfinite(v) || std::fabs(v) > MAX_NUMBER) {
            r.warn(str(where, ": a curve length is not a usable number"));
            // One bad number discards the whole list, since the lengths after it would belong to
            // the wrong curves. The test below then sees it as missing.
            a->lengths.clear();
            break;
          }
          a->lengths.push_back(v);
        }
      }
      // Three vertices make a point, and an open path has one curve fewer than points: 12 vertices
      // need 4 lengths when closed and 3 when open.
      if (!a->constant_speed && a->lengths.size() < static_cast<size_t>(a->vertex_count / 3 - (a->closed ? 0 : 1))) {
        r.warn(str(where, ": not constant speed but without a length for every curve; measured as constant speed"));
        a->constant_speed = true;
      }
      if (a->vertex_count % 3 != 0 || a->vertex_count < 6) {
        r.warn(str(where, ": a path needs three vertices (two handles and an anchor) per point, two points at least"));
        return nullptr;
      }
    }
    return a;
  }
  if (type == "point") {
    a->type = rig_attachment_type::point;
    a->x = r.num(j, "x", 0, where);
    a->y = r.num(j, "y", 0, where);
    // A point keeps its angle in point_rotation, not in the rotation member that regions use.
    a->point_rotation = r.num(j, "rotation", 0, where);
    return a;
  }
  // Only this attachment is lost; the rest of the skin loads as usual.
  r.warn(str(where, ": unknown attachment type \"", type, "\", skipped"));
  return nullptr;
}

// A skin's list of bones or constraints by name, as indices; unknown names are logged and left out.
template <class T>
std::vector<int> skin_list(reader& r, const json* list, const std::vector<T>& items, const std::string& where) {
  std::vector<int> out;
  if (!list || !list->is_array()) return out;
  for (const json& n : *list) {
    int found = -1;
    // The string test stands before the comparison, so get is not called on another type, where it
    // would throw. Such a value leaves found at -1 and is logged.
    for (size_t i = 0; n.is_string() && i < items.size() && found < 0; ++i)
      if (items[i].name == n.get<std::string>()) found = static_cast<int>(i);
    if (found < 0)
      r.warn(str(where, ": unknown name ", describe(n)));
    else
      out.push_back(found);
  }
  return out;
}

void read_skin(reader& r, const std::string& name, const json& attachments, rig_data& d, const rig_atlas& atlas,
               std::vector<linked_mesh>& linked, const json* lists = nullptr) {
  // Reads one skin and appends it to d.skins. Linked meshes it meets are added to the caller's
  // list, to be finished when the last skin is in.
  rig_skin skin;
  skin.name = name;
  // One map per slot, indexed like d.slots, so the slot list must be final before skins are read.
  skin.attachments.resize(d.slots.size());
  // Only the array form of skins passes lists; the object form has no place for them and leaves
  // the four lists empty.
  if (lists) {
    const std::string where = "skin " + name;
    skin.bones = skin_list(r, member(*lists, "bones"), d.bones, where + " bones");
    skin.ik = skin_list(r, member(*lists, "ik"), d.ik, where + " ik");
    skin.transforms = skin_list(r, member(*lists, "transform"), d.transforms, where + " transform");
    skin.paths = skin_list(r, member(*lists, "path"), d.paths, where + " path");
  }
  if (attachments.is_object()) {
    for (auto& [slot_name, entries] : attachments.items()) {
      const int slot = d.find_slot(slot_name);
      if (slot < 0) {
        r.warn(str("skin ", name, ": unknown slot \"", slot_name, "\""));
        continue;
      }
      if (!entries.is_object()) continue;
      for (auto& [key, value] : entries.items()) {
        if (!value.is_object()) continue;
        // Stored under the key from the skin, which is what rig_skin::find looks for; the
        // attachment's own name may differ.
        if (auto a = read_attachment(r, value, key, slot, name, d, atlas, linked)) skin.attachments[slot][key] = a;
      }
    }
  }
  // The size before the push is the index this skin is about to get.
  if (name == "default") d.default_skin = static_cast<int>(d.skins.size());
  d.skins.push_back(std::move(skin));
}

void read_skins(reader& r, const json& root, rig_data& d, const rig_atlas& atlas) {
  // Two passes: first the skins are read and linked meshes collected, then these are filled in,
  // because a parent may stand in a skin that comes later in the file.
  std::vector<linked_mesh> linked;
  const json* skins = member(root, "skins");
  if (skins && skins->is_array()) {
    for (const json& s : *skins) {
      const std::string name = r.text(s, "name", "");
      if (name.empty() || d.find_skin(name) >= 0) {
        r.warn(str("skin \"", name, "\" skipped: ", name.empty() ? "no name" : "defined twice"));
        continue;
      }
      const json* att = member(s, "attachments");
      // A skin without attachments is still added, with an empty map per slot, so it can be found
      // by name and keeps its bone and constraint lists.
      read_skin(r, name, att ? *att : json::object(), d, atlas, linked, &s);
    }
  } else if (skins && skins->is_object()) {
    // Older exports keep skins as an object of skin name -> slots.
    for (auto& [name, att] : skins->items()) read_skin(r, name, att, d, atlas, linked);
  }
  for (linked_mesh& l : linked) {
    const int skin = d.find_skin(l.skin);
    // The parent is looked up in the same slot as the linked mesh; the file can name another skin
    // but not another slot.
    const rig_attachment* parent = skin >= 0 ? d.skins[skin].find(l.slot, l.parent) : nullptr;
    // Empty raw_uvs mark a linked mesh that has not been filled in itself, so a linked mesh may
    // serve as parent only if it comes earlier in this list.
    if (!parent || parent->type != rig_attachment_type::mesh || parent->raw_uvs.empty()) {
      r.warn(str("linked mesh ", l.mesh->name, ": parent mesh \"", l.parent, "\" not found in skin ", l.skin));
      // The mesh stays in its skin, but without triangles there is nothing to draw.
      l.mesh->triangles.clear();
      continue;
    }
    rig_attachment& m = *l.mesh;
    // The geometry is copied, not shared; only deform_source still ties the mesh to its parent.
    m.bones = parent->bones;
    m.vertices = parent->vertices;
    m.vertex_count = parent->vertex_count;
    m.raw_uvs = parent->raw_uvs;
    m.triangles = parent->triangles;
    m.hull = parent->hull;
    // Takes the parent's source, not the parent: if C links to B and B inherits from A, C points
    // at A directly. Without inheritance the mesh stays its own source.
    m.deform_source = l.inherit_deform ? parent->deform_source : &m;
    // The linked mesh has a region of its own, so the parent's raw uvs are mapped again onto this
    // picture instead of copying the finished page uvs.
    const page_info p = find_region(r, atlas, m.path, "linked mesh " + m.name);
    map_mesh_uvs(m, p.region, p.width, p.height);
  }
  // Setup attachments that name nothing draw nothing; say so once here rather than every frame.
  for (const rig_slot_data& s : d.slots) {
    if (s.attachment.empty()) continue;
    const int slot = d.find_slot(s.name);
    // One skin that has the attachment in this slot is enough, whichever it is.
    const bool somewhere = std::any_of(d.skins.begin(), d.skins.end(),
                                       [&](const rig_skin& k) { return k.find(slot, s.attachment) != nullptr; });
    if (!somewhere) r.warn(str("slot ", s.name, ": setup attachment \"", s.attachment, "\" is in no skin"));
  }
}

void read_events(reader& r, const json& root, rig_data& d) {
  const json* events = member(root, "events");
  if (!events || !events->is_object()) return;
  for (auto& [name, e] : events->items()) {
    rig_event_data ev;
    ev.name = name;
    const std::string where = "event " + name;
    // The value is cut to a whole number, so 2.7 becomes 2.
    ev.int_value = static_cast<int>(r.num(e, "int", 0, where));
    ev.float_value = r.num(e, "float", 0, where);
    ev.string_value = r.text(e, "string", "");
    ev.audio = r.text(e, "audio", "");
    ev.volume = r.num(e, "volume", 1, where);
    ev.balance = r.num(e, "balance", 0, where);
    d.events.push_back(std::move(ev));
  }
}

std::string read_text_file(const std::string& path, bool& ok) {
  // Binary mode hands the bytes on as they are, with no line-end translation on Windows.
  std::ifstream in(path, std::ios::binary);
  // ok tells only whether the file opened. An empty file gives ok with empty text, which
  // parse_rig_data then refuses as malformed.
  ok = static_cast<bool>(in);
  std::ostringstream s;
  if (ok) s << in.rdbuf();
  return s.str();
}

}  // namespace

// ----- entry points --------------------------------------------------------------------------------------------

void layout_region(rig_attachment& a, const rig_atlas_region* region, int page_width, int page_height) {
  // Without a region the attachment's own size stands in for the picture, at least 1 so that the
  // divisions below are defined.
  const double W = region ? region->orig_width : std::max(a.width, 1.0);
  const double H = region ? region->orig_height : std::max(a.height, 1.0);
  const double w = region ? region->width : W, h = region ? region->height : H;
  const double ox = region ? region->offset_x : 0, oy = region ? region->offset_y : 0;
  // Attachment units per picture pixel. With a width of 200 over an original 100, rx is 2;
  // offset_x 10 and a stored width of 50 then give x0 = -100 + 20 = -80 and x1 = -80 + 100 = 20 at
  // scale 1. The corners span only the stored part, but stay placed as in the full picture.
  const double rx = a.width / W, ry = a.height / H;
  const double x0 = (-a.width / 2 + ox * rx) * a.scale_x, x1 = x0 + w * rx * a.scale_x;
  const double y0 = (-a.height / 2 + oy * ry) * a.scale_y, y1 = y0 + h * ry * a.scale_y;
  const double rad = a.rotation * std::numbers::pi / 180;
  const double cs = std::cos(rad), sn = std::sin(rad);
  const double px[4] = {x0, x0, x1, x1}, py[4] = {y0, y1, y1, y0};  // BL UL UR BR
  for (int i = 0; i < 4; ++i) {
    // Scale is already in px and py; the point is turned about the attachment's origin and only
    // then moved by x and y, so the position is not rotated.
    a.corners[i * 2] = static_cast<float>(px[i] * cs - py[i] * sn + a.x);
    a.corners[i * 2 + 1] = static_cast<float>(px[i] * sn + py[i] * cs + a.y);
  }
  rig_region_uvs uv;
  bool rotate = false;
  if (region) {
    uv = region_uvs(*region, page_width, page_height);
    rotate = region->rotate;
  }
  const float u = uv.u, v = uv.v, u2 = uv.u2, v2 = uv.v2;
  // The uvs follow the corner order above, with v2 at the bottom. For a rotated region each corner
  // takes the place it was turned to on the page: the bottom left moves from (u, v2) to (u2, v2).
  if (rotate)
    a.corner_uvs = {u2, v2, u, v2, u, v, u2, v};
  else
    a.corner_uvs = {u, v2, u, v, u2, v, u2, v2};
}

rig_attachment_ptr make_image_attachment(const std::string& name, int image, int width, int height, double x,
                                         double y, double scale_x, double scale_y, double rotation) {
  // Wraps an image that is in no atlas as a region attachment, laid out by the same code as the
  // regions of a file.
  auto a = std::make_shared<rig_attachment>();
  a->deform_source = a.get();
  a->type = rig_attachment_type::region;
  a->name = a->path = name;
  a->image = image;
  a->x = x;
  a->y = y;
  a->scale_x = scale_x;
  a->scale_y = scale_y;
  a->rotation = rotation;
  a->width = std::max(width, 1);
  a->height = std::max(height, 1);
  // The region covers the whole image, unstripped and unturned. It can be a local because
  // layout_region only reads it and stores the finished corners and uvs.
  rig_atlas_region whole;
  whole.width = whole.orig_width = std::max(width, 1);
  whole.height = whole.orig_height = std::max(height, 1);
  layout_region(*a, &whole, whole.width, whole.height);
  return a;
}

std::shared_ptr<const rig_data> parse_rig_data(std::string_view json_text, const rig_atlas& atlas,
                                               const std::string& file) {
  reader r(file);
  // The false switches exceptions off: malformed text gives a discarded value, tested next,
  // instead of a throw.
  json root = json::parse(json_text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    r.fail("not a JSON object (malformed or truncated file)");
    return nullptr;
  }
  auto d = std::make_shared<rig_data>();
  d->file = file;
  if (const json* sk = member(root, "skeleton")) {
    d->x = r.num(*sk, "x", 0, "skeleton");
    d->y = r.num(*sk, "y", 0, "skeleton");
    d->width = r.num(*sk, "width", 0, "skeleton");
    d->height = r.num(*sk, "height", 0, "skeleton");
    d->fps = r.num(*sk, "fps", 30, "skeleton");
    const std::string version = r.text(*sk, "spine", "");
    // rfind from position 0 can match only at the start, so this tests the prefix. Another version
    // is logged and still read.
    if (!version.empty() && version.rfind("3.", 0) != 0)
      r.warn(str("exported by version ", version, "; this player reads 3.x files"));
  }
  // The order matters, as names become indices on the way: slots need bones, constraints need
  // bones and slots, and skins need all three. Only a failure here gives null; the later sections
  // log and leave out what they cannot use.
  if (!read_bones(r, root, *d)) return nullptr;
  read_slots(r, root, *d);
  read_constraints(r, root, *d);
  read_skins(r, root, *d, atlas);
  read_events(r, root, *d);
  rig_json::read_animations(r, root, *d);
  return d;
}

void load_atlas_pages(rig_atlas& atlas, const std::string& dir, const std::string& atlas_file, rig_host& host) {
  for (rig_atlas_page& page : atlas.pages) {
    // Page names come from a file: keep them inside the atlas's folder.
    const std::filesystem::path rel(page.file);
    // Two dots in a row are refused anywhere in the name, so "a..b.png" is not loaded either.
    if (rel.is_absolute() || page.file.find("..") != std::string::npos) {
      log_warn(str("atlas ", atlas_file, ": page \"", page.file, "\" leaves the atlas folder; not loaded"));
      continue;
    }
    const std::string path = (std::filesystem::path(dir) / rel).string();
    page.image = host.load_image(path);
    int w = 0, h = 0;
    // image_size is asked only for a valid id; an image without a usable size counts as failed
    // too.
    if (page.image < 0 || !host.image_size(page.image, w, h)) {
      log_warn(str("atlas ", atlas_file, ": page image ", path, " failed to load; its regions draw nothing"));
      page.image = -1;
      continue;
    }
    // A size of 0 in the atlas means none was given, so it is not reported as a mismatch.
    if ((page.width && page.width != w) || (page.height && page.height != h))
      log_warn(str("atlas ", atlas_file, ": page ", page.file, " is ", w, "x", h, " but the atlas says ", page.width,
                   "x", page.height, "; using the image's size"));
    // The real size must be in place before the skeleton is parsed, because the page uvs are
    // worked out from it.
    page.width = w;
    page.height = h;
  }
}

std::shared_ptr<const rig_data> load_rig_data(const std::string& json_path, rig_host& host) {
  std::filesystem::path atlas = json_path;
  // "hero.json" leads to "hero.atlas" in the same folder.
  atlas.replace_extension(".atlas");
  return load_rig_data(json_path, atlas.string(), host);
}

std::shared_ptr<const rig_data> load_rig_data(const std::string& json_path, const std::string& atlas_path,
                                              rig_host& host) {
  bool ok = false;
  const std::string text = read_text_file(json_path, ok);
  if (!ok) {
    log_error(str("rig ", json_path, ": cannot read the file"));
    return nullptr;
  }
  rig_atlas atlas;
  bool atlas_ok = false;
  const std::string atlas_text = read_text_file(atlas_path, atlas_ok);
  // A missing atlas is not fatal: atlas stays empty, region look-ups fail with a log line each,
  // and the skeleton still loads.
  if (atlas_ok) {
    atlas = parse_rig_atlas(atlas_text);
    for (const std::string& p : atlas.problems) log_warn(str("atlas ", atlas_path, ": ", p));
    // Must come before parse_rig_data, which copies image ids and page sizes into the attachments.
    load_atlas_pages(atlas, std::filesystem::path(atlas_path).parent_path().string(), atlas_path, host);
  } else {
    log_warn(str("rig ", json_path, ": atlas ", atlas_path, " cannot be read; attachments draw nothing"));
  }
  auto data = parse_rig_data(text, atlas, json_path);
  // When parsing fails the pages already loaded are not claimed for any rig data, so a host that
  // keeps pages can let them go at its next release.
  if (data) {
    std::vector<int> images;
    for (const rig_atlas_page& page : atlas.pages)
      if (page.image >= 0) images.push_back(page.image);
    // Called while data is held here, so a host that keeps only weak references gets a live one.
    host.pages_used_by(data, images);
  }
  return data;
}

// ----- look-ups ------------------------------------------------------------------------------------------------

const rig_attachment* rig_skin::find(int slot, const std::string& key) const {
  // An out-of-range slot, -1 from a failed look-up included, gives null like an unknown key. The
  // pointer returned belongs to the skin and must not outlive it.
  if (slot < 0 || slot >= static_cast<int>(attachments.size())) return nullptr;
  auto it = attachments[slot].find(key);
  return it == attachments[slot].end() ? nullptr : it->second.get();
}

namespace {
template <class T>
int index_of(const std::vector<T>& v, const std::string& name) {
  // A plain search from the front, returning the first match. It serves the name look-ups while
  // loading, where -1 tells the readers above that a name is unknown; its cost grows with the
  // list, so keep the index rather than asking again.
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].name == name) return static_cast<int>(i);
  return -1;
}
}  // namespace

int rig_data::find_bone(const std::string& name) const { return index_of(bones, name); }
int rig_data::find_slot(const std::string& name) const { return index_of(slots, name); }
int rig_data::find_skin(const std::string& name) const { return index_of(skins, name); }
int rig_data::find_animation(const std::string& name) const { return index_of(animations, name); }

}  // namespace engine
