// The part buttons of the colouring stage: obj_btn_next finishes the current part and goes on (pressed, or by
// itself two seconds after the finger lifts, once the part's voice-over has ended), obj_btn_prev goes back one
// part. Both are greyed (shd_desaturateL) while shut. The canvas opens and shuts next every frame by its dots.
// Not here: the repaint button of the menu's pop-up (menu/obj_quennet_sub_frame.hpp).
#pragma once

#include "game/shell/buttons.hpp"

namespace game {

class obj_btn_next : public obj_btn_brivolo {
 public:
  bool locked = true;
  bool blocked_transition = false;

  void on_create() override;
  void on_press() override;
  void on_press_anywhere() override;
  void on_release_anywhere() override;
  void on_timer(int n) override;
  void on_draw() override;
  void on_click() override { advance(); }

  // The step to the next part (the press's on_click and the auto-advance).
  void advance();
};

class obj_btn_prev : public obj_btn_brivolo {
 public:
  bool locked = true;

  void on_create() override;
  void on_press() override;
  void on_draw() override;
  void on_click() override;
};

// Every voice stops (the part changes).
void stop_all_voices(engine::world& w);
// Plays a voice-over on the voice channel; "" plays nothing.
void play_voice(engine::world& w, const std::string& name);
bool voice_playing(const engine::world& w, const std::string& name);

}  // namespace game
