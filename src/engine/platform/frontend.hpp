// The platform interface the game loop runs on: a window (SDL2) or the headless front end, one loop for both.
// Owns: where input comes from, where frames go, the clock and frame pacing.
// Not here: drawing (the renderer composes the window frame; the front end only shows it) and audio (the mixer
// feeds the SDL audio device or the headless null device).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/world.hpp"

namespace engine::platform {

// Which of the game's five touch slots each finger (or pointer) of the device holds, by the device's own id.
// Both window front ends map touches through it.
class touch_slots {
 public:
  // The slot `id` holds; a new id takes the first free slot when `allocate`; -1 when it has none (a sixth
  // finger is ignored).
  int slot_of(int64_t id, bool allocate) {
    for (size_t i = 0; i < ids_.size(); ++i)
      if (ids_[i] == id) return static_cast<int>(i);
    if (!allocate) return -1;
    for (size_t i = 0; i < ids_.size(); ++i)
      if (ids_[i] == FREE) {
        ids_[i] = id;
        return static_cast<int>(i);
      }
    return -1;
  }
  void release(int slot) { ids_.at(static_cast<size_t>(slot)) = FREE; }

 private:
  static constexpr int64_t FREE = -1;
  std::array<int64_t, 5> ids_{FREE, FREE, FREE, FREE, FREE};
};

class frontend {
 public:
  virtual ~frontend() = default;
  // Fills w.input() for the frame about to run (touches in world units through w.view()); false = quit.
  virtual bool pump(world& w) = 0;
  // Shows the composed window frame: width × height straight RGBA8, rows top to bottom.
  virtual void show(const uint8_t* rgba, int width, int height) = 0;
  // Waits until the next frame is due (real time); the headless front end returns at once.
  virtual void pace(double fps) = 0;
  // Seconds since the epoch, UTC: the wall clock, or the virtual clock of a headless run.
  virtual double now_seconds() const = 0;
  virtual int window_w() const = 0;
  virtual int window_h() const = 0;
  virtual bool headless() const = 0;
  // Frames wait for the display or keep real time: true but for a headless run on its virtual clock, whose frames
  // run back to back and come out the same from run to run.
  virtual bool paced() const { return true; }
  // Screenshots asked for during the last pump (headless scripts): file names for the frame being run.
  virtual std::vector<std::string> take_shot_requests() { return {}; }
  // The device's power-saving switch: false keeps the screen awake.
  virtual void set_power_saving(bool /*on*/) {}
  virtual bool fullscreen() const { return false; }
  // True once after the game came back to the foreground (the window restored from minimised, the app
  // resumed); the wiring tells the services, which post "afterResume".
  virtual bool take_resumed() { return false; }
};

}  // namespace engine::platform
