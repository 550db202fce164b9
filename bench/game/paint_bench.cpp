// One painting frame of the colouring stage and one commit of a part, in a whole game at 1920 x 1080.
// BM_paint_frame: a fast felt-tip stroke (90 canvas px a frame: 30 stamps), the composition and the whole
// frame's update and draw. BM_paint_stroke_only: the stamps and the composition alone. Reference in the same
// run: BM_reference_idle_frame, the same frame with the finger resting (no stamps).
// BM_commit_part: commit_part on the seal's body as its frame pays for it (the attachment, the copies handed to
// the save queue), and apart the worker's encoding and all-or-nothing write of the two PNGs and the placement
// file that follow it; reference: BM_reference_two_png_saves, the two PNG files alone.
// Assets: $CZ_BENCH_ASSETS if set, else the build's generated tree.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "support/canvas_access.hpp"
#include "support/game_harness.hpp"
#include "engine/gfx/png_io.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/canvas/obj_vemba_controller.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/save_queue.hpp"
#include "game/tools/obj_scroll_width.hpp"
#include "game/tools/obj_vemba_mini_right_side.hpp"

namespace {

namespace fs = std::filesystem;

struct painting_stage {
  test_support::game_harness h;
  game::obj_vemba_animal* c = nullptr;
  double u0 = 0, v0 = 0;

  painting_stage() : h(options()) {
    engine::log_set_level(engine::log_level::warn);
    h.until([&] { return h.w.room() == "rm_menu"; }, 3000);
    h.g().coloring_animal = "seal";
    h.g().source_from_coloring_frame = "repaint";
    h.w.room_goto("rm_quennet");
    h.until(
        [&] {
          c = h.w.first<game::obj_vemba_animal>().get();
          auto* p = h.w.first<game::obj_vemba_mini_right_side>().get();
          return c && c->painting() && p && !p->is_show && !p->is_hide && c->tools().item.exists();
        },
        1000);
    h.w.first<game::obj_vemba_mini_right_side>()->active_type_brush = "felt_tip";
    h.w.first<game::obj_scroll_width>()->current_scroll = 0.6;
    u0 = c->part_width() * 0.2;
    v0 = c->part_height() * 0.5;
  }
  static test_support::harness_options options() {
    test_support::harness_options o;
    o.name = "cz-bench-paint";
    o.window_w = 1920;
    o.window_h = 1080;
    if (const char* a = std::getenv("CZ_BENCH_ASSETS")) o.assets = a;
    return o;
  }
  void touch_canvas(double u, double v) {
    const double s = c->zoom();
    c->mt_mouse_x = c->stored_turn() == 270 ? c->corner_x() - v * s : c->corner_x() + u * s;
    c->mt_mouse_y = c->stored_turn() == 270 ? c->corner_y() + u * s : c->corner_y() + v * s;
  }
  void press() {
    touch_canvas(u0, v0);
    c->on_press();
    h.frames(1);
  }
};

// Back and forth over 90 canvas px, so every frame makes 30 stamps.
void BM_paint_frame(benchmark::State& state) {
  painting_stage s;
  s.press();
  bool right = true;
  size_t stamps = 0;
  for (auto _ : state) {
    s.touch_canvas(right ? s.u0 + 90 : s.u0, s.v0);
    right = !right;
    const size_t before = s.c->stroke_log().size();
    s.h.frames(1);
    // The log is cut to a checkpoint past 200 entries.
    stamps += s.c->stroke_log().size() > before ? s.c->stroke_log().size() - before : s.c->stroke_log().size() + 200 - before;
  }
  state.counters["stamps_per_frame"] = static_cast<double>(stamps) / static_cast<double>(state.iterations());
  state.SetLabel("30 stamps + composition + frame at 1920x1080");
}
BENCHMARK(BM_paint_frame)->Unit(benchmark::kMillisecond);

void BM_paint_stroke_only(benchmark::State& state) {
  painting_stage s;
  s.press();
  bool right = true;
  size_t stamps = 0;
  for (auto _ : state) {
    s.touch_canvas(right ? s.u0 + 90 : s.u0, s.v0);
    right = !right;
    s.c->aim_at_touch();
    s.c->stroke();
    s.c->compose_part();
    stamps += s.c->stroke_log().size();
    s.c->clear_stroke_log();
  }
  state.counters["stamps_per_frame"] = static_cast<double>(stamps) / static_cast<double>(state.iterations());
  state.SetLabel("30 stamps + composition");
}
BENCHMARK(BM_paint_stroke_only)->Unit(benchmark::kMillisecond);

void BM_compose_only(benchmark::State& state) {
  painting_stage s;
  for (auto _ : state) s.c->compose_part();
  state.SetLabel("silhouette, dots and paint laid over the part");
}
BENCHMARK(BM_compose_only)->Unit(benchmark::kMillisecond);

void BM_reference_idle_frame(benchmark::State& state) {
  painting_stage s;
  s.press();
  for (auto _ : state) s.h.frames(1);
  state.SetLabel("finger resting: composition + frame at 1920x1080");
}
BENCHMARK(BM_reference_idle_frame)->Unit(benchmark::kMillisecond);

void BM_commit_part(benchmark::State& state) {
  painting_stage s;
  s.press();
  for (int k = 0; k < 6; ++k) {
    s.touch_canvas(s.u0 + 15 * k, s.v0 + 5 * k);
    s.h.frames(1);
  }
  double written_ms = 0;
  for (auto _ : state) {
    s.c->commit_part();
    state.PauseTiming();
    // The frame's part ends here; the encoding and the write go on beside the frame loop, timed apart (a
    // game commits a part every few seconds, so each commit finds the worker idle, as here).
    const auto t0 = std::chrono::steady_clock::now();
    game::saves_of(s.h.w)->finish();
    written_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    game::canvas_test_access::mode(*s.c) = 0;
    state.ResumeTiming();
  }
  if (state.iterations() > 0) state.counters["written_after_ms"] = written_ms / static_cast<double>(state.iterations());
  state.SetLabel(engine::str("part ", s.c->part_width(), "x", s.c->part_height(), ": the frame's share (written_after_ms: the worker's write)"));
}
BENCHMARK(BM_commit_part)->Unit(benchmark::kMillisecond);

void BM_reference_two_png_saves(benchmark::State& state) {
  painting_stage s;
  const engine::gfx::pixmap mask = *s.h.gfx.target_pixels(s.c->paint_layer());
  const engine::gfx::pixmap part = *s.h.gfx.target_pixels(s.c->picture_layer());
  const fs::path dir = s.h.data / "ref";
  fs::create_directories(dir);
  for (auto _ : state) {
    engine::gfx::png_save((dir / "a.png").string(), mask);
    engine::gfx::png_save((dir / "b.png").string(), part);
  }
  state.SetLabel("the two images of a commit, saved alone");
}
BENCHMARK(BM_reference_two_png_saves)->Unit(benchmark::kMillisecond);

}  // namespace
