// The whole game's scenes, headless, one frame at a time on one core, at 1920 x 1080 and 1280 x 720: the menu
// with its animals (one alive at a time), colouring with a fast felt-tip stroke, the zoom out and in between
// parts, and the dance of a painted bear. Each reports the median and 95th-percentile frame time (median_ms,
// p95_ms) over its frames; every benchmark reports the process's peak memory so far (peak_rss_mb).
// Also: start-up to the first logo frame and to the first menu frame, build_finished_animal on a painted bear,
// and the pop-up's blurred backdrop made from the menu's frame.
// scripts/bench game runs these with the menu-build and commit benchmarks and prints the summary line.
// Assets: $CZ_BENCH_ASSETS if set, else the build's generated tree.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "../../tests/support/game_harness.hpp"
#include "engine/gfx/png_io.hpp"
#include "engine/rig/rig.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/canvas/obj_vemba_controller.hpp"
#include "game/menu/obj_quennet_menu_ctr.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/shell/transition.hpp"
#include "game/stage/part_buttons.hpp"
#include "game/tools/obj_scroll_width.hpp"
#include "game/tools/obj_vemba_mini_right_side.hpp"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t0) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // Linux gives kilobytes
}

// Frame times of one benchmark, summarised as counters when it ends.
struct frame_times {
  std::vector<double> ms;
  void report(benchmark::State& state) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters["frames"] = static_cast<double>(ms.size());
    state.counters["peak_rss_mb"] = peak_rss_mb();
  }
};

// Runs one frame of the game and keeps its time.
void timed_frame(test_support::game_harness& h, frame_times& t) {
  const auto t0 = clock_type::now();
  h.frames(1);
  t.ms.push_back(ms_since(t0));
}

test_support::harness_options options(const benchmark::State& state, const std::string& name) {
  test_support::harness_options o;
  o.name = name;
  o.window_w = static_cast<int>(state.range(0));
  o.window_h = static_cast<int>(state.range(1));
  if (const char* a = std::getenv("CZ_BENCH_ASSETS")) o.assets = a;
  return o;
}

// A game at the menu, the menu settled.
struct at_menu {
  test_support::game_harness h;
  explicit at_menu(test_support::harness_options o) : h(std::move(o)) {
    engine::log_set_level(engine::log_level::warn);
    // The menu as it stands once its still pictures are made (the first menu's own frames are BM_menu_frames').
    h.until([&] {
      auto c = h.w.first<game::obj_quennet_menu_ctr>();
      return h.w.room() == "rm_menu" && c && c->settled();
    }, 3000);
    h.frames(60);
  }
};

// A game in the colouring scene with `animal`'s first part ready to paint.
struct at_stage {
  test_support::game_harness h;
  game::obj_vemba_animal* c = nullptr;
  at_stage(test_support::harness_options o, const std::string& animal) : h(std::move(o)) {
    engine::log_set_level(engine::log_level::warn);
    h.until([&] { return h.w.room() == "rm_menu"; }, 3000);
    h.g().coloring_animal = animal;
    h.g().source_from_coloring_frame = "repaint";
    h.w.room_goto("rm_quennet");
    wait_ready(0);
    h.w.first<game::obj_vemba_mini_right_side>()->active_type_brush = "felt_tip";
    h.w.first<game::obj_scroll_width>()->current_scroll = 0.6;
  }
  bool ready(int part) {
    c = h.w.first<game::obj_vemba_animal>().get();
    auto* p = h.w.first<game::obj_vemba_mini_right_side>().get();
    return c && c->painting() && c->part_index() == part && p && !p->is_show && !p->is_hide && c->tools().item.exists();
  }
  bool wait_ready(int part) { return h.until([&] { return ready(part); }, 1500); }
  // Puts the finger at canvas pixel (u, v) of the part being painted.
  void touch_canvas(double u, double v) {
    const double s = c->zoom();
    c->mt_mouse_x = c->stored_turn() == 270 ? c->corner_x() - v * s : c->corner_x() + u * s;
    c->mt_mouse_y = c->stored_turn() == 270 ? c->corner_y() + u * s : c->corner_y() + v * s;
  }
};

void BM_scene_menu(benchmark::State& state) {
  at_menu m(options(state, "cz-bench-scene-menu"));
  frame_times t;
  for (auto _ : state) {
    timed_frame(m.h, t);
  }
  t.report(state);
  state.SetLabel("menu, an animal alive");
}

// The pop-up's blurred backdrop made from the menu's frame (what the tap that opens a pop-up costs first).
void BM_popup_backdrop(benchmark::State& state) {
  at_menu m(options(state, "cz-bench-popup-backdrop"));
  for (auto _ : state) {
    const game::sprite_ref back = game::get_blur_back(m.h.w, 138);
    state.PauseTiming();
    m.h.gfx.image_delete(back.image);
    state.ResumeTiming();
  }
  state.counters["peak_rss_mb"] = peak_rss_mb();
  state.SetLabel("the pop-up's backdrop, 138 px wide, from the menu's frame");
}

