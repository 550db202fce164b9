// Fuzzes the skeleton JSON loader with any text. Whatever loads must pose, play every animation (looping and
// not, forwards and backwards), take attachments by name and draw without crashing or producing NaN vertices.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/rig/rig.hpp"
#include "engine/rig/rig_loader.hpp"
#include "engine/runtime/log.hpp"

namespace {

class checking_host : public engine::rig_host {
 public:
  int load_image(const std::string&) override { return 1; }
  bool image_size(int, int& w, int& h) const override {
    w = h = 64;
    return true;
  }
  void draw_triangles(int, std::span<const engine::rig_vertex> v, std::span<const uint32_t> idx,
                      engine::rig_blend) override {
    for (uint32_t i : idx)
      if (i >= v.size()) std::abort();
    for (const auto& p : v)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::log_set_stderr(false), true);
  (void)quiet;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  // Every region the fuzzer is likely to name, on one loaded page.
  static const engine::rig_atlas atlas = [] {
    engine::rig_atlas a = engine::parse_rig_atlas(
        "p.png\nsize: 64,64\na\n  rotate: true\n  xy: 0, 0\n  size: 8, 4\nb\n  xy: 8, 8\n  size: 16, 16\n");
    a.pages[0].image = 1;
    return a;
  }();
  auto d = engine::parse_rig_data(in, atlas, "fuzz.json");
  if (!d) return 0;
  engine::rig r(d);
  checking_host host;
  r.draw(host, {5, 5, 1, -1, 30});
  for (const auto& a : d->animations) {
    for (bool loop : {true, false}) {
      r.set_animation(a.name, loop);
      r.advance(0.4);
      r.advance(-1.1);
      r.advance(2.5);
      r.draw(host, {0, 0, 2, 2, 0});
      (void)r.take_events();
    }
  }
  for (int i = 0; i < r.slot_count(); ++i) {
    r.set_attachment(d->slots[i].name, "a");
    r.create_attachment(d->slots[i].name, "img", 2, 10, 10, 1, 1, 2, 2, 45);
  }
  r.draw(host, {0, 0, 0.5, 0.5, 90});
  return 0;
}
