// The run-long entity that builds the sound manager and silences each scene as it ends.
// Owns: creating the global sound_manager record at boot, _stop_all at every scene end (the persistent
// "snd_click" plays on), and the debug overlay of playing effects. The boot creates it once, at depth 100500.
#pragma once

#include "engine/runtime/entity.hpp"

namespace engine::gfx {
class bitmap_font;
}

namespace game {

class obj_music_new : public engine::entity {
 public:
  static constexpr double DEPTH = 100500;
  static constexpr double DEBUG_DEPTH = -10000;  // in front of everything while the overlay shows

  // The overlay's names are drawn with this font when one is given; without it only the boxes show.
  const engine::gfx::bitmap_font* debug_font = nullptr;

  void on_create() override;
  void on_step() override;
  void on_scene_end() override;
  void on_draw() override;
};

}  // namespace game
