// Rig player benchmarks: posing and drawing a 40-slot rig (40 bones in a tree, every bone keyed with Bézier
// rotations, some with translations and colours) into a 1024 × 1024 target on the software renderer.
// Drawn area: 40 parts of 80 × 60 = 192k pixels of triangles a frame (a generated animal draws about 230k).
// Reference, same run: the same 40 part images drawn with the renderer's own rotated-sprite call (draw_image),
// which is the pixel work without any rig; the rig's draw should cost about the same.
// Read: BM_rig_pose time = pose µs (apply + world transforms), BM_rig_draw time = draw ms, BM_rig_frame's
// share_of_60fps counter = (pose + draw) / one 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "engine/rig/rig_gfx_host.hpp"
#include "engine/rig/rig_loader.hpp"
#include "engine/runtime/log.hpp"

namespace {

constexpr int SLOTS = 40;
// Region pixels; attachments are twice that in skeleton units and the root halves them, so parts draw 80 × 60.
constexpr int PART_W = 80, PART_H = 60;

// A page of 8 × 8 part images, each a soft blob with a transparent border (what our generated art looks like).
std::vector<uint8_t> make_page(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double fx = (x % PART_W) / double(PART_W) - 0.5, fy = (y % PART_H) / double(PART_H) - 0.5;
      const double r = std::sqrt(fx * fx + fy * fy) * 2;
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(80 + (x * 7) % 170);
      p[1] = static_cast<uint8_t>(60 + (y * 5) % 190);
      p[2] = 150;
      p[3] = r < 0.9 ? 255 : (r < 1 ? static_cast<uint8_t>((1 - r) * 2550) : 0);
    }
  return px;
}

std::string make_atlas() {
  std::string a = "page.png\nsize: " + std::to_string(PART_W * 8) + "," + std::to_string(PART_H * 8) + "\n";
  for (int i = 0; i < SLOTS; ++i)
    a += "part" + std::to_string(i) + "\n  rotate: false\n  xy: " + std::to_string(i % 8 * PART_W) + ", " +
         std::to_string(i / 8 * PART_H) + "\n  size: " + std::to_string(PART_W) + ", " + std::to_string(PART_H) +
         "\n  orig: " + std::to_string(PART_W) + ", " + std::to_string(PART_H) + "\n  offset: 0, 0\n  index: -1\n";
  return a;
}

// Bones: a root at scale 0.5 (our rigs' convention), then a tree where bone i hangs off bone (i - 1) / 2.
std::string make_skeleton() {
  std::string bones = R"({ "name": "root", "scaleX": 0.5, "scaleY": 0.5 })";
  std::string slots, skin, anim;
  for (int i = 0; i < SLOTS; ++i) {
    const std::string n = std::to_string(i);
    const std::string parent = i == 0 ? "root" : "b" + std::to_string((i - 1) / 2);
    bones += R"(, { "name": "b)" + n + R"(", "parent": ")" + parent + R"(", "length": 60, "x": )" +
             std::to_string(i == 0 ? 0 : 90) + R"(, "rotation": )" + std::to_string((i * 37) % 360 - 180) + " }";
    slots += std::string(i ? ", " : "") + R"({ "name": "s)" + n + R"(", "bone": "b)" + n + R"(", "attachment": "part)" +
             n + R"(" })";
    skin += std::string(i ? ", " : "") + R"("s)" + n + R"(": { "part)" + n + R"(": { "width": )" +
            std::to_string(PART_W * 2) + R"(, "height": )" + std::to_string(PART_H * 2) + " } }";
    anim += std::string(i ? ", " : "") + R"("b)" + n + R"(": { "rotate": [ { "time": 0, "curve": 0.3, "c3": 0.7 }, { "time": 0.5, "angle": )" +
            std::to_string(10 + i % 7) + R"(, "curve": 0.25, "c2": 0.1, "c3": 0.75 }, { "time": 1 } ])" +
            (i % 3 == 0 ? R"(, "translate": [ { "time": 0 }, { "time": 0.5, "x": 4, "y": -3 }, { "time": 1 } ])" : "") +
            " }";
  }
  std::string colour;
  for (int i = 0; i < SLOTS; i += 4)
    colour += std::string(i ? ", " : "") + R"("s)" + std::to_string(i) +
              R"(": { "color": [ { "time": 0, "color": "ffffffff" }, { "time": 0.5, "color": "ffd0d0ff" }, { "time": 1, "color": "ffffffff" } ] })";
  return R"({ "bones": [ )" + bones + R"( ], "slots": [ )" + slots + R"( ], "skins": [ { "name": "default", "attachments": { )" +
         skin + R"( } } ], "animations": { "idle": { "bones": { )" + anim + R"( }, "slots": { )" + colour + " } } } }";
}

