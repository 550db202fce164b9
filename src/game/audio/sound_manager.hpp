// The sound manager: every sound the game plays from a file, by name, on two channels (voices and effects).
// Owns: finding a name in the fixed folder list, one open stream per name and channel until the name is
// stopped, the settings checks, stops by name / channel / all with the persistence map, and the debug rows.
// Not here: the entity that builds it and stops everything at scene end (obj_music_new.hpp), built-in sound
// assets played by snd() (sound_helpers.hpp), the mixing itself (engine/audio/mixer.hpp).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/runtime/world.hpp"

namespace engine::audio {
class mixer;
}

namespace game {

// A name that survives stops by name: in every scene, or only in the listed ones.
struct sound_persistence {
  bool all = false;
  std::vector<std::string> scenes;
};

class sound_manager_record {
 public:
  explicit sound_manager_record(engine::world& w) : w_(w) {}

  // Name (file name without folder and extension) -> stream of the mixer, per channel.
  std::map<std::string, int> streams_voices;
  std::map<std::string, int> streams_sounds;
  std::map<std::string, sound_persistence> persistent_sound_map;
  int draw_debug_audio = 0;

  void _init();
  // Starts `name` unless it plays already (or `restart`); the playback handle, or -1 when nothing started.
  int play_file_snd(const std::string& name, bool voice = false, bool loop = false, bool restart = false,
                    bool music = false, bool ignore_settings = false);
  // The stream kept for `name` on the channel, opening the file the first time; -1 for none.
  int load_file_snd(const std::string& name, bool voice, bool music, bool ignore_settings);
  void _stop(const std::vector<std::string>& names, bool ignore_persistence = false);
  void _stop_voice();
  void _stop_sound();
  void _stop_all();
  bool _is_playing(const std::string& name) const;
  void set_sound_gain(const std::string& name, double gain, double fade_ms = 0);

  // Effect-channel names whose stream is playing, in table order: the rows of the debug overlay.
  std::vector<std::string> debug_rows() const;

 private:
  engine::audio::mixer* mixer() const;
  bool stream_playing(int stream) const;

  engine::world& w_;
};

// The folders a sound name is looked for in, in order ("sound/<lang>/" only for a valid language code).
std::vector<std::string> sound_folders(const std::string& current_mod);
// Two lower-case letters: the only language codes that may become part of a path.
bool is_language_code(const std::string& code);

}  // namespace game
