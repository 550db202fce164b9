// The asset tree's layout table "misc/layout.json": where the scene buttons stand that no table of the game
// fixes. Read where a scene places its buttons; a designer moves a button there without a rebuild.
#pragma once

#include <string>
#include <utility>

#include "engine/runtime/world.hpp"

namespace game {

// Where the table puts a scene's button of the given type, or the fallback when the table or the entry is
// missing.
std::pair<double, double> layout_position(engine::world& w, const std::string& scene, const std::string& type,
                                          std::pair<double, double> fallback);

}  // namespace game
