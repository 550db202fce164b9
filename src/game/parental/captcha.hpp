// The parental gate: a sum of two small numbers and four answer buttons that stand between a child and the
// grown-up area. A right answer runs the caller's hook; anything else closes the gate without a word.
// Owns: the gate obj_captcha (frame, question, dimmer, close button), the answer buttons obj_capBtn, the draw
// of the question and the answers, and `captcha` that opens it. Not here: what the caller does once the gate is
// passed (the grown-up button in menu_scene.cpp goes to the grown-up scene).
#pragma once

#include <array>
#include <string>

#include "engine/runtime/entity.hpp"
#include "engine/runtime/world.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/hooks.hpp"
#include "game/shell/touch_pool.hpp"
#include "game/shell/transition.hpp"

namespace engine {
class random_gen;
}

namespace game {

// In front of everything else in a scene, dialogs included.
inline constexpr double GATE_DEPTH = -1000;
inline constexpr double GATE_DEPTH_DIMMER = -999;
inline constexpr double GATE_DEPTH_BUTTON = -1001;
inline constexpr double GATE_SCALE = 1.7;
inline constexpr double GATE_ANSWER_SCALE = 1.5;
// The hook the grown-up button runs when its gate is passed.
inline constexpr int ON_GATE_PASSED = 14;
// The gate's own hooks.
inline constexpr int GATE_CLOSE = 1, GATE_PASS = 2, GATE_CHECK = 3;

// One drawn question: the addends, their sum and the four answers in the order the buttons show them.
struct gate_question {
  int num1 = 0, num2 = 0, num3 = 0;
  std::array<int, 4> answers{};
};
// Draws a question as the gate does: num1 from 0..10, num2 from 0..10 - num1, three more distinct answers from
// 0..10 beside the sum, the four shuffled twice.
gate_question draw_gate_question(engine::random_gen& rng);
// "3 + 4 = ?"
std::string gate_task_string(int num1, int num2);

class obj_captcha : public mtObj, public back_key_taker, public hook_target {
 public:
  engine::handle<engine::entity> obj;  // the caller
  int ev = ON_GATE_PASSED;
  int num1 = 0, num2 = 0, num3 = 0;
  std::string task_string;
  int otvet = -1;
  engine::handle<obj_screen_locker> ist;
  engine::handle<obj_btn_close> istt;

  void on_create() override;
  void on_destroy() override;
  void on_draw() override;
  void on_back_key() override { close_gate(); }
  void run_hook(int n) override;

  void close_gate();   // hook 1
  void pass_gate();    // hook 2
  void check_answer(); // hook 3
};

class obj_capBtn : public obj_btn {
 public:
  int num = 0;
  std::string ind;

  void on_create() override;
  void on_click() override;
  void on_draw() override;
};

// Opens the gate for `caller`, whose hook `ev` runs on a right answer. Returns the gate (one at a time: an open
// gate is closed first).
engine::handle<obj_captcha> captcha(engine::world& w, engine::entity& caller, int ev);

}  // namespace game
