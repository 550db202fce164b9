// Helpers of the rig tests: a host that records what the rig draws, and a log recorder.
#pragma once

#include <string>
#include <vector>

#include "engine/rig/rig_host.hpp"
#include "engine/runtime/log.hpp"
#include "support/log_capture.hpp"

namespace rig_test {

struct drawn_batch {
  int image;
  engine::rig_blend blend;
  std::vector<engine::rig_vertex> vertices;
  std::vector<uint32_t> indices;
};

// Every page loads (ids from 100 on) with the size given; page paths that contain "broken" fail.
class recording_host : public engine::rig_host {
 public:
  int page_w = 64, page_h = 64;
  std::vector<std::string> loaded;
  std::vector<drawn_batch> batches;

  int load_image(const std::string& path) override {
    if (path.find("broken") != std::string::npos) return -1;
    loaded.push_back(path);
    return 99 + static_cast<int>(loaded.size());
  }
  bool image_size(int image, int& w, int& h) const override {
    if (image < 0) return false;
    w = page_w;
    h = page_h;
    return true;
  }
  void draw_triangles(int image, std::span<const engine::rig_vertex> v, std::span<const uint32_t> i,
                      engine::rig_blend blend) override {
    batches.push_back({image, blend, {v.begin(), v.end()}, {i.begin(), i.end()}});
  }
};

// Records every log line while alive and keeps stderr quiet.
class log_recorder : public test_support::log_capture {
 public:
  log_recorder() : test_support::log_capture(options{engine::log_level::warn, true}) {}
  bool any_contains(const std::string& s) const { return contains(s); }
};

inline std::string data_path(const std::string& name) { return std::string(CZ_TEST_DATA_DIR) + "/" + name; }

}  // namespace rig_test
