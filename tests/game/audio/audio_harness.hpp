// A headless game for the sound tests: its own asset and data roots in scratch, a mixer that records every
// playback, a null device consuming one game frame of samples per frame, and a log recorder.
// Sound files are made at test time with sox (the set-up script installs it), run without a shell.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/mixer.hpp"
#include "engine/audio/null_device.hpp"
#include "engine/runtime/log.hpp"
#include "engine/runtime/world.hpp"
#include "engine/storage/storage.hpp"
#include "game/audio/obj_music_new.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/globals.hpp"

extern char** environ;

namespace cz_test {

inline std::filesystem::path scratch(const std::string& name) {
  const char* root = std::getenv("CZ_TEST_TMP");
  auto dir = std::filesystem::path(root && *root ? root : std::filesystem::temp_directory_path().string()) /
             "game_audio" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "assets");
  std::filesystem::create_directories(dir / "data");
  return dir;
}

// A sine of `seconds` at 48 kHz mono into `file`; false when sox is missing or fails.
inline bool make_tone(const std::filesystem::path& file, double seconds, int hz = 440) {
  std::filesystem::create_directories(file.parent_path());
  std::vector<std::string> args = {"sox", "-q", "-n", "-r", "48000", "-c", "1", file.string(), "synth",
                                   std::to_string(seconds), "sine", std::to_string(hz), "vol", "0.5"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(file);
}

struct no_draw : engine::frame_hooks {};

class audio_game {
 public:
  explicit audio_game(const std::string& name)
      : root(scratch(name)), store(root / "assets", root / "data"), mixer(48000), device(mixer), w(60) {
    w.set_game(std::make_shared<game::game_globals>());
    w.ctx().store = &store;
    w.ctx().audio = &mixer;
    for (const char* scene : {"rm_start", "rm_menu", "rm_quennet"}) w.add_scene({scene, nullptr, nullptr});
    w.room_goto("rm_menu");
    mixer.set_recording(true);
    sink = engine::log_add_sink([this](engine::log_level level, std::string_view line) {
      if (level == engine::log_level::debug) debug.emplace_back(line);
    });
    engine::log_set_stderr(false);
    frames(1);
  }
  ~audio_game() {
    engine::log_remove_sink(sink);
    engine::log_set_stderr(true);
  }

  // A sound file of the asset tree (rel like "misc/sound/snd_click.ogg").
  void asset(const std::string& rel, double seconds) {
    ASSERT_TRUE(make_tone(root / "assets" / rel, seconds)) << "is sox installed? (scripts/setup)";
  }
  void corrupt_asset(const std::string& rel) {
    std::filesystem::create_directories((root / "assets" / rel).parent_path());
    FILE* f = std::fopen((root / "assets" / rel).c_str(), "wb");
    std::fputs("OggS but nothing after", f);
    std::fclose(f);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      w.run_frame(hooks);
      device.frame(w.fps());
    }
  }
  game::game_globals& g() { return game::G(w); }
  game::sound_manager_record& sm() { return *g().sound_manager; }
  // Names of every playback started so far, in order.
  std::vector<std::string> started() const {
    std::vector<std::string> names;
    for (const auto& r : mixer.recorded()) names.push_back(r.name);
    return names;
  }
  bool logged(const std::string& line) const {
    for (const auto& l : debug)
      if (l.find(line) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path root;
  engine::storage store;
  engine::audio::mixer mixer;
  engine::audio::null_device device;
  engine::world w;
  no_draw hooks;
  std::vector<std::string> debug;
  int sink = 0;
};

// An audio_game with the sound manager built as the boot builds it.
class with_manager : public audio_game {
 public:
  explicit with_manager(const std::string& name) : audio_game(name) {
    auto e = w.instance_create<game::obj_music_new>(0, 0);
    e->depth = game::obj_music_new::DEPTH;
  }
};

inline std::string test_name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

}  // namespace cz_test
