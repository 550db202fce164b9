// The headless front end with input a test gives while the game runs: touches and keys queued now are applied
// in the next frame's input, after the script's own actions for that frame (if a script was given).
// Positions are world units of the view in force, as in a script.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/platform/headless_frontend.hpp"
#include "engine/platform/script.hpp"

namespace test_support {

class live_frontend final : public engine::platform::frontend {
 public:
  live_frontend(int width, int height, double start_time, double fps,
                std::optional<engine::platform::script> input = std::nullopt)
      : inner_(width, height, start_time, fps, std::move(input)) {}

  // Finger `id` (0-4) goes down, moves or lifts at the start of the next frame.
  void down(int id, double x, double y) { queue(engine::platform::script_action::kind::down, id, x, y); }
  void move(int id, double x, double y) { queue(engine::platform::script_action::kind::move, id, x, y); }
  void up(int id) { queue(engine::platform::script_action::kind::up, id, 0, 0); }
  void key(const std::string& name) {
    engine::platform::script_action a;
    a.what = engine::platform::script_action::kind::key;
    a.name = name;
    pending_.push_back(a);
  }

  bool pump(engine::world& w) override {
    const bool go_on = inner_.pump(w);
    engine::input_state& in = w.input();
    const engine::view_state& v = w.view();
    for (const auto& a : pending_) {
      if (a.what == engine::platform::script_action::kind::key) {
        in.keys_pressed.push_back(a.name);
        continue;
      }
      if (a.touch < 0 || a.touch >= engine::input_state::MAX_TOUCHES) continue;
      engine::touch_point& t = in.touches[static_cast<size_t>(a.touch)];
      if (a.what == engine::platform::script_action::kind::up) {
        if (t.down) t.released = true;
        t.down = false;
        continue;
      }
      if (a.what == engine::platform::script_action::kind::down) {
        if (!t.down) t.pressed = true;
        t.down = true;
      }
      t.x = a.x;
      t.y = a.y;
      // The GUI position follows from the view in force, as the headless front end computes it.
      t.gui_x = (a.x - v.x) * v.display_w / v.w;
      t.gui_y = (a.y - v.y) * v.display_h / v.h;
    }
    pending_.clear();
    return go_on;
  }
  void show(const uint8_t* rgba, int width, int height) override { inner_.show(rgba, width, height); }
  void pace(double fps) override { inner_.pace(fps); }
  double now_seconds() const override { return inner_.now_seconds(); }
  int window_w() const override { return inner_.window_w(); }
  int window_h() const override { return inner_.window_h(); }
  bool headless() const override { return true; }
  bool paced() const override { return inner_.paced(); }
  std::vector<std::string> take_shot_requests() override { return inner_.take_shot_requests(); }
  // The game comes back to the foreground before the next frame, as a restored window or resumed app tells it.
  void resume() { resumed_ = true; }
  bool take_resumed() override { return std::exchange(resumed_, false); }

 private:
  void queue(engine::platform::script_action::kind what, int id, double x, double y) {
    engine::platform::script_action a;
    a.what = what;
    a.touch = id;
    a.x = x;
    a.y = y;
    pending_.push_back(a);
  }
  engine::platform::headless_frontend inner_;
  std::vector<engine::platform::script_action> pending_;
  bool resumed_ = false;
};

}  // namespace test_support
