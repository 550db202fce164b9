// crayonzoo in the browser: reads the page's arguments (the page passes "?args=" on), builds the running game
// over the asset tree the page loaded into /assets, and runs the game loop from the browser's animation frames
// with the web front end and Web Audio. Everything lives on the heap: the browser calls each frame after main
// has returned.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/options.hpp"
#include "engine/audio/null_device.hpp"
#include "engine/platform/game_loop.hpp"
#include "engine/platform/web_audio_device.hpp"
#include "engine/platform/web_frontend.hpp"
#include "engine/runtime/log.hpp"
#include "game/running_game.hpp"

// The page's side (main_web.js).
extern "C" {
// Where the page serves the voice packs ("<page>/packs").
void cz_web_pack_source(char* out, int size);
// True once the assets the menu does not need are in /assets too.
int cz_web_rest_loaded();
// The hook the page's tests read: frames run and the scene showing.
void cz_web_report(double frames, const char* scene, double step_ms);
// The game asked to end: the page goes back to where the child came from.
void cz_web_leave(int status);
}

namespace fs = std::filesystem;
using namespace engine;

namespace {

// The web build's fixed folders in the browser's file system.
constexpr const char* ASSETS_DIR = "/assets";
constexpr const char* DATA_DIR = "/data";

struct web_run {
  std::unique_ptr<game::running_game> game;
  std::unique_ptr<platform::web_frontend> fe;
  std::unique_ptr<platform::web_audio_device> speakers;
  // While nothing plays the mix (before the first tap browsers hold audio back, or no Web Audio at all), it
  // is consumed a frame at a time as headless runs do: sounds end on time instead of all starting at the tap.
  std::unique_ptr<audio::null_device> unheard;
  std::unique_ptr<platform::game_loop> loop;
  double period = 1.0 / 60;
  double last_step = 0;
  double step_ms = 0;  // the frame's own work (input, world, compose, show), smoothed
};

void frame(void* arg) {
  auto& run = *static_cast<web_run*>(arg);
  // The browser's animation frames follow the display (60, 90, 120 Hz); the game steps at its own rate.
  const double now = emscripten_get_now() / 1000.0;
  if (run.last_step > 0 && now - run.last_step < run.period * 0.8) return;
  run.last_step = (run.last_step > 0 && now - run.last_step < run.period * 3) ? run.last_step + run.period : now;
  run.fe->set_input_open(cz_web_rest_loaded() != 0);
  const double began = emscripten_get_now();
  const bool go_on = run.loop->step_once();
  if (!run.speakers || !run.speakers->playing()) run.unheard->frame(run.game->w.fps());
  const double took = emscripten_get_now() - began;
  run.step_ms = run.step_ms > 0 ? run.step_ms * 0.95 + took * 0.05 : took;
  cz_web_report(double(run.game->w.frame()), run.game->w.room().c_str(), run.step_ms);
  if (!go_on) {
    emscripten_cancel_main_loop();
    const int status = run.game->w.exit_requested() ? run.game->w.exit_code() : 0;
    run.speakers.reset();
    cz_web_leave(status);
  }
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

  std::error_code ec;
  fs::create_directories(DATA_DIR, ec);
  char packs[1024] = {0};
  cz_web_pack_source(packs, sizeof packs);

  auto* run = new web_run();
  const double start_time = opt.now.value_or(emscripten_date_now() / 1000.0);
  game::running_game_settings settings;
  settings.assets = opt.assets_dir.empty() ? fs::path(ASSETS_DIR) : fs::path(opt.assets_dir);
  settings.data = opt.data_dir.empty() ? fs::path(DATA_DIR) : fs::path(opt.data_dir);
  settings.fps = opt.fps;
  settings.now = start_time;
  settings.seed = opt.seed.value_or(static_cast<unsigned long long>(start_time * 1000));
  settings.services.system = opt.system;
  settings.services.pack_source = opt.pack_source;
  settings.services.default_pack_source = packs;
  settings.services.offline = opt.offline;
  settings.services.lang = opt.lang;
  settings.services.age_gate = opt.age_gate;
  run->period = 1.0 / (opt.fps > 0 ? opt.fps : 60);
  run->game = std::make_unique<game::running_game>(std::move(settings));
  run->fe = std::make_unique<platform::web_frontend>();
  run->speakers = std::make_unique<platform::web_audio_device>(run->game->mixer);
  if (!run->speakers->open()) run->speakers.reset();
  run->unheard = std::make_unique<audio::null_device>(run->game->mixer);
  run->loop = std::make_unique<platform::game_loop>(run->game->w, *run->fe, run->game->gfx, &run->game->rigs,
                                                    &run->game->mixer,
                                                    platform::loop_settings{opt.frames, opt.screenshot_dir, opt.every});
  run->loop->after_frame = [run] { run->game->after_frame(*run->fe); };
  emscripten_set_main_loop_arg(frame, run, 0, 1);
  return 0;
}
