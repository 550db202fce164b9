// The prompt hand on a real colouring stage: after five idle seconds it traces the part's dots one per frame on
// the dots as the canvas draws them (upright and turned parts), taps the open next button, taps a dance button at
// random in the dance stage and never while a dance plays; a touch ends it at once, still paints, and the next
// hand comes five seconds after that touch.
#include <algorithm>
#include <cmath>
#include <set>

#include "../canvas/stage_fixture.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/stage/animal_prompt.hpp"
#include "game/stage/dance.hpp"
#include "support/canvas_access.hpp"

namespace stage_test {
namespace {

using game::animal_prompt;

constexpr int IDLE_FRAMES = 5 * 60;

// Unique per test: ctest runs the cases of this program side by side.
std::string run_name(const std::string& base) {
  const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
  return t ? base + "-" + t->name() : base;
}

animal_prompt* hand(stage& s) { return s.h.w.first<animal_prompt>().get(); }
bool hand_shown(stage& s) { return hand(s) && hand(s)->visible; }

// Shows part k as if the child had reached it (the parts before it get empty dot lists).
void show_part(stage& s, int k) {
  auto* c = s.canvas();
  while (static_cast<int>(c->dot_lists().size()) < k) game::canvas_test_access::dot_lists(*c).emplace_back();
  s.ctr()->cur_part = s.ctr()->max_part = k;
  s.ctr()->show_current_part();
  ASSERT_TRUE(s.wait_painting());
  ASSERT_EQ(c->part_index(), k);
}

// The last finger lifted now: the idle wait starts from here (the canvas hears every release).
void lift(stage& s) { s.canvas()->on_release_anywhere(); }

// Frames until the hand shows, at most max.
int frames_until_hand(stage& s, int max) {
  int n = 0;
  while (n < max && !hand_shown(s)) {
    s.h.frames(1);
    ++n;
  }
  return n;
}

// A pixel of the last drawn frame at a world point.
engine::gfx::rgba8 frame_pixel(stage& s, double wx, double wy) {
  const engine::gfx::pixmap* px = s.gfx().target_pixels(s.gfx().main_target());
  const auto& v = s.h.w.view();
  const int i = static_cast<int>(std::floor((wx - v.x) * v.display_w / v.w));
  const int j = static_cast<int>(std::floor((wy - v.y) * v.display_h / v.h));
  if (!px || i < 0 || j < 0 || i >= px->w || j >= px->h) return {};
  return px->at(i, j);
}

// Is any pixel of the last frame within `radius` of a world point as dark as a trace dot's ring? Nothing else
// on and around the white part is (the background and the shadow are light).
bool dark_within(stage& s, double wx, double wy, double radius) {
  const auto& v = s.h.w.view();
  const double step = v.w / v.display_w;
  for (double dy = -radius; dy <= radius; dy += step)
    for (double dx = -radius; dx <= radius; dx += step) {
      if (dx * dx + dy * dy > radius * radius) continue;
      const engine::gfx::rgba8 p = frame_pixel(s, wx + dx, wy + dy);
      if (p.r + p.g + p.b < 3 * 150) return true;
    }
  return false;
}

struct trace_case {
  std::string animal;
  int part;
  double angle;
};
void PrintTo(const trace_case& c, std::ostream* os) { *os << c.animal << " part " << c.part; }

class PromptTrace : public ::testing::TestWithParam<trace_case> {};

TEST_P(PromptTrace, AfterFiveIdleSecondsTheHandTracesEveryDotInOrderOnePerFrameOnTheDotsAsDrawn) {
  const trace_case& tc = GetParam();
  stage s(tc.animal, run_name("prompt_trace"));
  show_part(s, tc.part);
  auto* c = s.canvas();
  ASSERT_EQ(c->stored_turn(), tc.angle);
  const game::trace_dot_list dots = c->dot_lists()[static_cast<size_t>(tc.part)];
  ASSERT_GE(dots.size(), 7u);

  lift(s);
  s.h.frames(IDLE_FRAMES - 1);
  EXPECT_EQ(s.h.w.count<animal_prompt>(), 0) << "not before five seconds";
  ASSERT_LE(frames_until_hand(s, 3), 2) << "five seconds and the one frame of its set-up";
  animal_prompt* p = hand(s);
  EXPECT_EQ(p->mode, "drag");
  EXPECT_DOUBLE_EQ(p->depth, -10000);
  EXPECT_DOUBLE_EQ(p->xstart, c->corner_x());
  EXPECT_DOUBLE_EQ(p->ystart, c->corner_y());
  double wx, wy;
  s.canvas_to_world(dots[0].x, dots[0].y, wx, wy);
  EXPECT_NEAR(p->x, wx, 1e-9) << "down on the first dot";
  EXPECT_NEAR(p->y, wy, 1e-9);
  EXPECT_EQ(p->image.rig->animation_name(), "action_2_0");

  // Every frame from here: where the hand is, and how far along the dots.
  std::vector<std::pair<double, double>> visited;
  int last = 0, frames = 0;
  while (hand(s) && frames < 2000) {
    s.h.frames(1);
    ++frames;
    if (!hand(s)) break;
    const int now = hand(s)->counter;
    ASSERT_LE(now - last, 1) << "one dot per frame";
    if (now != last) {
      ASSERT_LE(now, static_cast<int>(dots.size()));
      visited.emplace_back(hand(s)->x, hand(s)->y);
    }
    last = now;
  }
  ASSERT_EQ(visited.size(), dots.size()) << "every dot once";
  for (size_t k = 0; k < dots.size(); ++k) {
    s.canvas_to_world(dots[k].x, dots[k].y, wx, wy);
    EXPECT_NEAR(visited[k].first, wx, 1e-6) << "dot " << k;
    EXPECT_NEAR(visited[k].second, wy, 1e-6) << "dot " << k;
  }
  // Gone after lifting off, and the canvas waits another five seconds.
  EXPECT_EQ(s.h.w.count<animal_prompt>(), 0);
  EXPECT_GE(c->timer[0], IDLE_FRAMES - 1);

  // The frame now on screen (no hand over it) shows a dot at each point the hand visited, and none halfway
  // between two. The dot image is 6.5 canvas pixels in radius with its ring from 3; half of it lies outside the
  // silhouette and is clipped, and a dot can be clipped whole or lie under a control, so most rather than all.
  const double dot_r = 6.5 * c->zoom(), gap_r = 3 * c->zoom();
  int drawn = 0, clear = 0;
  for (size_t k = 0; k < visited.size(); ++k) {
    const auto& a = visited[k];
    const auto& b = visited[(k + 1) % visited.size()];
    drawn += dark_within(s, a.first, a.second, dot_r + 1);
    clear += !dark_within(s, (a.first + b.first) / 2, (a.second + b.second) / 2, gap_r);
  }
  const int most = static_cast<int>(dots.size() * 3 / 4);
  EXPECT_GE(drawn, most) << drawn << " of " << dots.size() << " visited points on a drawn dot";
  EXPECT_GE(clear, most) << clear << " of " << dots.size() << " midpoints clear of dots";
}

INSTANTIATE_TEST_SUITE_P(UprightAndTurned, PromptTrace,
                         ::testing::Values(trace_case{"seal", 0, 0}, trace_case{"bear", 6, 270}),
                         [](const auto& i) { return i.param.animal + "_" + std::to_string(i.param.part); });

TEST(Prompt, WithTheNextButtonOpenTheHandTapsItAndGoes) {
  stage s("seal", run_name("prompt_next"));
  for (auto& d : game::canvas_test_access::dot_lists(*s.canvas())[0]) d.painted = true;
  s.h.frames(1);
  ASSERT_FALSE(s.next()->locked);
  // The next button would advance by itself two seconds after a lift; this child's lift went unheard by it, so
  // only the prompt is in play.
  s.next()->timer[0] = 0;
  lift(s);
  ASSERT_LE(frames_until_hand(s, IDLE_FRAMES + 3), IDLE_FRAMES + 1);
  animal_prompt* p = hand(s);
  EXPECT_EQ(p->mode, "tap_next");
  EXPECT_DOUBLE_EQ(p->x, s.next()->x);
  EXPECT_DOUBLE_EQ(p->y, s.next()->y);
  EXPECT_EQ(p->image.rig->animation_name(), "action_0");
  const int tap = static_cast<int>(std::ceil(p->image.rig->duration() * 60));
  ASSERT_TRUE(s.h.until([&] { return !hand(s); }, tap + 2)) << "one tap, then gone";
  EXPECT_EQ(s.ctr()->part_index(), 0) << "the hand only shows; it presses nothing";
  EXPECT_GE(s.canvas()->timer[0], IDLE_FRAMES - 2);
}

TEST(Prompt, ATouchWhileTracingRemovesItAtOnceStillPaintsAndTheNextHandComesFiveSecondsLater) {
  stage s("seal", run_name("prompt_touch"));
  auto* c = s.canvas();
  double u, v;
  ASSERT_TRUE(s.opaque_point(u, v));
  s.use_tool("felt_tip", 0xFF0000);
  lift(s);
  ASSERT_TRUE(s.h.until([&] { return hand(s) && hand(s)->counter > 2; }, IDLE_FRAMES + 60)) << "tracing";
  ASSERT_TRUE(c->stroke_log().empty());

  // A real finger through the touch pool, on the part.
  double wx, wy;
  s.canvas_to_world(u, v, wx, wy);
  s.h.fe.down(0, wx, wy);
  s.h.frames(1);
  EXPECT_EQ(s.h.w.count<animal_prompt>(), 0) << "gone in the frame of the touch";
  EXPECT_TRUE(c->touching()) << "the canvas had the press";
  EXPECT_FALSE(c->stroke_log().empty()) << "and painted";
  s.h.fe.up(0);
  s.h.frames(1);
  EXPECT_FALSE(c->touching());
  // Five seconds after the touch, not before.
  s.h.frames(IDLE_FRAMES - 3);
  EXPECT_EQ(s.h.w.count<animal_prompt>(), 0);
  EXPECT_LE(frames_until_hand(s, 6), 4);
  EXPECT_EQ(hand(s)->mode, "drag");
}

TEST(Prompt, ATouchAnywhereEndsAShowingTap) {
  stage s("seal", run_name("prompt_touch_off"));
  for (auto& d : game::canvas_test_access::dot_lists(*s.canvas())[0]) d.painted = true;
  s.h.frames(1);
  s.next()->timer[0] = 0;
  lift(s);
  ASSERT_LE(frames_until_hand(s, IDLE_FRAMES + 3), IDLE_FRAMES + 1);
  // Off the part, on nothing in particular: the hand goes all the same.
  s.h.fe.down(0, 20, 560);
  s.h.frames(1);
  EXPECT_EQ(s.h.w.count<animal_prompt>(), 0);
  s.h.fe.up(0);
  s.h.frames(1);
}

TEST(Prompt, NoHandWhileThePartButtonsChangeThePart) {
  stage s("seal", run_name("prompt_transition"));
  auto* c = s.canvas();
  for (auto& d : game::canvas_test_access::dot_lists(*c)[0]) d.painted = true;
  s.h.frames(1);
  ASSERT_TRUE(s.tap_next());
  EXPECT_FALSE(c->prompt_on());
  c->timer[0] = 1;
  s.h.frames(2);
  EXPECT_EQ(s.h.w.count<animal_prompt>(), 0);
}

// --- the dance stage ------------------------------------------------------------------------------------------

struct dance_stage_run {
  stage s;
  std::vector<engine::handle<game::obj_btn_dance>> buttons;
  explicit dance_stage_run(const std::string& name) : s("bear", name, {}, "play_dance") {
    s.h.until([&] { return s.canvas() && s.canvas()->dancing(); }, 300);
    buttons = s.h.w.all<game::obj_btn_dance>();
    std::sort(buttons.begin(), buttons.end(), [](const auto& l, const auto& r) { return l->num < r->num; });
  }
  bool idle() {
    auto* c = s.canvas();
    return c && c->dancing() && c->image.rig && !c->dances().empty() && c->image.rig->animation_name() == c->dances()[0];
  }
  bool dancing() { return s.canvas() && s.canvas()->dancing() && !idle(); }
};

TEST(PromptDance, TheHandTapsARandomDanceButtonAndNeverShowsWhileADancePlays) {
  dance_stage_run d(run_name("prompt_dance"));
  ASSERT_EQ(d.buttons.size(), 3u);
  // The buttons slide in and the middle dance starts by itself.
  ASSERT_TRUE(d.s.h.until([&] { return d.dancing(); }, 300));
  std::set<int> tapped;
  int hands = 0, frames = 0;
  while (hands < 6 && frames < 6 * (IDLE_FRAMES + 120) + 900) {
    d.s.h.frames(1);
    ++frames;
    animal_prompt* p = hand(d.s);
    if (!p || !p->visible) continue;
    ASSERT_FALSE(d.dancing()) << "a hand during a dance";
    EXPECT_EQ(p->mode, "tap_dance");
    EXPECT_EQ(p->image.rig->animation_name(), "action_0");
    int at = -1;
    for (const auto& b : d.buttons)
      if (p->x == b->x && p->y == b->y) at = b->num;
    ASSERT_GE(at, 0) << "on a dance button: " << p->x << ", " << p->y;
    tapped.insert(at);
    ++hands;
    ASSERT_TRUE(d.s.h.until([&] { return !hand(d.s); }, 120)) << "one tap, then gone";
    EXPECT_FALSE(d.dancing()) << "the hand only shows; it starts no dance";
  }
  EXPECT_EQ(hands, 6);
  EXPECT_GE(tapped.size(), 2u) << "not always the same button";
}

TEST(PromptDance, ADanceStartingUnderAShowingHandEndsItAndTheNextWaitsForTheDanceToEnd) {
  dance_stage_run d(run_name("prompt_dance_start"));
  ASSERT_TRUE(d.s.h.until([&] { return d.dancing(); }, 300));
  ASSERT_TRUE(d.s.h.until([&] { return hand_shown(d.s); }, 900 + IDLE_FRAMES));
  // A dance starts without a touch (as the middle button's own start does).
  d.buttons[0]->on_click();
  d.s.h.frames(1);
  EXPECT_EQ(d.s.h.w.count<animal_prompt>(), 0);
  // Through the whole dance no hand; its end starts the five seconds again.
  while (d.dancing()) {
    d.s.h.frames(1);
    ASSERT_EQ(d.s.h.w.count<animal_prompt>(), 0);
  }
  d.s.h.frames(IDLE_FRAMES - 2);
  EXPECT_EQ(d.s.h.w.count<animal_prompt>(), 0);
  EXPECT_LE(frames_until_hand(d.s, 5), 4);
}

}  // namespace
}  // namespace stage_test
