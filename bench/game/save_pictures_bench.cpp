// Saving the child's pictures from the grown-up scene: sixteen painted animals dressed like their menu previews,
// each drawn twice (to measure, then 1024 pixels wide), flattened on white and written as PNG under a fresh name.
// The reference, in the same run, is the writing alone: sixteen white 1024 x 900 PNGs through the same
// exclusive placement, so the figure shows what the drawing adds.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/runtime/log.hpp"
#include "bench_world.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/globals.hpp"
#include "game/parental/save_pictures.hpp"
#include "game/shell/image_cache.hpp"

namespace {

namespace fs = std::filesystem;

struct pictures_world : bench_support::bench_world {
  pictures_world() : bench_world(fs::temp_directory_path() / "cz-bench-pictures" / "data"),
                     root(fs::temp_directory_path() / "cz-bench-pictures") {
    fs::remove_all(root / "Pictures");
    // Every animal painted: its folder of saved parts exists (the shipped pictures dress it).
    for (const auto& e : game::G(w).all_coloring_animal) fs::create_directories(data / "images" / e.name);
  }
  ~pictures_world() { fs::remove_all(root); }
  fs::path folder() const { return root / "Pictures" / game::PICTURES_SUBFOLDER; }
  fs::path root;
};

void BM_save_pictures(benchmark::State& state) {
  engine::log_set_level(engine::log_level::warn);
  pictures_world p;
  size_t saved = 0;
  for (auto _ : state) {
    const game::saved_pictures r = game::save_pictures(p.w, p.folder().string());
    saved = r.files.size();
    state.PauseTiming();
    fs::remove_all(p.folder());
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(saved) + " animals drawn 1024 wide and written");
}
BENCHMARK(BM_save_pictures)->Unit(benchmark::kMillisecond);

void BM_reference_sixteen_png_writes(benchmark::State& state) {
  engine::log_set_level(engine::log_level::warn);
  pictures_world p;
  const engine::gfx::pixmap white(game::SAVED_PICTURE_WIDTH, 900, engine::gfx::WHITE);
  for (auto _ : state) {
    fs::create_directories(p.folder());
    for (int i = 0; i < 16; ++i)
      benchmark::DoNotOptimize(game::write_new_png(p.folder().string(), "white", p.w.now(), white));
    state.PauseTiming();
    fs::remove_all(p.folder());
    state.ResumeTiming();
  }
  state.SetLabel("16 white pictures written");
}
BENCHMARK(BM_reference_sixteen_png_writes)->Unit(benchmark::kMillisecond);

}  // namespace
