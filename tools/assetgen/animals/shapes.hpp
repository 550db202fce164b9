// Drawing one piece of an animal into its own upright image, outlined, with Cairo.
#pragma once

#include "animals/art.hpp"
#include "common/image.hpp"

namespace assetgen::animals {

struct piece_image {
  common::surface image;
  double cx = 0, cy = 0;  // where the image's centre lies in the animal's picture (pixels, y down)
};

// The image is as large as the drawn shape with its outline plus a small margin, nothing more: the part
// cutter uses the whole region, so empty borders would only make the child's canvas larger.
piece_image draw_piece(const piece_spec& p);

// The piece's line art alone: every pixel of the drawn piece that is darker than its fill (the outline, toes,
// the shell's seams) as the outline colour, everything else transparent. Same size as the piece's image, so
// an attachment placed like the piece's lies exactly on it; drawn over a child's flat paint it gives the part
// its drawn look back.
common::surface line_art(cairo_surface_t* piece, std::uint32_t fill);

}  // namespace assetgen::animals
