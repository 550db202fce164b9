// The animal menu scene's own content, built by its creation step after the view is set up: the grown-up
// button and the menu controller. Also the grown-up button itself, which opens the parental gate.
#pragma once

#include "engine/runtime/world.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/hooks.hpp"

namespace game {

class obj_btnParental : public obj_btn, public hook_target {
 public:
  void on_create() override;
  void on_press() override;
  void on_click() override;
  // Hook 14, run by the gate on a right answer: the grown-up scene.
  void on_gate_passed();
  void run_hook(int n) override;
};

// Creation step of rm_menu, after setup_view: the detour to the age gate when the consent service asked for it
// (then nothing else is built), else the grown-up button at (60, 50), scale 1.3 (aligned to the
// top-left corner when the scene starts, like every button), then the controller at (-32, -160), depth 0.
void create_menu(engine::world& w);

}  // namespace game
