// The browser's front end: the page's canvas showing the composed frame, pointer events (mouse, pen and up to
// five fingers) as touch points, keys by the SDL front end's names, the canvas's CSS size times the device
// pixel ratio as the window size, full screen asked for on the first tap, and the page being hidden and shown
// again (audio suspended while hidden, take_resumed() once on return). The browser's Back (history back) and
// Escape are the Back key ("Backspace"), as a phone's Back button is.
// Owns: the event queue the page fills (web_frontend.js) and the mapping of pointers to touch slots.
// Not here: pacing (the browser calls each frame from requestAnimationFrame; pace() does nothing), audio
// (web_audio_device.hpp).
#pragma once

#include <cstdint>
#include <utility>

#include "engine/platform/frontend.hpp"

namespace engine::platform {

class web_frontend final : public frontend {
 public:
  // Takes the page's <canvas id="canvas"> and starts listening to it.
  web_frontend();

  bool pump(world& w) override;
  void show(const uint8_t* rgba, int width, int height) override;
  void pace(double) override {}
  double now_seconds() const override;
  int window_w() const override { return pixel_w_; }
  int window_h() const override { return pixel_h_; }
  bool headless() const override { return false; }
  bool fullscreen() const override;
  bool take_resumed() override { return std::exchange(resumed_, false); }

  // While false, taps and keys are dropped (the page is still fetching what the game needs after the menu).
  void set_input_open(bool open) { input_open_ = open; }

  // The largest frame the software renderer is asked to compose: a tall phone at a device pixel ratio of 3 is
  // drawn at a lower ratio rather than at 3.5 million pixels.
  static constexpr int MAX_PIXELS = 2560 * 1600;

 private:

  int pixel_w_ = 0, pixel_h_ = 0;
  bool resumed_ = false;
  bool input_open_ = true;
  // Which pointer holds each touch point; -1 = free.
  touch_slots pointers_;
};

}  // namespace engine::platform
