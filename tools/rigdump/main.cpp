// rigdump RIG.json [ANIMATION TIME_SECONDS] [--skin NAME] [--loop] [--png FILE]
// Prints the pose as JSON: bones (a, b, c, d, worldX, worldY in the file's y-up units, skeleton at the origin and
// scale 1) and slots (current attachment or null, colour "rrggbbaa", dark colour "rrggbb" for two-colour slots).
// --skin dresses the rig in that skin first; --loop plays the animation looping, so a time past its end shows
// the time it wraps to (without it the last pose holds). With --png, draws that pose, framed by its drawn bounds
// plus a margin, on a transparent background. Exit status 1 when the rig, skin or animation is not there.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "engine/rig/rig_gfx_host.hpp"
#include "engine/runtime/log.hpp"

namespace {

int usage() {
  std::fprintf(stderr, "usage: rigdump RIG.json [ANIMATION TIME_SECONDS] [--skin NAME] [--loop] [--png FILE]\n");
  return 2;
}

std::string hex_colour(const engine::rig_color& c) {
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  char buf[9];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return buf;
}

// Collects the drawn vertices' bounds instead of drawing.
class bounds_host : public engine::rig_host {
 public:
  explicit bounds_host(engine::rig_host& pages) : pages_(pages) {}
  int load_image(const std::string& path) override { return pages_.load_image(path); }
  bool image_size(int image, int& w, int& h) const override { return pages_.image_size(image, w, h); }
  void draw_triangles(int, std::span<const engine::rig_vertex> v, std::span<const uint32_t> idx,
                      engine::rig_blend) override {
    for (uint32_t i : idx) {
      if (i >= v.size()) continue;
      min_x = std::min(min_x, v[i].x);
      max_x = std::max(max_x, v[i].x);
      min_y = std::min(min_y, v[i].y);
      max_y = std::max(max_y, v[i].y);
    }
  }
  float min_x = 1e30f, max_x = -1e30f, min_y = 1e30f, max_y = -1e30f;

 private:
  engine::rig_host& pages_;
};

bool write_png(const engine::rig& r, engine::gfx::renderer& renderer, engine::rig_gfx_host& host,
               const std::string& path) {
  constexpr int MARGIN = 8, MAX_SIDE = 4096;
  bounds_host bounds(host);
  r.draw(bounds, r.placement());
  if (bounds.max_x < bounds.min_x) {
    bounds.min_x = bounds.min_y = -16;
    bounds.max_x = bounds.max_y = 16;
  }
  const int w = std::clamp(static_cast<int>(std::ceil(bounds.max_x - bounds.min_x)) + 2 * MARGIN, 1, MAX_SIDE);
  const int h = std::clamp(static_cast<int>(std::ceil(bounds.max_y - bounds.min_y)) + 2 * MARGIN, 1, MAX_SIDE);
  const int target = renderer.target_create(w, h);
  if (target < 0 || !renderer.push_target(target)) return false;
  renderer.clear(engine::gfx::WHITE, 0);
  r.draw(host, {MARGIN - bounds.min_x, MARGIN - bounds.min_y, 1, 1, 0});
  renderer.pop_target();
  return renderer.target_save_png(target, path);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string png, skin;
  bool loop = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--png" || a == "--skin") {
      if (i + 1 >= argc) return usage();
      (a == "--png" ? png : skin) = argv[++i];
    } else if (a == "--loop") {
      loop = true;
    } else if (a == "-h" || a == "--help") {
      return usage();
    } else {
      args.push_back(a);
    }
  }
  if (args.size() != 1 && args.size() != 3) return usage();

  engine::gfx::renderer renderer;
  engine::rig_gfx_host host(renderer);
  engine::rig r;
  if (!r.load(args[0], host)) return 1;
  if (!skin.empty() && !r.set_skin(skin)) return 1;
  if (args.size() == 3) {
    char* end = nullptr;
    const double t = std::strtod(args[2].c_str(), &end);
    if (end == args[2].c_str() || *end || !std::isfinite(t)) return usage();
    if (!r.set_animation(args[1], loop)) return 1;
    r.set_time(t);
  }

  nlohmann::ordered_json out;
  out["rig"] = args[0];
  out["animation"] = args.size() == 3 ? nlohmann::ordered_json(args[1]) : nlohmann::ordered_json(nullptr);
  out["skin"] = r.skin_name().empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.skin_name());
  out["loop"] = args.size() == 3 && loop;
  out["time"] = r.time();
  out["bones"] = nlohmann::ordered_json::array();
  for (int i = 0; i < r.bone_count(); ++i) {
    const engine::rig_bone_pose& p = r.bone_pose(i);
    // Rounded to 1e-9 so that 3e-17 noise of cos(90°) does not hide the shape of the matrix.
    auto round9 = [](double v) { return std::round(v * 1e9) / 1e9 + 0.0; };
    nlohmann::ordered_json bone = {{"name", r.data()->bones[i].name}, {"a", round9(p.a)}, {"b", round9(p.b)},
                                   {"c", round9(p.c)}, {"d", round9(p.d)}, {"worldX", round9(p.world_x)},
                                   {"worldY", round9(p.world_y)}};
    if (!r.bone_active(i)) bone["active"] = false;  // a skin-required bone the skin leaves out
    out["bones"].push_back(std::move(bone));
  }
  out["slots"] = nlohmann::ordered_json::array();
  for (int i = 0; i < r.slot_count(); ++i) {
    const engine::rig_slot_pose& s = r.slot_pose(i);
    nlohmann::ordered_json slot = {
        {"name", r.data()->slots[i].name},
        {"attachment", s.attachment ? nlohmann::ordered_json(s.attachment_name) : nlohmann::ordered_json(nullptr)},
        {"color", hex_colour(s.color)}};
    if (r.data()->slots[i].has_dark) slot["dark"] = hex_colour(s.dark).substr(0, 6);
    out["slots"].push_back(std::move(slot));
  }
  out["drawOrder"] = nlohmann::ordered_json::array();
  for (int slot : r.draw_order()) out["drawOrder"].push_back(r.data()->slots[slot].name);
  std::cout << out.dump(2) << "\n";

  if (!png.empty() && !write_png(r, renderer, host, png)) {
    engine::log_error(engine::str("rigdump: cannot write ", png));
    return 1;
  }
  return 0;
}
