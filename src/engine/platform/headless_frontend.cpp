/*
 * Replays scripted input against a virtual clock instead of a real window. Each pump starts a
 * fresh input frame, advances the clock and applies the script's actions for frame_, while shot
 * names gather in shots_ until the loop takes them. pace waits only in real-time mode.
 */
#include "engine/platform/headless_frontend.hpp"

#include <thread>

namespace engine::platform {

headless_frontend::headless_frontend(int width, int height, double start_time, double fps, std::optional<script> input)
    : width_(width), height_(height), now_(start_time), fps_(fps), script_(std::move(input)) {}

bool headless_frontend::pump(world& w) {
  input_state& in = w.input();
  in.begin_frame();
  view_state& v = w.view();
  v.window_w = width_;
  v.window_h = height_;
  // The first frame keeps the start time; at 50 fps the fourth is 0.06 s later. The rate is the
  // constructor's, not the one given to pace.
  if (frame_ > 0) now_ += 1.0 / fps_;
  if (script_) {
    for (const script_action* a : script_->at(frame_)) {
      touch_point* t = a->touch >= 0 && a->touch < input_state::MAX_TOUCHES ? &in.touches[static_cast<size_t>(a->touch)] : nullptr;
      // Script positions are world units already; the GUI position follows from the view in force.
      auto place = [&](touch_point& p) {
        p.x = a->x;
        p.y = a->y;
        // With the view at x 100 and 400 wide on an 800 wide display, world x 200 gives GUI x 200.
        p.gui_x = (a->x - v.x) * v.display_w / v.w;
        p.gui_y = (a->y - v.y) * v.display_h / v.h;
      };
      switch (a->what) {
        case script_action::kind::down:
          // A repeated down moves the point without a second press; likewise an up without a down
          // reports no release.
          if (!t->down) t->pressed = true;
          t->down = true;
          place(*t);
          break;
        case script_action::kind::move:
          place(*t);
          break;
        case script_action::kind::up:
          if (t->down) t->released = true;
          t->down = false;
          break;
        case script_action::kind::key:
          in.keys_pressed.push_back(a->name);
          break;
        case script_action::kind::shot:
          shots_.push_back(a->name);
          break;
      }
    }
  }
  ++frame_;
  return true;
}

void headless_frontend::pace(double fps) {
  if (!real_time_) return;
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
  const auto now = clock::now();
  // More than four periods late (80 ms at 50 fps), the schedule restarts from now; smaller delays
  // are caught up through shorter waits.
  if (next_due_ == clock::time_point{} || now > next_due_ + period * 4) next_due_ = now;
  next_due_ += period;
  std::this_thread::sleep_until(next_due_);
}

std::vector<std::string> headless_frontend::take_shot_requests() {
  // Swapping empties the member, so each request is handed out once.
  std::vector<std::string> out;
  out.swap(shots_);
  return out;
}

}  // namespace engine::platform