// Back and forth over 90 canvas px each frame: about 30 felt-tip stamps and the composition per frame.
void BM_scene_colouring(benchmark::State& state) {
  at_stage s(options(state, "cz-bench-scene-colour"), "seal");
  const double u0 = s.c->part_width() * 0.2, v0 = s.c->part_height() * 0.5;
  s.touch_canvas(u0, v0);
  s.c->on_press();
  s.h.frames(1);
  frame_times t;
  bool right = true;
  for (auto _ : state) {
    s.touch_canvas(right ? u0 + 90 : u0, v0);
    right = !right;
    timed_frame(s.h, t);
  }
  t.report(state);
  state.SetLabel("colouring, fast stroke");
}

// Every frame from the next-part step to the next part ready to paint, over the bear's parts.
void BM_scene_zoom(benchmark::State& state) {
  at_stage s(options(state, "cz-bench-scene-zoom"), "bear");
  const auto parts = game::get_parts_list("bear");
  const int n = parts ? static_cast<int>(parts->size()) : 0;
  frame_times t;
  int part = 0;
  for (auto _ : state) {
    if (part + 1 >= n) {
      state.SkipWithError("the bear has too few parts for this many zooms");
      break;
    }
    s.h.w.first<game::obj_btn_next>()->advance();
    ++part;
    for (int k = 0; k < 1500 && !s.ready(part); ++k) timed_frame(s.h, t);
  }
  t.report(state);
  state.SetLabel("zoom between parts");
}

// The crayons of a painted bear: every part but the last, as the canvas saves them.
void paint_bear(const fs::path& data) {
  const auto parts = game::get_parts_list("bear");
  const engine::gfx::rgba8 crayons[] = {{230, 40, 40, 255}, {40, 90, 230, 255}, {40, 180, 60, 255}};
  for (size_t i = 0; parts && i + 1 < parts->size(); ++i) {
    const fs::path file = data / "images/bear" / ((*parts)[i][0] + ".png");
    fs::create_directories(file.parent_path());
    engine::gfx::png_save(file.string(), engine::gfx::pixmap(700, 700, crayons[i % 3]));
  }
}

// A painted bear opened for its dance; the dance starts by itself.
struct at_dance {
  test_support::game_harness h;
  game::obj_vemba_controller* stage = nullptr;
  explicit at_dance(test_support::harness_options o) : h(std::move(o)) {
    engine::log_set_level(engine::log_level::warn);
    paint_bear(h.data);
    h.until([&] { return h.w.room() == "rm_menu"; }, 3000);
    h.g().coloring_animal = "bear";
    h.g().source_from_coloring_frame = "play_dance";
    game::room_goto_ext(h.w, "rm_quennet", 0, true);
    h.until([&] {
      stage = game::stage_controller(h.w);
      return stage && stage->canvas && stage->canvas->dancing();
    });
  }
  bool dancing() {
    const engine::rig* r = stage && stage->canvas && stage->canvas->image.rig ? &*stage->canvas->image.rig : nullptr;
    return r && r->animation_name().rfind("final_action", 0) == 0;
  }
};

void BM_scene_dance(benchmark::State& state) {
  at_dance d(options(state, "cz-bench-scene-dance"));
  d.h.until([&] { return d.dancing(); }, 600);
  frame_times t;
  // One iteration is the whole dance that starts by itself, frame by frame.
  for (auto _ : state)
    for (int k = 0; k < 1200 && d.dancing(); ++k) timed_frame(d.h, t);
  t.report(state);
  state.SetLabel("dance");
}

void BM_build_finished_animal(benchmark::State& state) {
  at_dance d(options(state, "cz-bench-finished"));
  for (auto _ : state) {
    state.PauseTiming();
    // Each build makes a new animal; the one before goes, as the scene change would take it.
    if (d.stage->canvas) d.stage->canvas->instance_destroy();
    d.h.frames(1);
    state.ResumeTiming();
    d.stage->build_finished_animal();
  }
  state.counters["peak_rss_mb"] = peak_rss_mb();
  state.SetLabel("painted bear, 1920x1080");
}

// From nothing to the first frame drawn: storage, renderer, services, the game's start scene with its logo
// (logo_ms), and on to the first frame drawn in the menu (menu_ms, the benchmark's time). The desktop kind.
void BM_startup_to_menu(benchmark::State& state) {
  std::vector<double> logo, menu;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    auto h = std::make_unique<test_support::game_harness>(options(state, "cz-bench-startup"));
    engine::log_set_level(engine::log_level::warn);
    // The boot scene starts at the top of the first frame and is drawn in it; a later scene starts at the end
    // of the frame that changes to it, and the frame after is its first drawn.
    h->frames(1);
    logo.push_back(ms_since(t0));
    h->until([&] { return h->w.room() == "rm_menu"; }, 3000);
    h->frames(1);
    menu.push_back(ms_since(t0));
    state.PauseTiming();
    h.reset();
    state.ResumeTiming();
  }
  std::sort(logo.begin(), logo.end());
  std::sort(menu.begin(), menu.end());
  state.counters["logo_ms"] = logo[logo.size() / 2];
  state.counters["menu_ms"] = menu[menu.size() / 2];
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

void resolutions(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h"})->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_scene_menu)->Apply(resolutions)->Iterations(300);
BENCHMARK(BM_scene_colouring)->Apply(resolutions)->Iterations(300);
BENCHMARK(BM_popup_backdrop)->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scene_zoom)->Apply(resolutions)->Iterations(3);
BENCHMARK(BM_scene_dance)->Apply(resolutions)->Iterations(1);
BENCHMARK(BM_build_finished_animal)->Args({1920, 1080})->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_startup_to_menu)->Args({1920, 1080})->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
