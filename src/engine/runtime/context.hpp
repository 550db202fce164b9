// The engine's subsystems as the game reaches them: one struct of pointers, filled by the program (src/app)
// before the first frame. Any of them may be null in a unit test that does not need it.
#pragma once

namespace engine {

class storage;
class rig_host;
namespace gfx {
class renderer;
}
namespace audio {
class mixer;
}
namespace text {
class text_renderer;
}
namespace services {
class host;
}

struct context {
  storage* store = nullptr;
  gfx::renderer* gfx = nullptr;
  audio::mixer* audio = nullptr;
  text::text_renderer* text = nullptr;
  services::host* services = nullptr;
  rig_host* rigs = nullptr;  // rigs draw and load their pages through it
};

}  // namespace engine
