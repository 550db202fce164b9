// Development messages of the game: the image cache's non-blocking message, the log helpers sd and dlog.
#pragma once

#include <string>

#include "engine/runtime/world.hpp"

namespace game {

// The platform's non-blocking message: always logged; on screen for a moment in the desktop kind.
void show_message(engine::world& w, const std::string& text);
// A development log line (debug level).
void sd(const std::string& text);
// Each value as a line of the debug log and of the crash reporter's log.
void dlog(engine::world& w, const std::string& text);

}  // namespace game
