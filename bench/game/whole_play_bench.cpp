// The robot child's whole game, frame by frame, at 1920 x 1080 and 1280 x 720: the boot (the device path, logo
// and waits), every one of the sixteen animals in the next-animal order coloured part by part with the robot's
// tools, every scene change, the dances, the finale, and the pop-up's repaint and play. The robot's driver
// (tests/support/robot_child.hpp) plays; every frame's time is kept with the scene and the step it ran in.
// While saves wait for the background worker or the next scene's pictures are decoded ahead, each frame is
// followed by the rest of its 16.7 ms, the time a game at 60 Hz waits for the display anyway.
// Reported: median_ms, p99_ms, max_ms, frames, frames_over_16ms (over 16.7 ms, one frame at 60 Hz) and the peak
// resident memory over the play (peak_rss_mb); each slow frame is printed with its scene and step.
// Assets: $CZ_BENCH_ASSETS if set, else the build's generated tree.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/support/robot_child.hpp"
#include "engine/rig/rig.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/canvas/obj_vemba_controller.hpp"
#include "game/menu/obj_quennet_menu_ctr.hpp"
#include "game/menu/obj_quennet_preview_animal.hpp"
#include "game/menu/obj_quennet_sub_frame.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/prefetch.hpp"
#include "game/shell/save_queue.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/stage/dance.hpp"
#include "game/stage/next_animal.hpp"
#include "game/stage/part_buttons.hpp"
#include "game/stage/win_end.hpp"
#include "game/tools/obj_vemba_eraser.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::point;
using test_support::robot_child;
using test_support::tool_plan;

constexpr double frame_budget_ms = 16.7;

