// The dance stage: the three dance buttons obj_btn_dance that slide in at the top once the colouring is over,
// and the rules the stage's canvas follows when the finished animal (or a progress animation) plays.
// Owns: the buttons' entrance, the middle button's dance that starts by itself, switching dances with their
// sounds, the return to the idle loop. Not here: building the finished animal (the stage controller) and the
// canvas itself; this module asks the stage controller for its animal and finished animal.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/entity.hpp"
#include "engine/runtime/world.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/motion_curve.hpp"

namespace game {

inline constexpr const char* DEFAULT_DANCE_STAGE_FOLDER = "coloring_animal/dance_stage/";
// The prompt hand waits this long after a dance ends before it points at a dance button again.
inline constexpr double PROMPT_DELAY_SECONDS = 5;
// The canvas's prompt timer.
inline constexpr int PROMPT_TIMER = 0;

// What the dance stage asks of the stage controller obj_vemba_controller.
// The stage's animal; the global `coloring_animal` when there is no stage.
std::string stage_animal_name(const engine::world& w);
// The finished animal (the controller's canvas once it dances), null when there is none.
engine::entity* stage_finished_animal(const engine::world& w);

class obj_btn_dance : public obj_btn_brivolo {
 public:
  int num = -1;
  std::string dance;  // the animation this button starts
  double finish_x = 0;
  AnimationCurve move_curve{1, 2};
  curve_motion motion;
  bool is_start_anim = false;
  bool anim_flag = true;  // the middle button has not started its dance by itself yet

  void on_create() override;
  void on_step() override;
  void on_click() override;

 private:
  bool arrived_ = false;
};

// The three buttons as the stage controller creates them in both entries: hidden, inert, at (412 + 100 i,
// view_y + 50) (no view_x: the stage is laid out for the reference width), depth -1000.
void create_dance_buttons(engine::world& w, const std::vector<std::string>& dance,
                          const std::string& dance_stage_folder = DEFAULT_DANCE_STAGE_FOLDER);
// Shows every dance button and orders its entrance.
void activate_button_dance(engine::world& w);
// True while a dance button is hidden: the colouring is still going on.
bool any_dance_button_hidden(const engine::world& w);

// Starts `name` on the rig e shows, from its first frame, at real-time speed. False (nothing plays) when e
// shows no rig or the rig has no such animation.
bool set_rig_animation(engine::entity& e, const std::string& name, bool loop = true);
// The animation's sound on the effect channel; nothing for "" or when the file is missing.
void play_animation_sound(engine::world& w, const std::string& animal, const std::string& animation);
// A progress animation after a finished part: the animation once more from its start, with its sound.
void play_progress_animation(engine::entity& animal_entity, const std::string& animal, const std::string& animation);
// The finished animal's animation has ended: after a dance (entries 1..3 of `dance`) it goes back to the idle
// loop and its prompt timer starts again. True when it did.
bool dance_back_to_idle(engine::entity& animal_entity, const std::vector<std::string>& dance);

}  // namespace game
