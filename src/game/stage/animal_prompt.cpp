// The prompt hand: set up one frame after creation (the creator sets `mode` in between), then it runs on its
// rig's animation ends: "drag" goes down onto the first dot, slides one dot per frame while "action_2_1" plays,
// lifts and goes; the taps play "action_0" once on their button and go.
#include "game/stage/animal_prompt.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/rig/rig.hpp"
#include "engine/runtime/log.hpp"
#include "game/shell/image_cache.hpp"
#include "game/stage/dance.hpp"
#include "game/stage/part_buttons.hpp"

namespace game {

namespace {
constexpr int SETUP_TIMER = 0;
}  // namespace

engine::handle<animal_prompt> create_animal_prompt(obj_vemba_animal& canvas, const std::string& mode) {
  auto hand = canvas.w().instance_create<animal_prompt>(canvas.corner_x(), canvas.corner_y());
  if (!hand) return hand;
  hand->depth = PROMPT_HAND_DEPTH;
  hand->mode = mode;
  hand->canvas = engine::handle<obj_vemba_animal>(&canvas);
  return hand;
}

void animal_prompt::on_create() {
  mtObj::on_create();
  // Presses anywhere end it; it is never the target of one (mt_hit).
  mt_global = true;
  engine::world& wd = w();
  set_sprite(*this, loadSprite(wd, PROMPT_HAND_RIG_FILE, PROMPT_HAND_CACHE_NAME));
  visible = false;
  image_speed = 0;
  if (image.rig) image.rig->set_image_speed(0);
  timer[SETUP_TIMER] = 1;
}

void animal_prompt::on_destroy() {
  dot_list.clear();
  if (obj_vemba_animal* c = canvas.get()) c->timer[PROMPT_TIMER] = w().seconds_to_frames(PROMPT_DELAY_SECONDS);
  mtObj::on_destroy();
}

void animal_prompt::on_timer(int n) {
  if (n == SETUP_TIMER) set_up();
}

void animal_prompt::dot_to_screen(double dx, double dy, double& sx, double& sy) const {
  const double x0 = xstart, y0 = ystart;
  const double px = x0 + dx * scale_end_, py = y0 + dy * scale_end_;
  const double a = -angle * M_PI / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  sx = x0 + c * (px - x0) - s * (py - y0);
  sy = y0 + s * (px - x0) + c * (py - y0);
}

bool animal_prompt::start(const char* animation, bool loop) {
  if (set_rig_animation(*this, animation, loop)) return true;
  engine::log_warn(engine::str("prompt hand: its rig has no animation \"", animation, "\"; the hand goes"));
  finish();
  return false;
}

void animal_prompt::set_up() {
  if (!canvas) canvas = w().first<obj_vemba_animal>();
  bool shown = false;
  if (mode == "drag")
    shown = set_up_drag();
  else if (mode == "tap_next")
    shown = set_up_tap_next();
  else if (mode == "tap_dance")
    shown = set_up_tap_dance();
  else
    // Hidden and inert until a touch ends it.
    engine::log_warn(engine::str("prompt hand: unknown mode \"", mode, "\""));
  if (!shown) return;
  visible = true;
  configured = true;
}

bool animal_prompt::set_up_drag() {
  const obj_vemba_animal* c = canvas.get();
  if (const trace_dot_list* dots = c ? c->current_dots() : nullptr) dot_list = *dots;
  if (c) {
    angle = c->stored_turn();
    scale_end_ = c->zoom();
  }
  if (!dot_list.empty()) dot_to_screen(dot_list.front().x, dot_list.front().y, x, y);
  return start(PROMPT_TRACE_START, false);
}

bool animal_prompt::set_up_tap_next() {
  auto next = w().first<obj_btn_next>();
  if (!next) {
    finish();
    return false;
  }
  x = next->x;
  y = next->y;
  return start(PROMPT_TAP, false);
}

bool animal_prompt::set_up_tap_dance() {
  engine::world& wd = w();
  auto buttons = wd.all<obj_btn_dance>();
  std::sort(buttons.begin(), buttons.end(), [](const auto& l, const auto& r) { return l->num < r->num; });
  // Only buttons that have arrived and take touches are worth pointing at: not while they slide in, nor once
  // the finale has switched them off.
  const bool resting = !buttons.empty() && std::all_of(buttons.begin(), buttons.end(), [](const auto& b) {
    return b->visible && b->mt_enable;
  });
  if (!resting) {
    finish();
    return false;
  }
  wd.rng().randomize(wd.rng().next_u64() ^ (wd.frame() * 0x9E3779B97F4A7C15ull) ^
                     static_cast<uint64_t>(wd.now() * 1000));
  const auto& pick = buttons[static_cast<size_t>(wd.rng().irandom(static_cast<long>(buttons.size()) - 1))];
  x = pick->x;
  y = pick->y;
  return start(PROMPT_TAP, false);
}

void animal_prompt::on_step() {
  if (!configured) return;
  if (mode == "tap_dance") {
    // A dance has started under the hand (the middle button's own start): no hand while a dance plays.
    const obj_vemba_animal* c = canvas.get();
    const engine::rig* r = c ? c->image.rig.get() : nullptr;
    if (r && !c->dances().empty() && r->animation_name() != c->dances()[0]) finish();
    return;
  }
  if (mode != "drag" || !image.rig || image.rig->animation_name() != PROMPT_TRACE_MOVE) return;
  const int n = static_cast<int>(dot_list.size());
  if (counter < n) {
    const trace_dot& d = dot_list[static_cast<size_t>(counter)];
    dot_to_screen(d.x, d.y, x, y);
  }
  ++counter;
  if (counter >= n) start(PROMPT_TRACE_END, false);
}

void animal_prompt::on_animation_end() {
  if (!configured || !image.rig) return;
  const std::string& ended = image.rig->animation_name();
  if (mode == "drag") {
    if (ended == PROMPT_TRACE_START)
      start(PROMPT_TRACE_MOVE, true);
    else if (ended == PROMPT_TRACE_END)
      finish();
  } else if (ended == PROMPT_TAP) {
    finish();
  }
}

void animal_prompt::on_press_anywhere() { finish(); }

void animal_prompt::finish() {
  if (exists()) instance_destroy();
}

}  // namespace game
