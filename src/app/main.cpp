// crayonzoo: reads the command line, builds the running game (game/running_game.hpp), picks the window or the
// headless front end and runs the game loop. With no display it says so and runs headless.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/options.hpp"
#include "engine/platform/game_loop.hpp"
#include "engine/platform/headless_frontend.hpp"
#include "engine/platform/sdl_audio_device.hpp"
#include "engine/platform/sdl_frontend.hpp"
#include "engine/runtime/log.hpp"
#include "engine/storage/ini.hpp"
#include "engine/storage/storage.hpp"
#include "game/running_game.hpp"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Follows the /proc/self/exe link, so the answer does not depend on how the program was started.
// When the link cannot be read, the working directory stands in.
fs::path executable_dir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

// The game's read-only trees ("assets", "packs"): beside the program in a build folder, or under
// <prefix>/share/crayonzoo when installed (the program in <prefix>/bin).
fs::path shipped_dir(const char* name) {
  const fs::path beside = executable_dir() / name;
  std::error_code ec;
  if (fs::is_directory(beside, ec)) return beside;
  // For a program in /usr/bin, parent_path() gives /usr, so "assets" is looked for in
  // /usr/share/crayonzoo/assets.
  const fs::path installed = executable_dir().parent_path() / "share" / "crayonzoo" / name;
  // With neither folder present the path beside the program is returned anyway, so main has a path
  // to name in its warning.
  return fs::is_directory(installed, ec) ? installed : beside;
}

fs::path default_data_dir() {
  // A relative XDG_DATA_HOME is passed over, since it would move the saved data with the working
  // directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "crayonzoo";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/crayonzoo";
  return fs::current_path() / "crayonzoo-data";
}

// The window's size and full-screen state are remembered between runs in writable storage.
constexpr const char* WINDOW_FILE = "window.ini";

// Fills in only what the command line left open: a size given with --window stays, and so does a
// full-screen choice made by either flag.
void restore_window(const storage& store, app::options& opt) {
  const ini doc = ini_load(store, WINDOW_FILE);
  if (!opt.window_given) {
    const double w = doc.read_real("window", "width", opt.window_w);
    const double h = doc.read_real("window", "height", opt.window_h);
    // The range is tested on the doubles, before the casts: NaN fails the comparisons and a huge
    // value never reaches a cast it would overflow. Width and height are taken together or not at
    // all.
    if (w >= 320 && h >= 200 && w <= 16384 && h <= 16384 &&
        app::window_size_allowed(static_cast<long>(w), static_cast<long>(h))) {
      opt.window_w = static_cast<int>(w);
      opt.window_h = static_cast<int>(h);
    }
  }
  // This asks whether the optional is unset, not whether it is false, so --windowed is not
  // overruled by a remembered full screen.
  if (!opt.fullscreen) opt.fullscreen = doc.read_real("window", "fullscreen", 0) != 0;
}

// Changes its keys in the document just read instead of starting from an empty one. A size of zero
// leaves the stored size as it was.
void remember_window(storage& store, const platform::sdl_frontend& window) {
  int w = 0, h = 0;
  window.windowed_size(w, h);
  ini_read_result read = ini_read(store, WINDOW_FILE);
  // A file that is there but cannot be read is never written over.
  if (read.what == ini_read_result::state::unreadable) return;
  ini& doc = read.doc;
  if (w > 0 && h > 0) {
    doc.write_real("window", "width", w);
    doc.write_real("window", "height", h);
  }
  doc.write_real("window", "fullscreen", window.fullscreen() ? 1 : 0);
  ini_save(store, WINDOW_FILE, doc);
}