// The resident-memory high-water mark starts again from what is resident now (Linux: /proc/self/clear_refs).
void reset_peak_rss() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}
double peak_rss_mb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;  // kilobytes
  return -1;
}
// Resident memory now (Linux: /proc/self/statm, in pages).
double rss_now_mb() {
  std::ifstream statm("/proc/self/statm");
  double size = 0, resident = 0;
  statm >> size >> resident;
  return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct frame_record {
  double ms;
  double cpu_ms;  // the frame thread's own time: a frame far over it lost the core to another program
  std::string scene;  // "a -> b" on the frame that changed it
  std::string step;
  double pixels_mb;  // the renderer's pixel memory after the frame
  double rss_mb;     // the process's resident memory after the frame
};

class whole_play {
 public:
  whole_play(int w, int h, const fs::path& scratch) : robot(options(w, h), scratch / "frames") {
    engine::log_set_level(engine::log_level::warn);
    last_scene_ = robot.scene();
    // A device at 60 Hz: frames wait for the display (below, while work beside the frame loop is under way).
    robot.h.w.set_frames_paced(true);
    robot.h.on_frame = [this](double ms) {
      if (ms > slow_log_ms_ && slow_log_) log_slow_frame(ms);
      std::string now = robot.scene();
      const double cpu = thread_cpu_ms();
      const auto held = robot.h.gfx.memory();
      frames.push_back({ms, cpu - last_cpu_ms_, now == last_scene_ ? now : last_scene_ + " -> " + now, steps_.back(),
                        held.total() / (1024.0 * 1024.0), rss_now_mb()});
      if (held.total() > pixels_peak.total()) {
        pixels_peak = held;
        pixels_peak_at = frames.back().scene + " / " + frames.back().step;
      }
      last_scene_ = std::move(now);
      last_cpu_ms_ = cpu;
      // Frames run back to back here, but a game waits for the display between them; saves waiting for the
      // background worker, and pictures the next scene decodes ahead, get that rest of the frame, as they would
      // at 60 Hz (the play runs on one core).
      if (worker_busy() && ms < frame_budget_ms)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(frame_budget_ms - ms));
    };
  }
  // Saves wait for the background worker, or pictures (the next scene's, the menu's still pictures' files) are
  // still being decoded.
  bool worker_busy() {
    const game::save_queue* q = game::saves_of(robot.h.w);
    return (q && q->waiting() > 0) || game::prefetch_busy(robot.h.w) || game::menu_still_files().busy();
  }
  // Plays the whole game; an empty string, or what went wrong.
  std::string play() {
    auto& h = robot.h;
    at("boot");
    if (!robot.wait_for([&] { return robot.scene() == "rm_menu"; }, 3000)) return "the boot never reached the menu";
    at("menu build");
    if (!robot.wait_for([&] { return h.w.count<game::obj_quennet_preview_animal>() == 16; }, 300))
      return "the menu never showed its sixteen animals";
    at("menu");
    h.frames(30);
    const auto& order = game::next_animal_candidates();
    bool by_next_picture = false;
    for (int a = 0; a < static_cast<int>(order.size()); ++a)
      if (auto fault = play_animal(a, order[static_cast<size_t>(a)], by_next_picture); !fault.empty())
        return order[static_cast<size_t>(a)] + ": " + fault;
    return popup("lion");
  }

  robot_child robot;
  std::vector<frame_record> frames;
  // The renderer's pixel memory at its highest over the play, and where that was.
  engine::gfx::renderer::memory_held pixels_peak;
  std::string pixels_peak_at;

 private:
  static test_support::harness_options options(int w, int h) {
    auto o = robot_child::options();
    o.name = "cz-bench-whole-play";
    o.window_w = w;
    o.window_h = h;
    if (const char* a = std::getenv("CZ_BENCH_ASSETS")) o.assets = a;
    return o;
  }
  void at(std::string step) { steps_.push_back(std::move(step)); }
  static double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }

  std::string play_animal(int a, const std::string& animal, bool& by_next_picture) {
    auto& h = robot.h;
    if (!by_next_picture) {
      at(animal + ": the menu tap");
      engine::handle<game::obj_quennet_preview_animal> preview;
      for (auto p : h.w.all<game::obj_quennet_preview_animal>())
        if (p->anim_name == animal) preview = p;
      if (!preview || !robot.tap_on(*preview)) return "no picture to tap in the menu";
    }
    at(animal + ": into the stage");
    if (!robot.wait_for([&] { return robot.scene() == "rm_quennet" && game::stage_controller(h.w) && robot.canvas(); },
                        300))
      return "the stage never opened";
    auto* stage = game::stage_controller(h.w);
    const auto parts = *game::get_parts_list(animal);
    const int n = static_cast<int>(parts.size());
    for (int k = 0; k < n; ++k) {
      const std::string part = animal + " part " + std::to_string(k) + " " + parts[static_cast<size_t>(k)][0];
      at(part + ": zoom in");
      if (!robot.wait_for([&] { return robot.part_ready(k); }, 600)) return part + " never ready";
      at(part + ": painting");
      if (!paint(a, k, n)) return part + ": the tools did not answer";
      if (a == 2 && k == 2) {
        at(part + ": a step back and forward");
        auto* prev = robot.one<game::obj_btn_prev>();
        if (!prev || !robot.tap_on(*prev) || !robot.wait_for([&] { return robot.part_ready(1); }, 120))
          return "no step back";
        auto* next = robot.one<game::obj_btn_next>();
        h.frames(2);
        if (!next || !robot.tap_on(*next) || !robot.wait_for([&] { return robot.part_ready(2); }, 120))
          return "no step forward";
        h.frames(2);
      }
      // Part 1 of every other animal is left by the auto-advance, the others by the next button.
      const bool wait_for_auto = k == 1 && a % 2 == 0;
      at(part + (wait_for_auto ? ": the auto-advance" : ": the next button"));
      if (!wait_for_auto) {
        auto* next = robot.one<game::obj_btn_next>();
        const auto p = next ? robot.free_point(*next) : std::nullopt;
        if (!p) return part + ": no next button";
        h.tap(p->first, p->second);
        if (k == 2) h.tap(p->first, p->second);
      }
      if (!robot.wait_for([&] { return stage->part_index() == k + 1; }, wait_for_auto ? 900 : 60))
        return part + ": never left";
    }
    at(animal + ": the finished animal");
    if (!robot.wait_for([&] { return stage->level_ended && robot.canvas() && robot.canvas()->dancing(); }, 900))
      return "the colouring never ended";
    auto* rig_owner = robot.canvas();
    if (!robot.wait_for(
            [&] { return rig_owner->image.rig && rig_owner->image.rig->animation_name() == stage->dance[2]; }, 600))
      return "the dance never started";
    at(animal + ": the dance");
    if (game::all_candidates_painted(h.w)) {
      if (!robot.wait_for([&] { return h.w.count<game::obj_win_end>() > 0; }, 900)) return "no finale";
      at("the finale");
      if (!robot.wait_for([&] { return robot.scene() == "rm_menu"; }, 600)) return "the finale never left";
      at("the finale over the menu");
      if (!robot.wait_for([&] { return h.w.count<game::obj_win_end>() == 0; }, 300)) return "the burst never ended";
      h.frames(10);
      by_next_picture = false;
      return "";
    }
    game::obj_btn_dance* first_dance = nullptr;
    for (auto d : h.w.all<game::obj_btn_dance>())
      if (d->num == 0) first_dance = d.get();
    if (!first_dance || !robot.wait_for([&] { return first_dance->mt_enable; }, 120) || !robot.tap_on(*first_dance))
      return "no first dance button";
    at(animal + ": the first dance");
    if (!robot.wait_for([&] { return rig_owner->image.rig->animation_name() == stage->dance[1]; }, 30))
      return "the first dance never started";
    engine::handle<game::obj_btn_next_animal> next_animal;
    if (!robot.wait_for(
            [&] { return (next_animal = h.w.first<game::obj_btn_next_animal>()) && next_animal->image_alpha >= 1; },
            300))
      return "no next-animal picture";
    by_next_picture = a % 2 == 1;
    if (by_next_picture) {
      at(animal + ": the next-animal picture");
      const auto p = robot.free_point(*next_animal);
      if (!p) return "the next-animal picture is covered";
      h.tap(p->first, p->second);
      h.tap(p->first, p->second);
      if (!robot.wait_for([&] { return robot.scene() == "rm_free_res"; }, 60)) return "the next animal never came";
      return "";
    }
    at(animal + ": back to the menu");
    if (a % 4 == 2) {
      h.key("Backspace");
    } else {
      auto* back = robot.one<game::obj_btnBack>();
      if (!back || !robot.tap_on(*back)) return "no back button";
    }
    if (!robot.wait_for([&] { return robot.scene() == "rm_menu"; }, 300)) return "never back in the menu";
    at("menu after " + animal);
    h.frames(20);
    return "";
  }

  // One part coloured as the robot child colours it (the tool plan of the scenario).
  bool paint(int a, int k, int n) {
    auto& h = robot.h;
    auto with = [&](const std::string& tool, int item) { return robot.choose_tool(tool) && robot.choose_item(item); };
    switch (test_support::plan_for(a, k, n)) {
      case tool_plan::felt_tip_and_sticker:
      case tool_plan::felt_tip: {
        const bool sticker = test_support::plan_for(a, k, n) == tool_plan::felt_tip_and_sticker;
        if (!with("felt_tip", !sticker && a % 4 == 3 ? 0 : 1 + (a * 3 + k) % 10)) return false;
        robot.set_width(sticker ? 0.7 : 1.0);
        h.drag(robot.covering_stroke());
        return !sticker || (robot.choose_tool("sticker") && robot.choose_item(a % 6) && robot.drop_sticker());
      }
      case tool_plan::pencil:
        if (!with("pencil", 1 + (a + k * 5) % 10)) return false;
        robot.set_width(1.0);
        h.drag(robot.covering_stroke());
        return true;
      case tool_plan::pencil_and_eraser: {
        if (!with("pencil", 1 + (a + k * 5) % 10)) return false;
        robot.set_width(1.0);
        h.drag(robot.covering_stroke(0));
        auto* eraser = robot.one<game::obj_vemba_eraser>();
        if (!eraser || !robot.tap_on(*eraser)) return false;
        h.frames(10);
        h.drag(robot.covering_stroke(0));
        if (!robot.tap_on(*eraser)) return false;
        h.frames(10);
        h.drag(robot.covering_stroke());
        return true;
      }
      case tool_plan::roller:
        if (!with("roller_patterns", (a + k) % 7)) return false;
        h.drag(robot.covering_stroke());
        return true;
      case tool_plan::bucket: {
        if (!with("bucket", 1 + (a + k) % 7)) return false;
        const point inside = robot.inside_point();
        h.tap(inside.first, inside.second);
        h.frames(1);
        return true;
      }
    }
    return false;
  }

  // A painted animal's pop-up: repaint, back to the menu, then play its dance and back.
  std::string popup(const std::string& animal) {
    auto& h = robot.h;
    auto open = [&] {
      engine::handle<game::obj_quennet_preview_animal> preview;
      for (auto p : h.w.all<game::obj_quennet_preview_animal>())
        if (p->anim_name == animal) preview = p;
      if (!preview || !robot.tap_on(*preview)) return false;
      const bool up = robot.wait_for(
          [&] { return h.w.count<game::obj_btn_repaint>() && h.w.count<game::obj_btn_play>(); }, 60);
      h.frames(15);
      return up;
    };
    at("the pop-up: repaint");
    if (!open() || !robot.tap_on(*robot.one<game::obj_btn_repaint>())) return "no pop-up for the repaint";
    if (!robot.wait_for([&] { return robot.scene() == "rm_quennet" && robot.part_ready(0); }, 300))
      return "the repaint never opened";
    at("the repaint: back");
    if (!robot.tap_on(*robot.one<game::obj_btnBack>()) ||
        !robot.wait_for([&] { return robot.scene() == "rm_menu"; }, 300))
      return "never back from the repaint";
    h.frames(20);
    at("the pop-up: play");
    if (!open() || !robot.tap_on(*robot.one<game::obj_btn_play>())) return "no pop-up for the play";
    if (!robot.wait_for([&] { return robot.scene() == "rm_quennet" && robot.canvas() && robot.canvas()->dancing(); },
                        300))
      return "the play never opened";
    auto* rig_owner = robot.canvas();
    if (!robot.wait_for([&] { return rig_owner->image.rig && rig_owner->image.rig->animation_name() == "final_action_2"; },
                        300))
      return "the played dance never started";
    h.frames(20);
    at("the play: back");
    if (!robot.tap_on(*robot.one<game::obj_btnBack>()) ||
        !robot.wait_for([&] { return robot.scene() == "rm_menu"; }, 300))
      return "never back from the play";
    h.frames(30);
    return "";
  }

  // With CZ_BENCH_SLOW_LOG=file, each slow frame's start and end on the steady clock (CLOCK_MONOTONIC, in ns)
  // and its number, a line each: the windows to cut out of a profile taken with `perf record -k CLOCK_MONOTONIC`.
  // CZ_BENCH_SLOW_MS sets what counts as slow there (0: every frame).
  void log_slow_frame(double ms) {
    const auto end = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    std::fprintf(slow_log_.get(), "%lld %lld %zu\n", static_cast<long long>(end - static_cast<long long>(ms * 1e6)),
                 static_cast<long long>(end), frames.size());
    std::fflush(slow_log_.get());
  }
  struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, file_closer> slow_log_{
      std::getenv("CZ_BENCH_SLOW_LOG") ? std::fopen(std::getenv("CZ_BENCH_SLOW_LOG"), "a") : nullptr};
  const double slow_log_ms_ = std::getenv("CZ_BENCH_SLOW_MS") ? std::atof(std::getenv("CZ_BENCH_SLOW_MS")) : frame_budget_ms;
  std::vector<std::string> steps_{"start"};
  std::string last_scene_;
  double last_cpu_ms_ = thread_cpu_ms();
};

