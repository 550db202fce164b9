// The animals' animations: small motion pieces (hop, wiggle, ear flap, tail wag, spin, bow, walk, ...) laid out
// in time per animation name. Every animation starts and ends in the setup pose, so a rig held on its first or
// last frame lines up with the canvas.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace assetgen::animals {

struct bone_delta {
  double rot = 0;         // degrees, added to the setup rotation
  double tx = 0, ty = 0;  // picture pixels, y up, added to the setup position
  double sx = 0, sy = 0;  // added to a scale of 1
};
using pose_delta = std::map<std::string, bone_delta>;

struct animation_def {
  std::string name;
  double duration = 1;
  std::vector<std::function<void(double t, pose_delta&)>> parts;
  pose_delta at(double t) const;
};

// The animation of that name for that animal (variety comes from the animal's name); every name the game's
// tables use is known.
animation_def make_animation(const std::string& animal, const std::string& name);

}  // namespace assetgen::animals
