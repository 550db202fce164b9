// The animal menu scene's own content, built by its creation step after the view is set up: the grown-up
// button and the menu controller. Also the grown-up button itself, whose gate is not in the game yet.
#pragma once

#include "engine/runtime/world.hpp"
#include "game/shell/buttons.hpp"

namespace game {

class obj_btnParental : public obj_btn {
 public:
  void on_create() override;
  void on_press() override;
  void on_click() override;
};

// Creation step of rm_menu, after setup_view: the grown-up button at (60, 50), scale 1.3 (aligned to the
// top-left corner when the scene starts, like every button), then the controller at (-32, -160), depth 0.
void create_menu(engine::world& w);

}  // namespace game
