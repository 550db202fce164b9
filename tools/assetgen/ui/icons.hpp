// Shared pictograms of the interface: pencil, felt-tip pen, paint bucket, roller, brush, music note, arrows,
// speaker, flag-free symbols. Each draws into the current Cairo context in a box given by its caller, so the same
// picture serves a tool icon, a picker item and a menu button.
#pragma once

#include "ui/paint.hpp"

namespace assetgen::ui {

// Which layer of a pencil or pen to draw: the part the game tints, the untinted details over it, or both in the
// given colours (icons, the rainbow item).
enum class layer { tinted_base, overlay, full };

// Horizontal pencil, tip to the left, in the box (x, y, w, h). For `full`, body is the body colour
// (rainbow stripes when rainbow is set).
void pencil(cairo_t* cr, double x, double y, double w, double h, layer l, rgb body, bool rainbow = false);
// Horizontal felt-tip pen, nib to the left.
void felt_tip(cairo_t* cr, double x, double y, double w, double h, layer l, rgb body, bool rainbow = false);
// Paint bucket with a drip, centred, about size s.
void bucket(cairo_t* cr, double cx, double cy, double s, rgb paint);
// Paint roller, centred, about size s.
void roller(cairo_t* cr, double cx, double cy, double s, rgb paint);
// Paint brush with a coloured tip, diagonal, centred, about size s.
void brush(cairo_t* cr, double cx, double cy, double s, rgb tip);
// Eighth note (one) or beamed notes (two), centred, about size s.
void music_note(cairo_t* cr, double cx, double cy, double s, rgb c, bool two);
// Arrow pointing right (dir 1) or left (dir -1), centred, about size s.
void arrow(cairo_t* cr, double cx, double cy, double s, int dir, rgb c);
// Loudspeaker, centred, about size s; waves when on, a cross when off.
void speaker(cairo_t* cr, double cx, double cy, double s, rgb c, bool on);
// Rubber eraser block, tilted, centred, about size s.
void eraser_block(cairo_t* cr, double cx, double cy, double s);
// Rainbow hue of t in 0..1.
rgb hue(double t);

}  // namespace assetgen::ui
