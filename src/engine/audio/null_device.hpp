// The headless audio device: consumes the mix at the real rate, one game frame at a time, and discards it.
// Owns: the fraction of a device frame left over when the rate is not a multiple of the frame rate, so that
// over a second exactly `rate` frames are consumed. Not here: anything audible (platform/sdl_audio_device).
#pragma once

#include <cstdint>

#include "engine/audio/mixer.hpp"

namespace engine::audio {

class null_device {
 public:
  explicit null_device(mixer& m) : mixer_(m) {}
  // Consumes one game frame's worth of samples: rate / fps device frames, carrying the fraction.
  void frame(double fps);
  // Device frames a frame at `fps` consumes, carry included (what the next frame() will pull).
  int64_t frames_for(double fps) const;

 private:
  mixer& mixer_;
  double carry_ = 0;
};

}  // namespace engine::audio