struct fixture {
  engine::gfx::renderer renderer;
  engine::rig_gfx_host host{renderer};
  engine::rig rig;
  int page = -1, target = -1;
  fixture() {
    engine::log_set_stderr(false);
    const std::vector<uint8_t> px = make_page(PART_W * 8, PART_H * 8);
    page = renderer.image_create_from_pixels(PART_W * 8, PART_H * 8, px.data());
    engine::rig_atlas atlas = engine::parse_rig_atlas(make_atlas());
    atlas.pages[0].image = page;
    rig = engine::rig(engine::parse_rig_data(make_skeleton(), atlas, "bench.json"));
    rig.set_animation("idle");
    target = renderer.target_create(1024, 1024);
    renderer.push_target(target);
  }
};

void BM_rig_pose(benchmark::State& state) {
  fixture f;
  for (auto _ : state) {
    f.rig.advance(1.0 / 60);
    benchmark::DoNotOptimize(f.rig.bone_pose(SLOTS - 1).world_x);
  }
}

void BM_rig_draw(benchmark::State& state) {
  fixture f;
  f.rig.advance(0.3);
  for (auto _ : state) {
    f.renderer.clear(engine::gfx::WHITE, 0);
    f.rig.draw(f.host, {512, 512, 1, 1, 0});
  }
  // How much of the target the rig covers, so that the time can be read against the pixels it paints.
  const engine::gfx::pixmap& px = *f.renderer.target_pixels(f.target);
  int covered = 0;
  for (int y = 0; y < px.h; ++y)
    for (int x = 0; x < px.w; ++x) covered += px.at(x, y).a > 0;
  state.counters["covered_px"] = covered;
}

// Pose and draw, one game frame of one live rig; the share of a 60 fps frame is the counter to read.
void BM_rig_frame(benchmark::State& state) {
  fixture f;
  for (auto _ : state) {
    f.renderer.clear(engine::gfx::WHITE, 0);
    f.rig.advance(1.0 / 60);
    f.rig.draw(f.host, {512, 512, 1, 1, 0});
  }
  // Seconds per frame × 60 = the share of one 60 fps frame.
  state.counters["share_of_60fps"] =
      benchmark::Counter(state.iterations() / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The reference: the same 40 parts where the rig puts them, drawn as rotated sprites, no rig involved.
void BM_reference_sprites(benchmark::State& state) {
  fixture f;
  f.rig.advance(0.3);
  std::vector<int> parts;
  // Cut each part image out of the page once, origin at its centre.
  const int cut = f.renderer.target_create(PART_W * 8, PART_H * 8);
  f.renderer.push_target(cut);
  f.renderer.set_blend_enabled(false);
  f.renderer.draw_image(engine::gfx::tex_ref::of_image(f.page), 0, 0);
  f.renderer.set_blend_enabled(true);
  f.renderer.pop_target();
  for (int i = 0; i < SLOTS; ++i)
    parts.push_back(f.renderer.image_from_target(cut, i % 8 * PART_W, i / 8 * PART_H, PART_W, PART_H, PART_W / 2.0f,
                                                 PART_H / 2.0f));
  std::vector<engine::rig_bone_state> where;
  for (int i = 0; i < SLOTS; ++i) {
    engine::rig_placement at{512, 512, 1, 1, 0};
    f.rig.set_placement(at);
    where.push_back(f.rig.bone_state(i + 1));
  }
  for (auto _ : state) {
    f.renderer.clear(engine::gfx::WHITE, 0);
    for (int i = 0; i < SLOTS; ++i) {
      engine::gfx::draw_params p;
      p.angle = static_cast<float>(where[i].angle);
      f.renderer.draw_image(engine::gfx::tex_ref::of_image(parts[i]), static_cast<float>(where[i].x),
                            static_cast<float>(where[i].y), p);
    }
  }
}

}  // namespace

BENCHMARK(BM_rig_pose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_rig_draw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rig_frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_sprites)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
