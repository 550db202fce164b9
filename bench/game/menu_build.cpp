// Building the animal menu: the entry's frame, sixteen previews showing the still pictures kept from earlier
// entries; and apart (render_one_ms) one still picture rendered, a rig dressed with its part pictures, the
// work of one frame after an entry that finds a picture missing or out of date. The reference, in the same run,
// is the bare work under a first entry: the same sixteen rigs loaded and drawn into 200 x 200 targets with no
// dressing, no part pictures and no saving.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "engine/rig/rig.hpp"
#include "engine/runtime/log.hpp"
#include "bench_world.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/globals.hpp"
#include "game/menu/obj_quennet_menu_ctr.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/save_queue.hpp"

namespace {

namespace fs = std::filesystem;

struct menu_world : bench_support::bench_world {
  menu_world() : bench_world(fs::temp_directory_path() / "cz-bench-menu") {}
};

void BM_menu_build(benchmark::State& state) {
  engine::log_set_level(engine::log_level::warn);
  menu_world m;
  double rendering_ms = 0;
  int renderings = 0;
  for (auto _ : state) {
    // The frame that enters the menu: sixteen previews with their kept still pictures.
    auto ctr = m.w.instance_create<game::obj_quennet_menu_ctr>(-32, -160);
    benchmark::DoNotOptimize(ctr->previews.size());
    state.PauseTiming();
    // The frames after it render what was missing or out of date, one picture a frame (the first entry: all).
    while (!ctr->out_of_date.empty()) {
      const auto t0 = std::chrono::steady_clock::now();
      ctr->on_step();
      rendering_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      ++renderings;
    }
    if (game::save_queue* q = game::saves_of(m.w)) q->finish();
    // What the next scene change does: the previews and the controller end, the still pictures are released.
    for (auto& p : ctr->previews) p->instance_destroy();
    ctr->instance_destroy();
    game::FreeRes(m.w);
    state.ResumeTiming();
  }
  if (renderings > 0) state.counters["render_one_ms"] = rendering_ms / renderings;
  state.SetLabel("menu entry: 16 kept still pictures read (render_one_ms: one picture rendered, a frame's work)");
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

}  // namespace

BENCHMARK_MAIN();
