// Bone world transforms: the five transform modes and the ik, transform and path constraints.
// Works in skeleton space (y up, skeleton at the origin) with the skeleton's scale (sx, sy).
#pragma once

#include <vector>

#include "engine/rig/rig.hpp"

namespace engine {

// The constraints as an instance's animation leaves them.
struct rig_constraints {
  const std::vector<rig_ik_data>& ik;
  const std::vector<rig_transform_constraint_data>& transforms;
  const std::vector<rig_path_constraint_data>& paths;
  // What the skin in force leaves active (per bone / constraint; null or empty: everything). An inactive bone is
  // not posed, an inactive constraint does not run.
  const std::vector<char>* bone_active = nullptr;
  const std::vector<char>* ik_active = nullptr;
  const std::vector<char>* transform_active = nullptr;
  const std::vector<char>* path_active = nullptr;
};

// Whether item i is active in the mask (a missing or short mask counts as active).
inline bool rig_is_active(const std::vector<char>* mask, size_t i) {
  return !mask || i >= mask->size() || (*mask)[i] != 0;
}

// Copies the animated locals into the applied ones, computes every bone in order, then runs the constraints in
// their order, re-posing the bones below each constrained bone. Path constraints read their slot's attachment.
void update_world_transforms(const rig_data& data, std::vector<rig_bone_pose>& bones,
                             const std::vector<rig_slot_pose>& slots, const rig_constraints& constraints, double sx,
                             double sy);

// World (skeleton-space) vertices of a mesh, bounding box or path attachment as x, y pairs: plain vertices through
// the slot's bone, weighted ones through their bones; deform offsets (when they fit) added first.
void attachment_world_vertices(const rig_attachment& att, const rig_bone_pose& slot_bone,
                               const std::vector<rig_bone_pose>& bones, const std::vector<float>& deform,
                               std::vector<double>& out);

// One bone from its applied locals and its parent's world transform (already computed).
void update_bone(const rig_data& data, std::vector<rig_bone_pose>& bones, int index, double sx, double sy);

// Degrees wrapped into [-180, 180].
double wrap_degrees(double deg);

}  // namespace engine
