// What the player did this frame, as the front end saw it: five touch points and the keys pressed.
// Owns: the per-frame input snapshot. Not here: who receives a touch (the game's touch pool decides).
// Positions are world units of the view in force (the front end maps window pixels through the view), and also
// GUI pixels of the main render target for screen-space widgets.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace engine {

struct touch_point {
  bool down = false;      // held now
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
  double x = 0, y = 0;          // world units
  double gui_x = 0, gui_y = 0;  // main render target pixels
};

struct input_state {
  static constexpr int MAX_TOUCHES = 5;
  std::array<touch_point, MAX_TOUCHES> touches{};
  // Keys pressed this frame by name: "Backspace" (the Back key), "Tab", "Home", "F11", "a", "1", ...
  std::vector<std::string> keys_pressed;

  bool key_pressed(const std::string& name) const {
    for (const auto& k : keys_pressed)
      if (k == name) return true;
    return false;
  }
  // Called by the front end before it records a new frame's events.
  void begin_frame() {
    for (auto& t : touches) t.pressed = t.released = false;
    keys_pressed.clear();
  }
};

}  // namespace engine
