// The parental gate: its draws over many seeds, a wrong answer that closes it without a word and a new question
// at the next opening, the ways out (close button, backdrop, Back key) that never reach the scene underneath,
// and a right answer that runs the caller's hook once.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/runtime/random.hpp"
#include "game/dialogs/obj_dlg.hpp"
#include "game/parental/captcha.hpp"
#include "game/services/bare_game.hpp"
#include "game/shell/buttons.hpp"

namespace {

using test_support::bare_game;

// A button's press animation runs ten frames before its action.
constexpr int PRESS_FRAMES = 12;

// The seeds 1 to 20000 are fixed, so a run repeats exactly and a failing seed can be drawn again
// on its own from the trace. The ASSERT checks stop at the first bad draw instead of printing
// thousands.
TEST(GateDraw, SumsStayWithinTenAndTheFourAnswersAreDistinctWithOneRight) {
  int ten_first = 0;
  std::set<int> sums, right_positions;
  for (uint64_t seed = 1; seed <= 20000; ++seed) {
    engine::random_gen rng(seed);
    const game::gate_question q = game::draw_gate_question(rng);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    ASSERT_GE(q.num1, 0);
    ASSERT_GE(q.num2, 0);
    ASSERT_LE(q.num1 + q.num2, 10);
    ASSERT_EQ(q.num3, q.num1 + q.num2);
    std::set<int> distinct(q.answers.begin(), q.answers.end());
    ASSERT_EQ(distinct.size(), 4u);
    ASSERT_GE(*distinct.begin(), 0);
    ASSERT_LE(*distinct.rbegin(), 10);
    ASSERT_EQ(std::count(q.answers.begin(), q.answers.end(), q.num3), 1);
    if (q.num1 == 10) {
      ++ten_first;
      // With 10 as the first number, 0 is the only second number that keeps the sum within ten.
      ASSERT_EQ(q.num2, 0);
    }
    sums.insert(q.num3);
    // The index of the right answer among the four, 0 to 3; the ASSERT on the count above has
    // already proved that find hits.
    right_positions.insert(static_cast<int>(std::find(q.answers.begin(), q.answers.end(), q.num3) - q.answers.begin()));
  }
  // num1 is uniform over 0..10: about 1 in 11 draws start with 10.
  EXPECT_GT(ten_first, 20000 / 11 / 2);
  // The sums run from 0 to 10, which makes eleven values.
  EXPECT_EQ(sums.size(), 11u) << "every sum from 0 to 10 comes up";
  EXPECT_EQ(right_positions.size(), 4u) << "the right answer is not always on the same button";
  EXPECT_EQ(game::gate_task_string(3, 4), "3 + 4 = ?");
  EXPECT_EQ(game::gate_task_string(10, 0), "10 + 0 = ?");
}

// The caller of a gate: counts its hook 14.
struct caller : engine::entity, game::hook_target {
  int passed = 0;
  // Hooks with another number are ignored, so passed counts right answers alone.
  void run_hook(int n) override {
    if (n == game::ON_GATE_PASSED) ++passed;
  }
};

// A menu with the gate's caller in it. Each test builds its own, so counts start at zero.
struct gate_game {
  gate_game() : b({.system = "desktop", .name = "gate"}) {
    b.frame();
    b.go("rm_menu");
    // The run-long background takes the Back key in the menu behind everything (it opens the exit dialog).
    b.w.instance_create<game::obj_bg>(0, 0);
    who = b.w.instance_create<caller>(0, 0);
  }
  // Opens the gate for the caller and runs one frame, so tests look at it after its first step.
  engine::handle<game::obj_captcha> open() {
    auto g = game::captcha(b.w, *who, game::ON_GATE_PASSED);
    b.frame();
    return g;
  }
  // Needs an open gate, since it reads num3 from it. As one of the four answers is right, true
  // finds that button and false the first of the three wrong ones.
  engine::handle<game::obj_capBtn> button_for(bool right) {
    auto g = b.w.first<game::obj_captcha>();
    for (auto btn : b.w.all<game::obj_capBtn>())
      if ((btn->num == g->num3) == right) return btn;
    return {};
  }
  // An open gate counts 7: the gate, four answers, one screen locker and one close button. 0 means
  // that nothing of it is left, not even a locker that would go on blocking the menu.
  int pieces() {
    return b.w.count<game::obj_captcha>() + b.w.count<game::obj_capBtn>() + b.w.count<game::obj_screen_locker>() +
           b.w.count<game::obj_btn_close>();
  }
  // Declared before the handle, so the world is built first and destroyed last.
  bare_game b;
  engine::handle<caller> who;
};

TEST(Gate, OpensInFrontWithItsQuestionAndFourAnswersInARow) {
  gate_game t;
  auto g = t.open();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->x, 512);
  EXPECT_EQ(g->y, 287.5);
  EXPECT_EQ(g->image_xscale, 1.7);
  EXPECT_EQ(g->depth, -1000);
  EXPECT_EQ(g->otvet, -1);
  EXPECT_EQ(g->ev, 14);
  EXPECT_EQ(g->task_string, game::gate_task_string(g->num1, g->num2));
  ASSERT_TRUE(g->ist);
  EXPECT_EQ(g->ist->depth, -999);
  ASSERT_TRUE(g->istt);
  EXPECT_EQ(g->istt->depth, -1001);
  auto answers = t.b.w.all<game::obj_capBtn>();
  ASSERT_EQ(answers.size(), 4u);
  for (size_t i = 0; i < answers.size(); ++i) {
    // The row starts at 285 with a step of 150: 285, 435, 585 and 735.
    EXPECT_EQ(answers[i]->x, 285 + 150 * static_cast<double>(i));
    EXPECT_EQ(answers[i]->y, 287.5 + 60);
    EXPECT_EQ(answers[i]->depth, -1001);
    EXPECT_EQ(answers[i]->ind, std::to_string(answers[i]->num));
    EXPECT_EQ(answers[i]->image_xscale, 1.5);
  }
}

