// Building the animal menu: sixteen rigs loaded, dressed with their part pictures and rendered into still
// pictures, as every entry into the menu does. The reference, in the same run, is the bare work under it: the
// same sixteen rigs loaded and drawn into 200 x 200 targets with no dressing, no part pictures and no saving.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/rig/rig.hpp"
#include "engine/runtime/log.hpp"
#include "bench_world.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/globals.hpp"
#include "game/menu/obj_quennet_menu_ctr.hpp"
#include "game/shell/image_cache.hpp"

namespace {

namespace fs = std::filesystem;

struct menu_world : bench_support::bench_world {
  menu_world() : bench_world(fs::temp_directory_path() / "cz-bench-menu") {}
};

void BM_menu_build(benchmark::State& state) {
  engine::log_set_level(engine::log_level::warn);
  menu_world m;
  for (auto _ : state) {
    auto ctr = m.w.instance_create<game::obj_quennet_menu_ctr>(-32, -160);
    benchmark::DoNotOptimize(ctr->previews.size());
    state.PauseTiming();
    // What the next scene change does: the previews and the controller end, the still pictures are released.
    for (auto& p : ctr->previews) p->instance_destroy();
    ctr->instance_destroy();
    game::FreeRes(m.w);
    state.ResumeTiming();
  }
  state.SetLabel("16 rigs dressed, rendered, saved");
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