void BM_whole_play(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const fs::path scratch = fs::temp_directory_path() / ("cz-bench-whole-play-" + std::to_string(::getpid()));
  std::vector<frame_record> frames;
  std::string fault;
  double peak = -1;
  engine::gfx::renderer::memory_held pixels;
  std::string pixels_at;
  for (auto _ : state) {
    reset_peak_rss();
    {
      auto play = std::make_unique<whole_play>(w, h, scratch);
      fault = play->play();
      peak = peak_rss_mb();
      frames = std::move(play->frames);
      pixels = play->pixels_peak;
      pixels_at = play->pixels_peak_at;
    }
    if (!fault.empty()) state.SkipWithError(fault.c_str());
  }
  fs::remove_all(scratch);
  if (frames.empty()) return;
  std::vector<double> ms;
  for (const auto& f : frames) ms.push_back(f.ms);
  std::sort(ms.begin(), ms.end());
  auto pct = [&](int p) { return ms[std::min(ms.size() - 1, ms.size() * static_cast<size_t>(p) / 100)]; };
  int over = 0;
  std::printf("whole play %dx%d: the frames over %.1f ms (frame number, ms, of which the frame thread ran, scene, step)\n", w, h, frame_budget_ms);
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i].ms > frame_budget_ms) {
      ++over;
      std::printf("  %6zu %7.1f %7.1f  %-28s %s\n", i, frames[i].ms, frames[i].cpu_ms, frames[i].scene.c_str(), frames[i].step.c_str());
    }
  // With CZ_BENCH_FRAME_LOG=file, every frame as a line (size, frame number, ms, thread ms, pixel memory MB,
  // resident MB, scene, step): the frames near the budget, which a slower device would drop, and where memory
  // goes.
  if (const char* log = std::getenv("CZ_BENCH_FRAME_LOG"))
    if (std::FILE* f = std::fopen(log, "a")) {
      for (size_t i = 0; i < frames.size(); ++i)
        std::fprintf(f, "%dx%d %zu %.2f %.2f %.1f %.1f %s\t%s\n", w, h, i, frames[i].ms, frames[i].cpu_ms,
                     frames[i].pixels_mb, frames[i].rss_mb, frames[i].scene.c_str(), frames[i].step.c_str());
      std::fclose(f);
    }
  constexpr double mb = 1024.0 * 1024.0;
  std::printf("whole play %dx%d: pixels held at most %.1f MB (images %.1f in %d, their premultiplied copies %.1f, "
              "targets %.1f in %d, their copies %.1f, a buffer kept for reuse %.1f) at %s\n",
              w, h, pixels.total() / mb, pixels.images / mb, pixels.image_count, pixels.image_copies / mb,
              pixels.targets / mb, pixels.target_count, pixels.target_copies / mb, pixels.spare / mb, pixels_at.c_str());
  std::fflush(stdout);
  state.counters["pixels_peak_mb"] = pixels.total() / mb;
  state.counters["median_ms"] = pct(50);
  state.counters["p99_ms"] = pct(99);
  state.counters["max_ms"] = ms.back();
  state.counters["frames"] = static_cast<double>(ms.size());
  state.counters["frames_over_16ms"] = over;
  if (peak > 0) state.counters["peak_rss_mb"] = peak;
  state.SetLabel(fault.empty() ? "the robot child's whole game" : "stopped: " + fault);
}
BENCHMARK(BM_whole_play)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1080})
    ->Args({1280, 720})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
