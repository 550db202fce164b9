// Shared rig data: everything a skeleton JSON file and its atlas describe, loaded once and never changed.
// Owns: bones, slots, skins and their attachments, constraints, events and animations (timelines with curves).
// Not here: the pose and the playback of one entity (rig.hpp), reading the files (rig_loader.cpp, rig_atlas.cpp).
// Units are the file's: skeleton units, y up, degrees counter-clockwise. Indices refer into the vectors below.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/rig/rig_curve.hpp"

namespace engine {

enum class rig_transform_mode { normal, only_translation, no_rotation_or_reflection, no_scale, no_scale_or_reflection };
enum class rig_blend { normal, additive, multiply, screen };

struct rig_color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const rig_color&) const = default;
};

struct rig_bone_data {
  std::string name;
  int parent = -1;
  double length = 0;
  double x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1, shear_x = 0, shear_y = 0;
  rig_transform_mode mode = rig_transform_mode::normal;
  bool skin_required = false;
};

struct rig_slot_data {
  std::string name;
  int bone = 0;
  rig_color color;
  bool has_dark = false;
  rig_color dark{0, 0, 0, 1};
  std::string attachment;  // setup key, "" for none
  rig_blend blend = rig_blend::normal;
};

enum class rig_attachment_type { region, mesh, bounding_box, point, clipping, path };

// One attachment as it stands in a skin, with its geometry resolved against the atlas.
struct rig_attachment {
  rig_attachment_type type = rig_attachment_type::region;
  std::string name;  // the name member (defaults to the key)
  std::string path;  // atlas region (defaults to name)
  rig_color color;
  int image = -1;  // renderer image of the atlas page, -1 when the region or its page is missing

  // region: placement in the bone's space and the four corners BL UL UR BR, as x,y pairs
  double x = 0, y = 0, scale_x = 1, scale_y = 1, rotation = 0, width = 0, height = 0;
  std::array<float, 8> corners{};
  std::array<float, 8> corner_uvs{};

  // mesh, bounding box, clipping, path: vertices either x,y pairs in the bone's space (bones empty) or weighted:
  // bones holds per vertex (count, index...) and vertices holds per bone entry (bx, by, weight).
  std::vector<int> bones;
  std::vector<float> vertices;
  int vertex_count = 0;        // world vertices
  std::vector<float> uvs;      // page uvs per vertex (u, v)
  std::vector<float> raw_uvs;  // 0..1 over the original image, v down
  std::vector<uint32_t> triangles;
  int hull = 0;
  // The attachment whose deform keys move this one: itself, or the parent mesh of a linked mesh that inherits.
  const rig_attachment* deform_source = this;

  // point
  double point_rotation = 0;
  // path: vertices are (in-handle, anchor, out-handle) per point; the curves run anchor to anchor. lengths: the
  // file's running length at the end of every curve, used when the path is not constant speed.
  bool closed = false, constant_speed = true;
  std::vector<double> lengths;
  // clipping: the slot after whose drawing the clipping ends (-1: the end of the draw order)
  int clip_end = -1;

  bool weighted() const { return !bones.empty(); }
  // Number of floats a deform key holds for this attachment.
  size_t deform_length() const { return weighted() ? vertices.size() / 3 * 2 : vertices.size(); }
};

using rig_attachment_ptr = std::shared_ptr<const rig_attachment>;

struct rig_skin {
  std::string name;
  // Per slot index: key -> attachment.
  std::vector<std::map<std::string, rig_attachment_ptr>> attachments;
  // The skin-required bones and constraints this skin brings in (indices).
  std::vector<int> bones, ik, transforms, paths;
  const rig_attachment* find(int slot, const std::string& key) const;
};

struct rig_ik_data {
  std::string name;
  int order = 0;
  bool skin_required = false;  // only active while a skin that lists it is set
  std::vector<int> bones;  // one or two
  int target = 0;
  double mix = 1, softness = 0;
  bool bend_positive = true, compress = false, stretch = false, uniform = false;
};

