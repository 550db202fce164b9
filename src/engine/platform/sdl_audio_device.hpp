// The audible device: an SDL2 audio device whose callback pulls the mixer's render().
// Owns: opening and closing the device at the mixer's rate as interleaved stereo float, pausing it.
// Not here: any mixing (engine/audio/mixer.cpp); the headless front end uses engine::audio::null_device.
// The mixer must outlive the device: close() (or the destructor) joins SDL's callback before returning.
#pragma once

#include <cstdint>
#include <string>

namespace engine::audio {
class mixer;
}

namespace engine::platform {

class sdl_audio_device {
 public:
  explicit sdl_audio_device(audio::mixer& m) : mixer_(m) {}
  ~sdl_audio_device();
  sdl_audio_device(const sdl_audio_device&) = delete;
  sdl_audio_device& operator=(const sdl_audio_device&) = delete;

  // Initialises SDL's audio subsystem if needed and starts pulling. False (with one log line) when there is
  // no usable device; the game then runs silent, and the caller should drive a null device instead.
  bool open();
  void close();
  bool is_open() const { return device_ != 0; }
  // The driver SDL picked ("pulseaudio", "alsa", "dummy", ...), empty when closed.
  std::string driver() const;

 private:
  static void callback(void* self, uint8_t* stream, int bytes);

  audio::mixer& mixer_;
  uint32_t device_ = 0;
  bool subsystem_started_ = false;
};

}  // namespace engine::platform
