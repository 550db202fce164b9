// What the platform itself shows over the game: the short system message (a toast, at the bottom of the
// window, for as long as the services host counts it) and the non-blocking development message (at the top,
// for three seconds; the host hands it over only in the desktop kind). Both in window pixels, over the GUI.
// Owns: the text images of the two messages, made once per text and released when the message goes.
// Not here: when a toast starts and ends (services/host.cpp), what the game draws (the world's GUI).
#pragma once

#include <string>

namespace engine {
class world;
namespace gfx {
class renderer;
}
}  // namespace engine

namespace engine::platform {

class system_overlay {
 public:
  static constexpr double MESSAGE_SECONDS = 3;

  explicit system_overlay(gfx::renderer& gfx) : gfx_(gfx) {}
  ~system_overlay();
  system_overlay(const system_overlay&) = delete;
  system_overlay& operator=(const system_overlay&) = delete;

  // Once a frame, inside the GUI step: takes a new message from the services host and draws what is current.
  void draw(world& w, int window_w, int window_h);

 private:
  struct line {
    std::string text;
    int size = 0;
    int image = -1;
  };
  // Makes (or keeps) the image of `text` at `size` pixels; false when there is nothing to draw.
  bool prepare(world& w, line& l, const std::string& text, int size, int max_width);
  void release(line& l);
  void draw_box(const line& l, int window_w, double y, bool from_top);

  gfx::renderer& gfx_;
  line toast_, message_;
  std::string message_text_;
  long message_frames_ = 0;
};

}  // namespace engine::platform
