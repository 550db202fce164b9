#include "game/audio/obj_fsnd.hpp"

#include "engine/audio/mixer.hpp"
#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/globals.hpp"

namespace game {

using engine::audio::NO_HANDLE;

namespace {
constexpr int VOICE_PRIORITY = 10;
constexpr const char* FALLBACK_LANGUAGE = "en";
}  // namespace

void obj_fsnd::on_create() {
  entity::on_create();
  visible = false;
}

void obj_fsnd::run_hook(int n) {
  if (n == 0) play_voice_file();
}

void obj_fsnd::call_back() {
  // Destroy, stall and end can meet in one frame; the caller must hear of the end once.
  if (called_back_) return;
  called_back_ = true;
  if (cb_obj && !game::run_hook(cb_obj, cb_ev))
    engine::log_warn(engine::str("obj_fsnd: entity ", cb_obj.id(), " takes no numbered hooks; hook ", cb_ev, " not run"));
}

void obj_fsnd::play_voice_file() {
  // One voice per entity: a second start would orphan the first stream.
  if (stream != NO_HANDLE || called_back_) return;
  const game_globals& g = G(*this);
  engine::storage* store = w().ctx().store;
  engine::audio::mixer* m = w().ctx().audio;
  std::string file = name;
  if (file.find('.') == std::string::npos) file += ".ogg";
  // The name is a file in the language folder, never a way out of it.
  const bool plain = !name.empty() && file.find_first_of("/\\") == std::string::npos && file.find("..") == std::string::npos;

  f_name.clear();
  if (store && plain) {
    for (const std::string& lang : {g.current_mod, std::string(FALLBACK_LANGUAGE)}) {
      if (!is_language_code(lang)) continue;
      const std::string rel = "sound/" + lang + "/" + file;
      if (store->exists(rel)) {
        f_name = rel;
        break;
      }
    }
  }
  auto path = f_name.empty() || !store ? std::nullopt : store->resolve_read(f_name);
  std::string error = "no audio device";
  if (path && m) stream = m->create_stream(*path, name, &error);
  if (stream != NO_HANDLE) sound = m->play(stream, VOICE_PRIORITY, false);
  if (sound == NO_HANDLE) {
    if (f_name.empty())
      engine::log_debug(engine::str("obj_fsnd: no voice file ", file, " in sound/", g.current_mod, "/ or sound/en/"));
    else
      engine::log_debug(engine::str("obj_fsnd: cannot play ", f_name, " (", error, ")"));
    call_back();
    instance_destroy();
    return;
  }
  // Muted voices still run their course, so whoever waits for the end still gets it.
  m->set_gain(sound, g.sound ? 1.0 : 0.0);
  engine::log_debug(engine::str("sound: ", name));
  is_set = true;
}

void obj_fsnd::on_step() {
  if (!is_set) return;
  engine::audio::mixer* m = w().ctx().audio;
  const double pos = m ? m->get_position(sound) : 0;
  if (pos == pre_pos) {
    if (++kill >= STALL_FRAMES) {
      if (m) m->stop(sound);
      instance_destroy();
      call_back();
      return;
    }
  } else {
    pre_pos = pos;
    kill = 0;
  }
  if (pos > 0) is_playing = true;
  if (pos == 0 && is_playing) {
    if (m) m->stop(sound);
    if (pd == 0) {
      instance_destroy();
      call_back();
    } else {
      is_set = false;
      timer[0] = pd;
    }
  }
}

void obj_fsnd::on_timer(int n) {
  if (n != 0) return;
  instance_destroy();
  call_back();
}

void obj_fsnd::on_scene_end() {
  called_back_ = true;  // a scene that ends first takes the call-back with it
  instance_destroy();
}

void obj_fsnd::on_destroy() {
  entity::on_destroy();
  engine::audio::mixer* m = w().ctx().audio;
  if (!m) return;
  if (sound != NO_HANDLE) m->stop(sound);
  if (stream != NO_HANDLE) m->destroy_stream(stream);
}

}  // namespace game
