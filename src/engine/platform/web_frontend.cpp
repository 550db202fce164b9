/*
 * Connects the game to the page's canvas through functions the page's script provides. Each pump()
 * takes the canvas size and then drains the page's event queue into touches and key names, and
 * show() hands the composed frame back to the page. Input can be closed, which stops new touches
 * and keys while touches already followed run to their end.
 */
#include "engine/platform/web_frontend.hpp"

#include <emscripten.h>

#include <string>

#include "engine/runtime/log.hpp"

// The page's side (web_frontend.js).
extern "C" {
void cz_web_frontend_start(int max_pixels);
// Next queued event: its kind (0 = none left), numbers in `nums` (pointer id, x, y in canvas pixels), a key's
// name in `text`.
int cz_web_next_event(double* nums, char* text, int text_size);
void cz_web_canvas_size(int* width, int* height);
void cz_web_show(const uint8_t* rgba, int width, int height);
int cz_web_is_fullscreen();
double cz_web_now();
}

namespace engine::platform {

namespace {

// These numbers are shared with the page's script, so both sides have to change together.
enum event_kind : int {
  none = 0,
  pointer_down = 1,
  pointer_move = 2,
  pointer_up = 3,
  key = 4,
  hidden = 5,
  shown = 6,
  back = 7,
};

}  // namespace

web_frontend::web_frontend() {
  cz_web_frontend_start(MAX_PIXELS);
  // Read at once so that window_w() and window_h() answer before the first pump().
  cz_web_canvas_size(&pixel_w_, &pixel_h_);
}

double web_frontend::now_seconds() const { return cz_web_now(); }

bool web_frontend::fullscreen() const { return cz_web_is_fullscreen() != 0; }

bool web_frontend::pump(world& w) {
  input_state& in = w.input();
  in.begin_frame();
  view_state& v = w.view();
  cz_web_canvas_size(&pixel_w_, &pixel_h_);
  v.window_w = pixel_w_;
  v.window_h = pixel_h_;
  auto place = [&](touch_point& t, double px, double py) {
    t.x = v.window_to_world_x(px);
    t.y = v.window_to_world_y(py);
    t.gui_x = px - (v.window_w - v.display_w) / 2.0;
    t.gui_y = py - (v.window_h - v.display_h) / 2.0;
  };
  double nums[3] = {0, 0, 0};
  char text[64] = {0};
  for (int kind; (kind = cz_web_next_event(nums, text, sizeof text)) != none;) {
    switch (kind) {
      case pointer_down:
      case pointer_move:
      case pointer_up: {
        const int id = static_cast<int>(nums[0]);
        // While input is closed a finger that goes down is not followed at all.
        const int slot = pointers_.slot_of(id, kind == pointer_down && input_open_);
        // This also drops the moves and the lift of a finger that went down while input was
        // closed.
        if (slot < 0) break;
        touch_point& t = in.touches[static_cast<size_t>(slot)];
        place(t, nums[1], nums[2]);
        if (kind == pointer_down) {
          if (!t.down) t.pressed = true;
          t.down = true;
        } else if (kind == pointer_up) {
          // Lifts are handled even while input is closed; otherwise a finger held at the moment of
          // closing would stay down and keep its slot.
          if (t.down) t.released = true;
          t.down = false;
          pointers_.release(slot);
        }
        break;
      }
      case key:
        if (input_open_) in.keys_pressed.emplace_back(text);
        break;
      case back:
        if (input_open_) in.keys_pressed.emplace_back("Backspace");
        break;
      case hidden:
        break;
      case shown:
        resumed_ = true;
        break;
      default:
        break;
    }
  }
  // No event here ends the game, so the loop is told to go on.
  return true;
}

void web_frontend::show(const uint8_t* rgba, int width, int height) {
  if (width <= 0 || height <= 0) return;
  cz_web_show(rgba, width, height);
}

}  // namespace engine::platform
