// The few sounds the shell itself starts, in one place: the buttons' click, the logo jingle, the menu music
// switch. They go through the game's sound layer (src/game/audio), which applies the sound and music settings.
#pragma once

#include "engine/runtime/world.hpp"

namespace game {

void play_click(engine::world& w);
void play_logo(engine::world& w);
// Creates the sound manager's run-long entity (the boot does, with the other run-long entities).
void create_sound_manager(engine::world& w);
// The menu's music loop, started by the services host when the menu starts.
inline constexpr const char* MENU_MUSIC = "snd_menu_bg";
// Starts the menu music looping (when it is not playing yet; nothing while sounds are off) or stops it at once.
void menu_music(engine::world& w, bool on);

}  // namespace game
