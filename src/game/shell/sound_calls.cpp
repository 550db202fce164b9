#include "game/shell/sound_calls.hpp"

#include "engine/runtime/log.hpp"

namespace game {

void play_click(engine::world&) { engine::log_debug("sound: snd_click"); }
void play_logo(engine::world&) { engine::log_debug("sound: snd_logo"); }
void menu_music(engine::world&, bool on) { engine::log_debug(on ? "sound: menu_snd" : "sound stop: menu_snd"); }

}  // namespace game

namespace game {
void create_sound_manager(engine::world&) {}
}  // namespace game
