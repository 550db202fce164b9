// The game as the program starts it: install() gives a world the game's state and scenes and asks for the boot
// scene. Everything else of the game hangs off the entities those scenes create.
#pragma once

#include "engine/runtime/world.hpp"

namespace game {

void install(engine::world& w);

}  // namespace game
