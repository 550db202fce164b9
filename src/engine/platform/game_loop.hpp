// The game loop that both front ends share: pump input, run one frame of the world, compose and show it, feed
// the audio device, write screenshots. It is also the world's frame hooks: default drawing of images and rigs,
// image and rig animation, the draw / GUI / present steps on the renderer.
// Not here: choosing the front end and building the engine objects (src/app/main.cpp).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/audio/null_device.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/platform/frontend.hpp"
#include "engine/platform/system_overlay.hpp"
#include "engine/runtime/world.hpp"

namespace engine::audio {
class mixer;
}
namespace engine {
class rig_host;
}

namespace engine::platform {

struct loop_settings {
  long frames = -1;             // stop after this frame; -1 = until the front end quits or the game exits
  std::string screenshot_dir;   // where shots and --every frames go
  long every = 0;               // write every Nth frame
};

class game_loop final : public frame_hooks {
 public:
  game_loop(world& w, frontend& fe, gfx::renderer& gfx, rig_host* rigs, audio::mixer* mixer, loop_settings settings);

  // Runs until the end; returns the exit status (0, or what the game asked for).
  int run();
  // One frame: input, world, present, audio. False when the run should end.
  bool step_once();

  // Called once a frame after the world's frame (the services' per-frame work, toasts, ...).
  std::function<void()> after_frame;
  // Draws over the GUI layer after the world's GUI and the system messages (debug overlays); in window pixels.
  std::function<void()> draw_overlay;

  // frame_hooks
  void animate(entity& e) override;
  void draw_self(entity& e) override;
  void begin_draw() override;
  void begin_gui() override;
  void end_gui() override;
  void present() override;

 private:
  void write_frame_png(const std::string& file_name);

  world& world_;
  frontend& fe_;
  gfx::renderer& gfx_;
  rig_host* rigs_;
  audio::mixer* mixer_;
  std::optional<audio::null_device> null_audio_;  // headless: consumes one frame of samples per frame
  loop_settings settings_;
  std::vector<std::string> shots_;
  system_overlay overlay_;  // toasts and the non-blocking message, over the GUI
};

}  // namespace engine::platform
