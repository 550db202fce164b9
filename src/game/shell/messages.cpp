/*
 * Sends game text to the engine's log, as a warning or at debug level, and passes it on to a
 * callback in the game globals if one is set.
 */
#include "game/shell/messages.hpp"

#include "engine/runtime/log.hpp"
#include "game/globals.hpp"

namespace game {

void show_message(engine::world& w, const std::string& text) {
  engine::log_warn(text);
  game_globals& g = G(w);
  if (g.on_screen_message) g.on_screen_message(text);
}

void sd(const std::string& text) { engine::log_debug(text); }

void dlog(engine::world& w, const std::string& text) {
  engine::log_debug(text);
  game_globals& g = G(w);
  if (g.CrashReport_log) g.CrashReport_log(text);
}

}  // namespace game