struct rig_transform_constraint_data {
  std::string name;
  int order = 0;
  bool skin_required = false;  // only active while a skin that lists it is set
  std::vector<int> bones;
  int target = 0;
  double rotate_mix = 1, translate_mix = 1, scale_mix = 1, shear_mix = 1;
  double offset_rotation = 0, offset_x = 0, offset_y = 0, offset_scale_x = 0, offset_scale_y = 0, offset_shear_y = 0;
  bool local = false, relative = false;
};

enum class rig_spacing_mode { length, fixed, percent };
enum class rig_rotate_mode { tangent, chain, chain_scale };

// Bones laid along the path attachment of the target slot, one after the other.
struct rig_path_constraint_data {
  std::string name;
  int order = 0;
  bool skin_required = false;  // only active while a skin that lists it is set
  std::vector<int> bones;
  int target = 0;  // slot
  bool position_percent = true;  // position is a fraction of the path's length (else skeleton units)
  rig_spacing_mode spacing_mode = rig_spacing_mode::length;
  rig_rotate_mode rotate_mode = rig_rotate_mode::tangent;
  double offset_rotation = 0, position = 0, spacing = 0, rotate_mix = 1, translate_mix = 1;
};

struct rig_event_data {
  std::string name;
  int int_value = 0;
  double float_value = 0;
  std::string string_value, audio;
  double volume = 1, balance = 0;
};

// An event as it fires: its data with the key's own values.
struct rig_event {
  std::string name;
  double time = 0;
  int int_value = 0;
  double float_value = 0;
  std::string string_value, audio;
  double volume = 1, balance = 0;
};

enum class rig_timeline_type {
  rotate, translate, scale, shear,             // bone; values per key: 1, 2, 2, 2
  attachment, color, two_color,                // slot; 0, 4 (rgba), 7 (rgba + rgb)
  deform, draw_order, event,                   // deform: slot + attachment; the last two have no target
  ik, transform,                               // constraint; 2 (mix, softness) + flags, 4 mixes
  path_position, path_spacing, path_mix        // path constraint; 1, 1, 2 (rotate, translate)
};

struct rig_timeline {
  rig_timeline_type type = rig_timeline_type::rotate;
  int target = 0;  // bone, slot or constraint index
  int stride = 0;  // values per key
  std::vector<double> times;
  std::vector<double> values;    // times.size() × stride
  std::vector<rig_curve> curves;  // from each key to the next
  std::vector<std::optional<std::string>> names;  // attachment keys; nullopt clears
  std::vector<std::vector<int>> orders;           // draw order keys: slot per draw position, empty = setup
  std::vector<std::vector<float>> deforms;        // deform keys: offsets, deform_length() long
  std::vector<std::array<bool, 3>> ik_flags;      // bend positive, compress, stretch
  std::vector<rig_event> events;
  const rig_attachment* attachment = nullptr;     // deform
  double last_time() const { return times.empty() ? 0 : times.back(); }
};

struct rig_animation {
  std::string name;
  double duration = 0;
  std::vector<rig_timeline> timelines;
};

struct rig_data {
  std::string file;  // for log lines
  double x = 0, y = 0, width = 0, height = 0, fps = 30;
  std::vector<rig_bone_data> bones;
  std::vector<rig_slot_data> slots;
  std::vector<rig_skin> skins;  // the default skin first when there is one
  int default_skin = -1;
  std::vector<rig_ik_data> ik;
  std::vector<rig_transform_constraint_data> transforms;
  std::vector<rig_path_constraint_data> paths;
  std::vector<rig_event_data> events;
  std::vector<rig_animation> animations;

  int find_bone(const std::string& name) const;
  int find_slot(const std::string& name) const;
  int find_skin(const std::string& name) const;
  int find_animation(const std::string& name) const;
};

}  // namespace engine
