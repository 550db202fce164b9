// The menu's pop-up for an animal painted before: the blurred menu behind two buttons, repaint (colour it again
// from its first part) and play (watch it dance as last saved). A tap anywhere else closes it.
// Owns: the pop-up, its two buttons, and what the blur overlay needs from the menu (which taps go through,
// switching the previews' touches, closing the pop-up). Not here: the blur itself (shell/transition.hpp).
#pragma once

#include "engine/runtime/entity.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/transition.hpp"

namespace game {

// Goes to the colouring stage in "repaint" mode.
class obj_btn_repaint : public obj_btn_brivolo {
 public:
  void on_create() override;
  void on_click() override;
};

// Goes to the colouring stage in "play_dance" mode.
class obj_btn_play : public obj_btn_brivolo {
 public:
  void on_create() override;
  void on_click() override;
};

class obj_quennet_sub_frame : public engine::entity {
 public:
  engine::handle<obj_blur> blur;
  engine::handle<obj_btn_repaint> repaint;
  engine::handle<obj_btn_play> play;

  void on_create() override;
  void on_destroy() override;
  void on_draw() override {}
};

// Switches the touches of every menu preview on or off.
void set_previews_enabled(engine::world& w, bool on);

}  // namespace game
