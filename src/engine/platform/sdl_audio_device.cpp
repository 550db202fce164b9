#include "engine/platform/sdl_audio_device.hpp"

#include <SDL.h>

#include <cstring>

#include "engine/audio/mixer.hpp"
#include "engine/runtime/log.hpp"

namespace engine::platform {

namespace {
// About 21 ms at 48 kHz: short enough for a click to feel immediate, long enough not to underrun.
constexpr int DEVICE_BUFFER_FRAMES = 1024;
}  // namespace

sdl_audio_device::~sdl_audio_device() { close(); }

void sdl_audio_device::callback(void* self, uint8_t* stream, int bytes) {
  auto* d = static_cast<sdl_audio_device*>(self);
  int frames = bytes / static_cast<int>(sizeof(float) * audio::mixer::CHANNELS);
  d->mixer_.render(reinterpret_cast<float*>(stream), frames);
  int rest = bytes - frames * static_cast<int>(sizeof(float) * audio::mixer::CHANNELS);
  if (rest > 0) std::memset(stream + (bytes - rest), 0, static_cast<size_t>(rest));
}

bool sdl_audio_device::open() {
  if (device_ != 0) return true;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log_warn(str("audio: no audio subsystem (", SDL_GetError(), "); the game runs silent"));
      return false;
    }
    subsystem_started_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = mixer_.rate();
  want.format = AUDIO_F32SYS;
  want.channels = audio::mixer::CHANNELS;
  want.samples = DEVICE_BUFFER_FRAMES;
  want.callback = &sdl_audio_device::callback;
  want.userdata = this;
  SDL_AudioSpec got{};
  // No allowed changes: SDL converts to whatever the hardware wants, so the mixer's rate and format hold.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (device_ == 0) {
    log_warn(str("audio: cannot open an audio device (", SDL_GetError(), "); the game runs silent"));
    if (subsystem_started_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_started_ = false;
    }
    return false;
  }
  log_info(str("audio: device open (", driver(), ", ", got.freq, " Hz, ", int(got.channels), " channels, ",
               got.samples, " frames)"));
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void sdl_audio_device::close() {
  if (device_ != 0) {
    // Returns only after the callback has finished, so the mixer is free to go afterwards.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (subsystem_started_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_started_ = false;
  }
}

std::string sdl_audio_device::driver() const {
  const char* name = device_ != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
  return name ? name : "";
}

}  // namespace engine::platform
