// The built-in sound assets the game plays by name through snd(), and where the asset tree keeps them.
#pragma once

#include <array>
#include <string_view>

namespace game {

inline constexpr std::string_view BUILTIN_SOUND_FOLDER = "misc/sound/";

inline constexpr std::array<std::string_view, 5> BUILTIN_SOUNDS = {
    "snd_click",    // every button press
    "snd_logo",     // the start-up jingle
    "snd_menu_bg",  // the menu's background loop (played through the sound manager)
    "menu_snd",     // music started by the music button
    "actions_snd",  // the second music track
};

// The two music assets: refused while the music setting is off, and never put in the sound queue.
inline bool is_music_asset(std::string_view name) { return name == "menu_snd" || name == "actions_snd"; }

}  // namespace game
