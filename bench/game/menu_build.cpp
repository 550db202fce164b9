// Building the animal menu: the entry's frame, sixteen previews showing the still pictures kept from earlier
// entries; and apart (render_one_ms) one still picture rendered, a rig dressed with its part pictures, the
// work spread over the frames after an entry that finds a picture missing or out of date (slowest_step_ms: the
// most of it one frame took). The reference, in the same run,
// is the bare work under a first entry: the same sixteen rigs loaded and drawn into 200 x 200 targets with no
// dressing, no part pictures and no saving.
// BM_menu_frames plays the menu in a whole game at 1920 x 1080, every frame timed: the first start (nothing kept,
// every still picture to render), a return after a part was painted (the frames entering the menu too) and the
// pop-up. Each phase reports its slowest frame and its frames over 16.7 ms (the slow ones are printed), and the
// first start the frame by which all sixteen pictures stand (first_all_shown_frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/support/game_harness.hpp"
#include "engine/gfx/png_io.hpp"
#include "engine/rig/rig.hpp"
#include "engine/runtime/log.hpp"
#include "bench_world.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/globals.hpp"
#include "game/menu/obj_quennet_menu_ctr.hpp"
#include "game/menu/obj_quennet_preview_animal.hpp"
#include "game/menu/obj_quennet_sub_frame.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/save_queue.hpp"
#include "game/shell/scene_flow.hpp"

namespace {

namespace fs = std::filesystem;

struct menu_world : bench_support::bench_world {
  menu_world() : bench_world(fs::temp_directory_path() / "cz-bench-menu") {}
};

void BM_menu_build(benchmark::State& state) {
  engine::log_set_level(engine::log_level::warn);
  menu_world m;
  double rendering_ms = 0, slowest_step_ms = 0;
  int renderings = 0;
  for (auto _ : state) {
    // The frame that enters the menu: sixteen previews with their kept still pictures.
    auto ctr = m.w.instance_create<game::obj_quennet_menu_ctr>(-32, -160);
    benchmark::DoNotOptimize(ctr->previews.size());
    state.PauseTiming();
    // The frames after it compare the kept pictures and render what was missing or out of date, a step a
    // frame (the first entry: all sixteen).
    // The saves of one step are finished before the next, so no step pays for the worker's encoding (a game
    // at 60 Hz gives the worker the rest of each frame).
    std::vector<int> shown;
    for (auto& p : ctr->previews) shown.push_back(p->preview_img.image);
    double steps_ms = 0;
    while (!ctr->settled()) {
      const auto t0 = std::chrono::steady_clock::now();
      ctr->on_step();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      steps_ms += ms;
      slowest_step_ms = std::max(slowest_step_ms, ms);
      if (game::save_queue* q = game::saves_of(m.w)) q->finish();
    }
    int rendered = 0;
    for (size_t i = 0; i < shown.size(); ++i) rendered += ctr->previews[i]->preview_img.image != shown[i] ? 1 : 0;
    // Only entries that rendered count for the pictures' time (the others only compare kept pictures).
    if (rendered > 0) {
      rendering_ms += steps_ms;
      renderings += rendered;
    }
    if (game::save_queue* q = game::saves_of(m.w)) q->finish();
    // What the next scene change does: the previews and the controller end, the still pictures are released.
    for (auto& p : ctr->previews) p->instance_destroy();
    ctr->instance_destroy();
    game::FreeRes(m.w);
    state.ResumeTiming();
  }
  if (renderings > 0) state.counters["render_one_ms"] = rendering_ms / renderings;
  state.counters["slowest_step_ms"] = slowest_step_ms;
  state.SetLabel("menu entry: 16 kept still pictures read (render_one_ms: one picture rendered over its frames; "
                 "slowest_step_ms: the largest share of one frame)");
}
BENCHMARK(BM_menu_build)->Unit(benchmark::kMillisecond);

void BM_reference_bare_rigs(benchmark::State& state) {
  engine::log_set_level(engine::log_level::warn);
  menu_world m;
  for (auto _ : state) {
    for (const auto& e : game::menu_table_data()) {
      engine::rig r;
      const auto file = m.store.resolve_read("coloring_animal/animals/" + e.name + "/" + e.name + ".json");
      if (!file || !r.load(file->string(), m.rigs)) continue;
      r.set_animation("final_idle");
      const int t = m.gfx.target_create(200, 200);
      m.gfx.push_target(t);
      r.draw_frame(m.rigs, "final_idle", 0, 60, {100, 100, e.xscale, e.yscale, 0});
      m.gfx.pop_target();
      const int img = m.gfx.image_from_target(t, 0, 0, 200, 200, 100, 100);
      m.gfx.target_free(t);
      m.gfx.image_delete(img);
    }
  }
  state.SetLabel("16 rigs loaded and drawn, no dressing");
}
BENCHMARK(BM_reference_bare_rigs)->Unit(benchmark::kMillisecond);

constexpr double frame_budget_ms = 16.7;

// The frames of one phase of the menu, with the scene each ended in.
struct phase_frames {
  std::string name;
  std::vector<std::pair<double, std::string>> frames;
  void report(benchmark::State& state) const {
    double worst = 0;
    int over = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      worst = std::max(worst, frames[i].first);
      if (frames[i].first <= frame_budget_ms) continue;
      ++over;
      std::printf("  %-14s frame %4zu %7.1f ms  %s\n", name.c_str(), i, frames[i].first, frames[i].second.c_str());
    }
    state.counters[name + "_max_ms"] = worst;
    state.counters[name + "_over_16ms"] = over;
  }
};

