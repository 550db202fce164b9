// Bone world transforms: the five transform modes and the ik and transform constraints.
// Works in skeleton space (y up, skeleton at the origin) with the skeleton's scale (sx, sy).
#pragma once

#include <vector>

#include "engine/rig/rig.hpp"

namespace engine {

// Copies the animated locals into the applied ones, computes every bone in order, then runs the constraints in
// their order, re-posing the bones below each constrained bone.
void update_world_transforms(const rig_data& data, std::vector<rig_bone_pose>& bones,
                             const std::vector<rig_ik_data>& ik,
                             const std::vector<rig_transform_constraint_data>& transforms, double sx, double sy);

// One bone from its applied locals and its parent's world transform (already computed).
void update_bone(const rig_data& data, std::vector<rig_bone_pose>& bones, int index, double sx, double sy);

// Degrees wrapped into [-180, 180].
double wrap_degrees(double deg);

}  // namespace engine
