// A whole game in a test: the running game as the program builds it (game/running_game.hpp) over fresh
// storage folders, with a recording mixer, the headless front end and the real game loop with the program's
// after-frame work. Frames run one by one; log lines are recorded.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/mixer.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/platform/game_loop.hpp"
#include "engine/gfx/png_io.hpp"
#include "engine/rig/rig_gfx_host.hpp"
#include "engine/runtime/log.hpp"
#include "engine/services/host.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/storage/storage.hpp"
#include "engine/text/text_renderer.hpp"
#include "game/game.hpp"
#include "game/running_game.hpp"
#include "game/globals.hpp"
#include "support/live_frontend.hpp"
#include "support/log_capture.hpp"

namespace test_support {

namespace fs = std::filesystem;

// A fresh folder of this process: ctest runs tests of one program side by side, each in its own process.
inline fs::path scratch_dir(const std::string& name) {
  const char* root = std::getenv("CZ_TEST_TMP");
  fs::path dir = fs::path(root ? root : "/tmp/cz-test") / (name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct harness_options {
  std::string system = "desktop";
  int window_w = 1024, window_h = 575;
  std::string lang = "en";
  fs::path assets = CZ_ASSETS_DIR;  // the generated tree
  std::optional<fs::path> data;     // a fresh folder unless given (a second start reuses the first's)
  std::string name = "game";
  std::optional<engine::platform::script> script;
  bool install_game = true;
  bool age_gate = false;          // the consent service asks for the age gate (--age-gate)
  std::string pack_source = "";  // "" = the packs the build generated
  bool offline = false;          // --offline
  std::string remote_config_source = "";  // a file the remote configuration is fetched from; "" = none (it times out)
};

class game_harness {
 public:
  // 2026-12-23 10:00 UTC, the virtual clock's start in every run.
  static constexpr double START = 1798020000.0;

  explicit game_harness(harness_options o = {})
      : opts(std::move(o)),
        data(opts.data ? *opts.data : scratch_dir(opts.name)),
        running(running_settings(opts, data)),
        fe(opts.window_w, opts.window_h, START, 60, opts.script),
        loop(w, fe, gfx, &rigs, &mixer, {}) {
    mixer.set_recording(true);
    // The program's own after-frame work: the services are stepped, resumes reach them.
    loop.after_frame = [this] { running.after_frame(fe); };
    if (opts.install_game) {
      // A test that reaches the grown-up area saves pictures into its own folder, never the user's.
      g().pictures_folder = [pictures = data / "Pictures"] { return pictures.string(); };
    }
  }

  game::game_globals& g() { return game::G(w); }
  // Runs n frames; false if the run ended (exit asked for).
  bool frames(int n) {
    for (int i = 0; i < n; ++i)
      if (!step()) return false;
    return true;
  }
  // Runs frames until pred() holds; false when it did not within max frames.
  bool until(const std::function<bool()>& pred, int max = 2000) {
    for (int i = 0; i < max; ++i) {
      if (pred()) return true;
      if (!step()) return pred();
    }
    return pred();
  }
  // A finger of the child, through the touch pool like any touch: each call queues input for the next frame.
  // Tap: down for one frame, up the next (positions in world units).
  void tap(double x, double y, int finger = 0) {
    fe.down(finger, x, y);
    frames(1);
    fe.up(finger);
    frames(1);
  }
  // Down at the first point, one frame per further point, lifted after the last.
  void drag(const std::vector<std::pair<double, double>>& points, int finger = 0) {
    if (points.empty()) return;
    fe.down(finger, points.front().first, points.front().second);
    frames(1);
    for (size_t i = 1; i < points.size(); ++i) {
      fe.move(finger, points[i].first, points[i].second);
      frames(1);
    }
    fe.up(finger);
    frames(1);
  }
  void key(const std::string& name) {
    fe.key(name);
    frames(1);
  }
  // The composed window frame as PNG.
  bool shot(const fs::path& file) { return engine::gfx::png_save(file.string(), gfx.window_frame()); }
  std::vector<std::string> log_lines(const std::string& part) { return log.matching(part); }

  long frames_run = 0;  // frames this harness has run
  // When set, told each frame's time (ms) after the frame ran (the whole-play benchmark's frame record).
  std::function<void(double)> on_frame;

  // Images and render targets alive in the renderer, whoever made them (the cache counts only its own). Ids are
  // handed out in rising order and never reused, so a probe made now bounds every id there is.
  size_t live_images() {
    const uint8_t px[4] = {0, 0, 0, 0};
    const int bound = gfx.image_create_from_pixels(1, 1, px);
    gfx.image_delete(bound);
    size_t n = 0;
    for (int id = 0; id < bound; ++id) n += gfx.image_exists(id);
    return n;
  }
  size_t live_targets() {
    const int bound = gfx.target_create(1, 1);
    gfx.target_free(bound);
    size_t n = 0;
    for (int id = 0; id < bound; ++id) n += gfx.target_exists(id);
    return n;
  }

  bool logged(const std::string& part) { return log.contains(part); }
  std::vector<std::string> scenes() {
    std::vector<std::string> out;
    for (const auto& l : log.lines())
      if (l.rfind("scene: ", 0) == 0) out.push_back(l.substr(7));
    return out;
  }

  log_capture log;  // first, so it hears the services start too
  harness_options opts;
  fs::path data;
  game::running_game running;
  engine::storage& store = running.store;
  engine::gfx::renderer& gfx = running.gfx;
  engine::text::text_renderer& text = running.text;
  engine::rig_gfx_host& rigs = running.rigs;
  engine::audio::mixer& mixer = running.mixer;
  engine::world& w = running.w;
  engine::services::host& services = running.services;
  live_frontend fe;
  engine::platform::game_loop loop;

 private:
  bool step() {
    ++frames_run;
    if (!on_frame) return loop.step_once();
    const auto t0 = std::chrono::steady_clock::now();
    const bool more = loop.step_once();
    on_frame(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    return more;
  }
  static game::running_game_settings running_settings(const harness_options& o, const fs::path& data) {
    game::running_game_settings r;
    r.assets = o.assets;
    r.data = data;
    r.now = START;
    r.seed = 1;
    r.install = o.install_game;
    engine::services::settings& s = r.services;
    s.system = o.system;
    s.lang = o.lang;
    s.default_pack_source = CZ_PACKS_DIR;
    s.pack_source = o.pack_source;
    s.offline = o.offline;
    s.remote_config_timeout_seconds = 0.5;
    s.remote_config_source = o.remote_config_source;
    s.age_gate = o.age_gate;
    // Random taps can reach the grown-up area's links: addresses are logged, never handed to the desktop.
    s.opener = std::make_shared<engine::services::logging_opener>();
    return r;
  }
};

}  // namespace test_support
