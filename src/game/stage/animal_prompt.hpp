// The prompt hand animal_prompt: when the child has done nothing for a while, a hand shows what to do next. It
// traces the current part's dotted outline ("drag"), taps the next-part button ("tap_next") or, in the dance
// stage, taps one of the dance buttons ("tap_dance"), then goes away. Any touch anywhere ends it at once.
// Owns: its copy of the part's dots, the mapping of a dot onto the screen, its rig's four animations.
// Not here: when a hand is made (the canvas's prompt timer, canvas/obj_vemba_animal.cpp). Whenever a hand
// ends it arms that timer again, so the next one comes after the same idle wait.
#pragma once

#include <string>

#include "game/canvas/obj_vemba_animal.hpp"
#include "game/shell/touch_pool.hpp"

namespace game {

inline constexpr const char* PROMPT_HAND_RIG_FILE = "prompt/anim_help_hand.json";
inline constexpr const char* PROMPT_HAND_CACHE_NAME = "prompt_hand";
// In front of everything on the stage.
inline constexpr double PROMPT_HAND_DEPTH = -10000;
// The hand's rig animations: down onto the first dot, sliding along the dots, lifting off, one tap.
inline constexpr const char* PROMPT_TRACE_START = "action_2_0";
inline constexpr const char* PROMPT_TRACE_MOVE = "action_2_1";
inline constexpr const char* PROMPT_TRACE_END = "action_2_2";
inline constexpr const char* PROMPT_TAP = "action_0";

class animal_prompt : public mtObj {
 public:
  std::string mode;  // "drag", "tap_next" or "tap_dance"; set by the creator right after creation
  trace_dot_list dot_list;
  double angle = 0;  // the part's turn on screen (the canvas's part_angle), degrees
  bool configured = false;
  int counter = 0;  // the next dot to visit
  // The canvas whose prompt timer made this hand and is armed again when it goes; the stage's canvas unless the
  // creator names one.
  engine::handle<obj_vemba_animal> canvas;

  void on_create() override;
  void on_destroy() override;
  void on_timer(int n) override;
  void on_step() override;
  void on_animation_end() override;
  void on_press_anywhere() override;
  // Never hit: a touch ends the hand and still reaches whatever lies under it (the canvas paints).
  bool mt_hit(double, double) const override { return false; }

  // Where dot (dx, dy) of the part lies on screen, as the canvas draws the part: scaled by the part's zoom from
  // the creation point (the canvas's drawing origin), then turned about it by the part's angle.
  void dot_to_screen(double dx, double dy, double& sx, double& sy) const;

 private:
  void set_up();
  bool set_up_drag();
  bool set_up_tap_next();
  bool set_up_tap_dance();
  // False when the rig lacks the animation: the hand then goes, as it would have no animation end to wait for.
  bool start(const char* animation, bool loop);
  // The hand goes: the canvas's prompt timer starts again (on_destroy) and the hand is removed.
  void finish();
  double scale_end_ = 1;  // the part's zoom, taken from the canvas at set-up
};

// Makes a prompt hand in `mode` at the canvas's drawing origin (scppx, scppy), in front of everything.
engine::handle<animal_prompt> create_animal_prompt(obj_vemba_animal& canvas, const std::string& mode);

}  // namespace game
