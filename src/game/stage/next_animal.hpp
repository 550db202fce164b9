// The next-animal picture obj_btn_next_animal at the bottom-right corner of the stage once an animal is
// finished: the first animal of a fixed order never painted, to colour; once all are painted, a random other
// animal, straight to its dance. It fades in, takes one tap, and opens the colouring stage 0.2 s later.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/world.hpp"
#include "game/shell/touch_pool.hpp"

namespace game {

// The sixteen animals of the menu in the order the next-animal picture offers them (not the hippo).
const std::vector<std::string>& next_animal_candidates();
// An animal counts as painted once the canvas made its folder of saved parts.
bool animal_painted(const engine::world& w, const std::string& animal);
bool all_candidates_painted(const engine::world& w);

class obj_btn_next_animal : public mtObj {
 public:
  int idx_animal = -1;
  std::string name_animal;
  std::string mode;
  std::string animation_folder = "coloring_animal/next_animal/";

  void on_create() override;
  void on_step() override;
  void on_press() override;
  void on_timer(int n) override;
};

// Where the stage controller and the tool bar create it; it then places itself by its picture's size.
engine::handle<obj_btn_next_animal> create_next_animal_button(engine::world& w);
engine::handle<obj_btn_next_animal> create_next_animal_button(engine::world& w, double x, double y, double depth);

}  // namespace game