TEST(Gate, RightAnswerRunsTheCallersHookOnceAndEndsTheGate) {
  gate_game t;
  t.open();
  auto right = t.button_for(true);
  ASSERT_TRUE(right);
  t.b.tap(right->x, right->y);
  // The tap only starts the press animation; the answer counts when it ends, so the checks must
  // wait for these frames.
  t.b.frames(PRESS_FRAMES);
  EXPECT_EQ(t.who->passed, 1);
  EXPECT_EQ(t.pieces(), 0);
}

TEST(Gate, WrongAnswerClosesSilentlyAndTheNextOpeningDrawsANewQuestion) {
  gate_game t;
  std::set<std::string> seen;
  for (int round = 0; round < 6; ++round) {
    auto g = t.open();
    // The key joins the sum and the labels in button order, such as "3 + 4 = ? 7 2 9 5", so two
    // openings with the same sum still differ when their answers do.
    seen.insert(g->task_string + [&] {
      std::string order;
      for (auto btn : t.b.w.all<game::obj_capBtn>()) order += " " + btn->ind;
      return order;
    }());
    auto wrong = t.button_for(false);
    ASSERT_TRUE(wrong);
    t.b.tap(wrong->x, wrong->y);
    t.b.frames(PRESS_FRAMES);
    EXPECT_EQ(t.pieces(), 0);
    // Checked in every round, so no wrong answer in the six may reach the hook.
    EXPECT_EQ(t.who->passed, 0);
    EXPECT_EQ(t.b.w.count<game::obj_dlg>(), 0) << "no message of any kind";
    EXPECT_TRUE(t.b.services.toast_text().empty());
    EXPECT_EQ(t.b.w.room(), "rm_menu");
  }
  EXPECT_GT(seen.size(), 1u) << "every opening draws afresh";
}

enum class way { close_button, backdrop, back_key };
class GateWayOut : public ::testing::TestWithParam<way> {};

// The close button is a button with a press animation and needs the longer wait; the backdrop and
// the Back key must have closed the gate two frames later.
TEST_P(GateWayOut, ClosesTheGateAndNothingUnderneathHearsIt) {
  gate_game t;
  auto g = t.open();
  switch (GetParam()) {
    case way::close_button:
      t.b.tap(g->istt->x, g->istt->y);
      t.b.frames(PRESS_FRAMES);
      break;
    case way::backdrop:
      t.b.tap(20, 20);
      break;
    case way::back_key:
      t.b.key("Backspace");
      break;
  }
  t.b.frames(2);
  EXPECT_EQ(t.pieces(), 0);
  EXPECT_EQ(t.who->passed, 0);
  EXPECT_EQ(t.b.w.count<game::obj_dlg>(), 0) << "the menu's exit dialog did not open";
}

// The returned names become the ends of the test names, where gtest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Ways, GateWayOut, ::testing::Values(way::close_button, way::backdrop, way::back_key),
                         [](const auto& info) {
                           switch (info.param) {
                             case way::close_button: return std::string("close_button");
                             case way::backdrop: return std::string("backdrop");
                             case way::back_key: return std::string("back_key");
                           }
                           return std::string("unknown");
                         });

TEST(Gate, ATapOnTheFrameAwayFromTheAnswersKeepsItOpen) {
  gate_game t;
  t.open();
  // Well above the answers, whose row is at y 347.5. The full press wait follows, so a delayed
  // close would show.
  t.b.tap(400, 200);
  t.b.frames(PRESS_FRAMES);
  EXPECT_EQ(t.b.w.count<game::obj_captcha>(), 1);
  EXPECT_EQ(t.b.w.count<game::obj_capBtn>(), 4);
}

// The second call comes while the first gate is still up; the counts must be those of a single
// gate, with no second locker or close button stacked on it.
TEST(Gate, OpeningAgainLeavesOneGate) {
  gate_game t;
  t.open();
  t.open();
  EXPECT_EQ(t.b.w.count<game::obj_captcha>(), 1);
  EXPECT_EQ(t.b.w.count<game::obj_capBtn>(), 4);
  EXPECT_EQ(t.b.w.count<game::obj_screen_locker>(), 1);
  EXPECT_EQ(t.b.w.count<game::obj_btn_close>(), 1);
}

}  // namespace