void BM_menu_frames(benchmark::State& state) {
  engine::log_set_level(engine::log_level::warn);
  phase_frames first{"first", {}}, again{"after_paint", {}}, popup{"popup", {}};
  int all_shown = -1;  // the first start's frame by which all sixteen pictures stand
  for (auto _ : state) {
    test_support::harness_options o;
    o.name = "cz-bench-menu-frames";
    o.window_w = 1920;
    o.window_h = 1080;
    if (const char* a = std::getenv("CZ_BENCH_ASSETS")) o.assets = a;
    test_support::game_harness h(o);
    phase_frames* into = nullptr;
    h.on_frame = [&](double ms) {
      if (into) into->frames.push_back({ms, h.w.room()});
      if (into == &first && all_shown < 0) {
        int shown = 0;
        for (auto p : h.w.all<game::obj_quennet_preview_animal>()) shown += p->preview_img.none() ? 0 : 1;
        if (shown == 16) all_shown = static_cast<int>(first.frames.size()) - 1;
      }
      // Each frame is followed by the rest of its 16.7 ms, the time a game at 60 Hz waits for the display: on
      // the one core the benchmark runs on, that is when the save queue's writes and the decodes done ahead
      // get the processor. (The whole play rests only while saves wait, so its frames run back to back more.)
      if (ms < frame_budget_ms)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(frame_budget_ms - ms));
    };
    // The first start: from the frame that enters the menu, ten seconds (two animals come to life).
    if (!h.until([&] { return h.w.room() == "rm_free_res"; }, 3000)) {
      state.SkipWithError("the boot never reached the menu");
      return;
    }
    into = &first;
    h.until([&] { return h.w.room() == "rm_menu"; }, 600);
    h.frames(600);
    into = nullptr;
    if (game::save_queue* q = game::saves_of(h.w)) q->finish();

    // Back from the colouring stage with the bear's head painted: the bear's picture is out of date.
    const auto shipped = h.store.resolve_read("coloring_animal/animals/bear/preview_head.png");
    engine::gfx::pixmap head;
    if (!shipped || !engine::gfx::png_load(shipped->string(), head)) {
      state.SkipWithError("no shipped bear head");
      return;
    }
    for (size_t i = 0; i + 3 < head.px.size(); i += 4) head.px[i + 1] = head.px[i + 2] = 0;
    fs::create_directories(h.data / "images/bear");
    engine::gfx::png_save((h.data / "images/bear/preview_head.png").string(), head);
    into = &again;
    game::room_goto_ext(h.w, "rm_menu", 0, true);
    h.frames(1);
    h.until([&] { return h.w.room() == "rm_menu"; }, 600);
    h.frames(300);

    // A painted animal's pop-up (the dog, whose square is clear of the others at that point), open for a second.
    into = &popup;
    fs::create_directories(h.data / "images/dog");
    h.tap(799, 386);
    h.frames(60);
    into = nullptr;
    if (h.w.count<game::obj_quennet_sub_frame>() != 1) state.SkipWithError("the pop-up never opened");
  }
  first.report(state);
  state.counters["first_all_shown_frame"] = all_shown;
  again.report(state);
  popup.report(state);
  state.SetLabel("the menu at 1920x1080: first start, back after painting, the pop-up");
}
BENCHMARK(BM_menu_frames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
