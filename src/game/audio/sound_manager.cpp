// The sound manager's operations. Every start is logged at debug level as "sound: NAME".
#include "game/audio/sound_manager.hpp"

#include <algorithm>

#include "engine/audio/mixer.hpp"
#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"
#include "game/globals.hpp"

namespace game {

using engine::audio::NO_HANDLE;

namespace {

// Every file the manager plays starts at this priority; the menu_snd music of snd() runs at 1 below it.
constexpr int SOUND_PRIORITY = 10;

// A sound name is a bare file name: anything that could walk into another folder is no name of ours.
bool plain_name(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

}  // namespace

bool is_language_code(const std::string& code) {
  return code.size() == 2 && code[0] >= 'a' && code[0] <= 'z' && code[1] >= 'a' && code[1] <= 'z';
}

std::vector<std::string> sound_folders(const std::string& current_mod) {
  std::vector<std::string> folders = {"misc/sound/", "coloring_animal/sound/"};
  // The code comes from the settings file on disk: only a real code may become part of a path.
  if (is_language_code(current_mod)) folders.push_back("sound/" + current_mod + "/");
  folders.push_back("sound/");
  folders.push_back("menu/");
  return folders;
}

engine::audio::mixer* sound_manager_record::mixer() const { return w_.ctx().audio; }

bool sound_manager_record::stream_playing(int stream) const {
  const engine::audio::mixer* m = mixer();
  return m && m->stream_is_playing(stream);
}

void sound_manager_record::_init() { persistent_sound_map["snd_click"] = sound_persistence{true, {}}; }

int sound_manager_record::load_file_snd(const std::string& name, bool voice, bool music, bool ignore_settings) {
  auto& table = voice ? streams_voices : streams_sounds;
  const game_globals& g = G(w_);
  // Before the cache on purpose: with sound off even a stream that is already open stays silent.
  if (!ignore_settings && ((!music && !g.sound) || (music && !g.music))) return NO_HANDLE;
  auto known = table.find(name);
  if (known != table.end()) return known->second;

  engine::storage* store = w_.ctx().store;
  std::string rel;
  if (store && plain_name(name)) {
    for (const std::string& folder : sound_folders(g.current_mod)) {
      if (store->exists(folder + name + ".ogg")) {
        rel = folder + name + ".ogg";
        break;
      }
    }
  }
  if (rel.empty()) {
    engine::log_debug(engine::str("AUDIO_MENEDGER CANT FIND FILE ", name));
    return NO_HANDLE;
  }
  engine::audio::mixer* m = mixer();
  auto file = store->resolve_read(rel);
  std::string error = "no audio device";
  int stream = m && file ? m->create_stream(*file, name, &error) : NO_HANDLE;
  if (stream == NO_HANDLE) {
    engine::log_debug(engine::str("AUDIO_MENEDGER CANT CREATE STREAM ", name, " ", rel, " (", error, ")"));
    return NO_HANDLE;
  }
  table[name] = stream;
  return stream;
}

int sound_manager_record::play_file_snd(const std::string& name, bool voice, bool loop, bool restart, bool music,
                                        bool ignore_settings) {
  int stream = load_file_snd(name, voice, music, ignore_settings);
  if (stream == NO_HANDLE) return NO_HANDLE;
  // Without restart a sound that still plays is left alone: a fast second tap does not stack clicks.
  if (!restart && stream_playing(stream)) return NO_HANDLE;
  int playback = mixer()->play(stream, SOUND_PRIORITY, loop);
  if (playback != NO_HANDLE) engine::log_debug(engine::str("sound: ", name));
  return playback;
}

void sound_manager_record::_stop(const std::vector<std::string>& names, bool ignore_persistence) {
  engine::audio::mixer* m = mixer();
  const std::string& scene = w_.room();
  for (auto* table : {&streams_voices, &streams_sounds}) {
    for (const std::string& name : names) {
      auto entry = table->find(name);
      if (entry == table->end()) continue;
      if (!ignore_persistence) {
        auto keep = persistent_sound_map.find(name);
        if (keep != persistent_sound_map.end()) {
          const sound_persistence& p = keep->second;
          if (p.all) continue;
          if (std::find(p.scenes.begin(), p.scenes.end(), scene) != p.scenes.end()) continue;
        }
      }
      if (m && m->stream_is_playing(entry->second)) {
        m->stop_stream(entry->second);
        engine::log_debug(engine::str("stop_sound ", name));
      }
      // Forgotten whether it played or not: the next play opens the file again.
      if (m) m->destroy_stream(entry->second);
      table->erase(entry);
    }
  }
}

namespace {
std::vector<std::string> names_of(const std::map<std::string, int>& table) {
  std::vector<std::string> names;
  for (const auto& [name, stream] : table) names.push_back(name);
  return names;
}
}  // namespace

void sound_manager_record::_stop_voice() { _stop(names_of(streams_voices)); }
void sound_manager_record::_stop_sound() { _stop(names_of(streams_sounds)); }

void sound_manager_record::_stop_all() {
  _stop_voice();
  _stop_sound();
}

bool sound_manager_record::_is_playing(const std::string& name) const {
  for (const auto* table : {&streams_voices, &streams_sounds}) {
    auto entry = table->find(name);
    if (entry != table->end() && stream_playing(entry->second)) return true;
  }
  return false;
}

void sound_manager_record::set_sound_gain(const std::string& name, double gain, double fade_ms) {
  engine::audio::mixer* m = mixer();
  if (!m) return;
  for (auto* table : {&streams_voices, &streams_sounds}) {
    auto entry = table->find(name);
    if (entry != table->end()) m->set_stream_gain(entry->second, gain, fade_ms);
  }
}

std::vector<std::string> sound_manager_record::debug_rows() const {
  std::vector<std::string> rows;
  for (const auto& [name, stream] : streams_sounds)
    if (stream_playing(stream)) rows.push_back(name);
  return rows;
}

}  // namespace game
