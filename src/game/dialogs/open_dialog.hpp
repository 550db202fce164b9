// How the shell opens a dialog by its kind ("exit", "no_inet", "rate_us", "start_lang") without knowing the
// dialog framework's entity types.
#pragma once

#include <string>

#include "engine/runtime/world.hpp"

namespace game {

void open_dialog(engine::world& w, const std::string& name);
bool dialog_exists(const engine::world& w);

}  // namespace game
