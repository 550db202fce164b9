// The tool panel as the stage controller uses it: creating the bar and the slider where they stand, closing
// the panel at the end of the colouring, and the greying shader the slider and the part buttons draw with.
#pragma once

#include "engine/runtime/world.hpp"
#include "game/globals.hpp"

namespace engine::gfx {
class renderer;
}

namespace game {

class obj_vemba_right_side;
class obj_scroll_width;

// Creates the tool bar at (view_x + game_width - 64, half the scene height), depth -1000.
engine::handle<obj_vemba_right_side> create_tool_bar(engine::world& w);
// Creates the width slider at (view_x + 152, view_y + 52), depth -1000.
engine::handle<obj_scroll_width> create_width_slider(engine::world& w);
// The tool panel's share of finish_coloring: the bar's is_end_level, every icon closes its picker, takes no
// more input and sets is_end; the slider and the eraser start falling away.
void tools_finish_coloring(engine::world& w);

// Registers "shd_desaturateL" unless it is there already: the draw's colour turned to its luminance.
void register_desaturate_shader(engine::gfx::renderer& r);
// Draws e as draw_self does, greyed: its image's grey copy (grey_sprite) under a neutral tint, else (a tint with
// colour, a rig) through "shd_desaturateL".
void draw_self_grey(engine::entity& e);
// Draws a cached image at (x, y) with scale, tint (0xRRGGBB) and opacity; nothing for none or a rig.
void draw_sprite(engine::world& w, sprite_ref s, double x, double y, double xscale = 1, double yscale = 1,
                 int tint = 0xFFFFFF, double alpha = 1);
// The unscaled size of a cached image (0 when none).
double sprite_w(const engine::world& w, sprite_ref s);
double sprite_h(const engine::world& w, sprite_ref s);

}  // namespace game
