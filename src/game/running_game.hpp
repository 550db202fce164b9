// The running game as the program, the scenario tests and the benchmarks build it: storage over the two roots,
// the renderer, the text renderer, the mixer, the world and its rig host, the services host, all wired into the
// world's context, the world's clock and seed set, and (unless asked not to) the game installed. One builder, so
// what a test or a benchmark runs is what a child runs.
// Owns: the engine objects of one run and the per-frame work after the world's frame (after_frame).
// Not here: the front end and the game loop (the caller picks a window or the headless one), the command line.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/audio/mixer.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/platform/frontend.hpp"
#include "engine/rig/rig_gfx_host.hpp"
#include "engine/runtime/world.hpp"
#include "engine/services/host.hpp"
#include "engine/services/settings.hpp"
#include "engine/storage/storage.hpp"
#include "engine/text/text_renderer.hpp"

namespace game {

struct running_game_settings {
  std::filesystem::path assets;  // the read-only asset tree
  std::filesystem::path data;    // writable storage
  double fps = 60;
  double now = 0;                // the world's clock at start, seconds since the epoch (UTC)
  unsigned long long seed = 1;   // the world's random numbers
  // The services' settings. Their clock is always the world's, so analytics lines carry the time the game
  // runs at (a headless run's virtual clock included); fps is taken from above. The package name and the web
  // store of "market:" addresses are our build settings unless given here.
  engine::services::settings services;
  bool install = true;           // false: the engine objects only; the caller sets up the game's state
};

class running_game {
 public:
  explicit running_game(running_game_settings s);
  running_game(const running_game&) = delete;
  running_game& operator=(const running_game&) = delete;

  // Once a frame after the world's frame: tells the services when the front end came back to the foreground,
  // steps them (time limits, toasts, reachability) and hands the power-saving switch to the front end.
  void after_frame(engine::platform::frontend& fe);

  running_game_settings settings;
  engine::storage store;
  engine::gfx::renderer gfx;
  engine::text::text_renderer text;
  engine::audio::mixer mixer;
  engine::world w;
  engine::rig_gfx_host rigs;
  engine::services::host services;
};

}  // namespace game
