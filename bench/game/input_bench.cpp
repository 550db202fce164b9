// The touch pool's input pass with a flood of Back presses queued in one frame, as a script of a million
// "key Backspace" lines queues them. BM_back_key_flood: the whole frame (the presses taken out of the queue in
// one pass, the Back key given to the front-most taker once), over 1,000 to 1,000,000 presses; its complexity
// must come out as O(N). Reference in the same run: BM_reference_queue_fill, filling the queue alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "game/globals.hpp"
#include "game/shell/touch_pool.hpp"

namespace {

struct taker : engine::entity, game::back_key_taker {
  long heard = 0;
  void on_back_key() override { ++heard; }
};

struct no_hooks : engine::frame_hooks {};

void BM_back_key_flood(benchmark::State& state) {
  engine::world w;
  w.set_game(std::make_shared<game::game_globals>());
  w.instance_create<game::obj_mtPool>(0, 0);
  auto t = w.instance_create<taker>(0, 0);
  no_hooks hooks;
  const auto n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    w.input().keys_pressed.assign(n, "Backspace");
    w.input().keys_pressed.back() = "F11";
    state.ResumeTiming();
    w.run_frame(hooks);
    benchmark::DoNotOptimize(w.input().keys_pressed.data());
  }
  state.SetComplexityN(state.range(0));
  state.SetLabel(t->heard == static_cast<long>(state.iterations()) ? "one Back per frame" : "Back lost or repeated");
}
BENCHMARK(BM_back_key_flood)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_reference_queue_fill(benchmark::State& state) {
  std::vector<std::string> keys;
  const auto n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    keys.assign(n, "Backspace");
    benchmark::DoNotOptimize(keys.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_reference_queue_fill)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
