#include "game/shell/sound_calls.hpp"

#include "game/audio/obj_music_new.hpp"
#include "game/audio/sound_helpers.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/globals.hpp"

namespace game {

void play_click(engine::world& w) {
  if (auto& sm = G(w).sound_manager) sm->play_file_snd("snd_click");
}

void play_logo(engine::world& w) { snd(w, "snd_logo", false, 10, true); }

void create_sound_manager(engine::world& w) { w.instance_create<obj_music_new>(-288, -365); }

void menu_music(engine::world& w, bool on) {
  sound_manager_record* sm = G(w).sound_manager.get();
  if (!sm) return;
  // The music the menu really plays is the services host's loop, through the sound manager like its start.
  if (on && !sm->_is_playing(MENU_MUSIC))
    sm->play_file_snd(MENU_MUSIC, false, true);
  else if (!on)
    sm->_stop({MENU_MUSIC}, true);
}

}  // namespace game
