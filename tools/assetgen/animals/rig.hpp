// One animal built from its art: bones in skeleton units, slots in draw order, region images, the atlas page,
// and the skeleton JSON. Also poses the built animal for the generator's own pictures (next-animal pictures,
// contact sheet): the same bone arithmetic the rig player applies to our rigs (normal bones only).
#pragma once

#include <string>
#include <vector>

#include "animals/art.hpp"
#include "animals/motions.hpp"
#include "common/atlas.hpp"

namespace assetgen::animals {

struct built_bone {
  std::string name, parent;  // parent "" only for "root"
  double x = 0, y = 0, rot = 0, scale = 1;  // local, skeleton units (y up)
};

struct built_slot {
  std::string name, bone;
  int region = -1;               // index into regions
  double ax = 0, ay = 0, arot = 0;  // attachment offset (skeleton units) and rotation
  double aw = 0, ah = 0;            // attachment size, skeleton units (twice the region's pixels)
  std::string color;             // "" = none (part slots never carry one), else RRGGBBAA
};

struct built_animal {
  std::string name;
  std::vector<built_bone> bones;
  std::vector<built_slot> slots;   // draw order, back to front
  std::vector<common::surface> images;  // upright region images, one per slot
  std::vector<common::atlas_region> regions;
  common::atlas_page page;
  std::vector<animation_def> animations;
};

// Each slot named in `lined` gets a line-art slot of its own directly above it, "<slot>_lines": the piece's
// outline on a transparent image, placed like the piece, on the same bone. It carries a colour, so the game's
// slot table leaves it out and replacing the part's attachment with the child's paint leaves the lines on top.
built_animal build_animal(const animal_art& art, const std::vector<std::string>& animations,
                          const std::vector<std::string>& lined = {});
std::string skeleton_json(const built_animal& a);

// Draws the animal posed at animation time t (no animation: setup pose) onto cr, with the rig's root at
// (ox, oy) and the given scale (1 = atlas pixels).
void draw_posed(cairo_t* cr, const built_animal& a, const animation_def* anim, double t, double ox, double oy,
                double scale);
// Screen bounds of the setup pose at scale 1 with the root at (0, 0): x0, y0, x1, y1.
void setup_bounds(const built_animal& a, double out[4]);

}  // namespace assetgen::animals