double wall_clock() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = app::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.exit_code) {
    (*parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message;
    return *parsed.exit_code;
  }
  app::options opt = parsed.opts;
  log_set_level(opt.verbose ? log_level::debug : log_level::info);

  const fs::path assets = opt.assets_dir.empty() ? shipped_dir("assets") : fs::path(opt.assets_dir);
  const fs::path data = opt.data_dir.empty() ? default_data_dir() : fs::path(opt.data_dir);
  if (!fs::is_directory(assets))
    log_warn(str("assets: no asset tree at ", assets.string(), " (build the 'assets' target or pass --assets DIR)"));
  std::error_code ec;
  // The error-code form does not throw on a failed creation, so the failure is logged and the run
  // goes on.
  fs::create_directories(data, ec);
  if (ec) log_error(str("storage: cannot make the data folder ", data.string(), ": ", ec.message()));

  // One start time feeds the game's clock, the headless clock and the default seed, so --now
  // without --seed fixes the seed too.
  const double start_time = opt.now.value_or(wall_clock());
  game::running_game_settings run;
  run.assets = assets;
  run.data = data;
  run.fps = opt.fps;
  run.now = start_time;
  // Milliseconds, so starts within the same second differ: 1000.5 s gives the seed 1000500.
  run.seed = opt.seed.value_or(static_cast<unsigned long long>(start_time * 1000));
  run.services.system = opt.system;
  run.services.pack_source = opt.pack_source;
  run.services.default_pack_source = shipped_dir("packs").string();
  run.services.offline = opt.offline;
  run.services.lang = opt.lang;
  run.services.age_gate = opt.age_gate;
  game::running_game game(std::move(run));
  storage& store = game.store;

  // Declared after the game, so the front end is destroyed before it.
  std::unique_ptr<platform::frontend> fe;
  bool headless = opt.headless;
  if (!headless && !platform::sdl_frontend::display_available()) {
    std::fprintf(stderr, "crayonzoo: no display found (DISPLAY and WAYLAND_DISPLAY are unset); running headless\n");
    headless = true;
  }
  if (!headless) {
    // Has to come before the window is built, because it changes the size and full-screen state
    // passed to it. If the window then fails to open, the headless front end gets the restored
    // size as well.
    restore_window(store, opt);
    auto window = std::make_unique<platform::sdl_frontend>("Crayon Zoo", opt.window_w, opt.window_h,
                                                           opt.fullscreen.value_or(false));
    if (window->ok()) {
      if (auto icon = store.resolve_read("misc/icon.png")) window->set_icon(icon->string());
      fe = std::move(window);
    } else {
      std::fprintf(stderr, "crayonzoo: cannot open a window; running headless\n");
      headless = true;
    }
  }
  if (headless) {
    std::optional<platform::script> script;
    if (!opt.script.empty()) {
      // A script that cannot be loaded ends the run with status 2, the same as a bad command line.
      auto r = platform::load_script(opt.script);
      if (!r.parsed) {
        std::fprintf(stderr, "crayonzoo: %s\n", r.error.c_str());
        return 2;
      }
      script = std::move(r.parsed);
    }
    auto h = std::make_unique<platform::headless_frontend>(opt.window_w, opt.window_h, start_time, opt.fps,
                                                           std::move(script));
    // opt.headless still holds what the user asked for, while the local flag may have been set by
    // a failed window. Only a run that asked for --headless gets the virtual clock; a fallback run
    // keeps real time.
    h->set_real_time(!opt.headless);
    fe = std::move(h);
  }

  // Declared after the game's mixer, so the device stops pulling before the mixer goes.
  std::optional<platform::sdl_audio_device> speakers;
  if (!headless) {
    speakers.emplace(game.mixer);
    if (!speakers->open()) log_warn("audio: no sound device; the game plays silently");
  }

  platform::game_loop loop(game.w, *fe, game.gfx, &game.rigs, &game.mixer,
                           {opt.frames, opt.screenshot_dir, opt.every});
  // The lambda holds references to game and fe, both declared before the loop and so still alive
  // whenever it runs.
  loop.after_frame = [&] { game.after_frame(*fe); };
  const int status = loop.run();
  // The cast gives null for the headless front end, so only a run with a window saves its size and
  // state.
  if (auto* window = dynamic_cast<platform::sdl_frontend*>(fe.get())) remember_window(store, *window);
  return status;
}
