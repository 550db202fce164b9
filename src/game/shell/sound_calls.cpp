#include "game/shell/sound_calls.hpp"

#include "engine/audio/mixer.hpp"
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
  game_globals& g = G(w);
  engine::audio::mixer* m = w.ctx().audio;
  const bool playing = m && g.menu_snd_playback >= 0 && m->is_playing(g.menu_snd_playback);
  if (on && !playing) {
    g.menu_snd_playback = snd(w, "menu_snd", true, 1);
  } else if (!on && playing) {
    m->stop(g.menu_snd_playback);
    g.menu_snd_playback = -1;
  }
}

}  // namespace game
