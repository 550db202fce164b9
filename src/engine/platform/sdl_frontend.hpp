// The window front end on SDL2: a resizable window showing the composed frame, mouse as touch point 0, real
// fingers as points 0-4 (SDL's touch/mouse emulation off both ways, so no touch counts twice), keys by name
// ("Backspace" is the Back key), F11 and Alt+Enter for full screen, the screen saver off while running.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/platform/frontend.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine::platform {

class sdl_frontend final : public frontend {
 public:
  // Opens the window; check ok() afterwards (no display, or SDL failing, leaves it closed with a log line).
  sdl_frontend(const std::string& title, int width, int height, bool fullscreen);
  ~sdl_frontend() override;
  bool ok() const { return window_ != nullptr; }

  bool pump(world& w) override;
  void show(const uint8_t* rgba, int width, int height) override;
  void pace(double fps) override;
  double now_seconds() const override;
  int window_w() const override { return pixel_w_; }
  int window_h() const override { return pixel_h_; }
  bool headless() const override { return false; }
  void set_power_saving(bool on) override;
  bool fullscreen() const override { return fullscreen_; }
  bool take_resumed() override { return std::exchange(resumed_, false); }
  // The size of the window when not in full screen, to remember between runs.
  void windowed_size(int& w, int& h) const;

  // Shows the image file (PNG) as the window's icon; false when it cannot be read.
  bool set_icon(const std::string& png_path);

  // True when a display is there to open a window on (checked without opening one).
  static bool display_available();

 private:
  void toggle_fullscreen();
  void refresh_size();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int tex_w_ = 0, tex_h_ = 0;
  int pixel_w_ = 0, pixel_h_ = 0;  // drawable size in pixels
  int point_w_ = 0, point_h_ = 0;  // window size in screen points (mouse coordinates)
  int windowed_w_ = 0, windowed_h_ = 0;  // the size the window had when last not in full screen
  bool fullscreen_ = false;
  bool resumed_ = false;  // restored or back in the foreground since the last take_resumed()
  uint64_t next_frame_due_ = 0;
  // Which SDL finger holds each touch point; -1 = free.
  touch_slots fingers_;
};

}  // namespace engine::platform
