// The drawn animals: bones (pivots in picture pixels) and the pieces of art that hang on them.
// Coordinates are pixels of the whole animal as drawn upright, y down, origin at the animal's middle (the rig's
// root); rotations are degrees counter-clockwise on screen. The rig builder turns this into skeleton units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen::animals {

enum class shape {
  ellipse, rrect, leg, ear_point, teardrop, spiky, cloud, trunk, shell, eye, nose, smile, snout, stripes,
  leg_stripes, zigzag, beak, tail_curl, tail_tuft, horn, quills, fin, cheeks, whiskers, face_pair, pouch_beak,
  hoof, star, blush
};

struct bone_spec {
  std::string name, parent;  // parent "" = child of the rig's root
  double x = 0, y = 0;       // pivot
  double rot = 0;            // world rotation in the setup pose
};

struct piece_spec {
  std::string slot, bone;
  shape kind;
  double cx, cy, w, h;  // centre and size of the shape before its tilt
  std::uint32_t fill;
  double tilt = 0;      // the shape drawn turned clockwise on screen by this many degrees
  double p = 0;         // shape parameter (spike count, stripe count, ...)
  int z = 0;            // draw layer, back to front; equal layers keep their order
};

struct animal_art {
  std::string name;
  std::vector<bone_spec> bones;
  std::vector<piece_spec> pieces;
  double ground = 200;  // y of the feet, for the shadow
  double width = 400;   // shadow width
  bool shadow = true;
};

const animal_art& art_of(const std::string& name);

}  // namespace assetgen::animals
