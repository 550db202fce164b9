// View scaling: the 1024 × 575 reference area always shown whole, extra world at the sides or above and below
// (never more than 1440 × 800), and the buttons moved out to the real screen edges at scene start.
#pragma once

#include "engine/runtime/world.hpp"

namespace game {

// Reads the window size, sets the view globals and the world's view. A zero-sized window changes nothing.
void setup_view(engine::world& w);
// The boot scene's view: the same computation (nothing there reads the globals).
void setup_view_start(engine::world& w);
// Moves e away from the centre by the extra world on its side (type 0); other types leave it alone.
void align_ui(engine::entity& e, int type);

}  // namespace game
