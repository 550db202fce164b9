// The headless front end: a fixed frame size, a virtual clock that advances one frame per frame, and touches
// and keys replayed from a script. Frames are not shown; the loop writes requested shots as PNG.
#pragma once

#include <chrono>
#include <optional>

#include "engine/platform/frontend.hpp"
#include "engine/platform/script.hpp"

namespace engine::platform {

class headless_frontend final : public frontend {
 public:
  headless_frontend(int width, int height, double start_time, double fps, std::optional<script> input = std::nullopt);

  // When the game fell back to headless for want of a display, it keeps real time instead of racing.
  void set_real_time(bool on) { real_time_ = on; }

  bool pump(world& w) override;
  void show(const uint8_t*, int, int) override {}
  void pace(double fps) override;
  double now_seconds() const override { return now_; }
  int window_w() const override { return width_; }
  int window_h() const override { return height_; }
  bool headless() const override { return true; }
  bool paced() const override { return real_time_; }
  std::vector<std::string> take_shot_requests() override;

 private:
  int width_, height_;
  double now_;
  double fps_;
  long frame_ = 0;
  std::optional<script> script_;
  std::vector<std::string> shots_;
  bool real_time_ = false;
  std::chrono::steady_clock::time_point next_due_{};
};

}  // namespace engine::platform
