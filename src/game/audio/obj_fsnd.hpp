// An invisible entity that plays one voice file of the current language (English when the language lacks
// it) and reports the end by running a numbered hook of a chosen entity, exactly once.
// Owns: resolving the file, its own stream and playback, watching the position for the end or a stall.
// A voice that never starts, or stops moving, counts as ended after STALL_FRAMES frames without progress.
// At scene end it goes without calling back.
#pragma once

#include <string>

#include "engine/runtime/entity.hpp"
#include "game/shell/hooks.hpp"

namespace game {

class obj_fsnd : public engine::entity, public hook_target {
 public:
  static constexpr int STALL_FRAMES = 10;

  std::string name;    // the voice file, with or without ".ogg"
  std::string f_name;  // the path it resolved to, relative to the storage roots
  engine::handle<engine::entity> cb_obj;
  int cb_ev = 0;
  int stream = -1;
  int sound = -1;
  bool is_set = false;      // the playback is under watch
  bool is_playing = false;  // its position has been seen above 0
  int pd = 0;               // frames between the end and the call-back
  double pre_pos = 0;
  int kill = 0;             // frames without progress

  // Hook 0: play_voice_file.
  void run_hook(int n) override;
  void play_voice_file();

  void on_create() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_scene_end() override;
  void on_destroy() override;
  void on_draw() override {}

 private:
  void call_back();
  bool called_back_ = false;
};

}  // namespace game
