/*
 * Feeds the browser's audio node from the mixer. open() registers the device as the one the page
 * pulls from, and each pull renders into a block the device keeps and hands back by pointer.
 */
#include "engine/platform/web_audio_device.hpp"

#include <emscripten.h>

#include "engine/audio/mixer.hpp"
#include "engine/runtime/log.hpp"

extern "C" {
int cz_web_audio_open(int rate, int block_frames);
void cz_web_audio_close();
int cz_web_audio_playing();
}

namespace engine::platform {

namespace {
web_audio_device* pulling = nullptr;  // the open device; one page has one
}  // namespace

web_audio_device::~web_audio_device() { close(); }

bool web_audio_device::open() {
  if (open_) return true;
  if (pulling) {
    log_warn("audio: a Web Audio device is open already; this one stays silent");
    return false;
  }
  block_.assign(size_t(BLOCK_FRAMES) * 2, 0.0f);
  // Registered before the page starts its node, so a pull during the start already finds the
  // device; a failed start undoes it.
  pulling = this;
  if (!cz_web_audio_open(mixer_.rate(), BLOCK_FRAMES)) {
    pulling = nullptr;
    log_warn("audio: this browser has no Web Audio; the game plays silently");
    return false;
  }
  open_ = true;
  return true;
}

void web_audio_device::close() {
  // A device that did not open must leave the shared pointer alone, as it may belong to another
  // one.
  if (!open_) return;
  cz_web_audio_close();
  open_ = false;
  pulling = nullptr;
}

bool web_audio_device::playing() const { return open_ && cz_web_audio_playing() != 0; }

float* web_audio_device::pull(int frames) {
  if (frames <= 0) return block_.data();
  // The block only grows, and growing it moves the data, so an earlier pointer must not be kept.
  if (size_t(frames) * 2 > block_.size()) block_.assign(size_t(frames) * 2, 0.0f);
  mixer_.render(block_.data(), frames);
  return block_.data();
}

}  // namespace engine::platform

// Called by the page's audio node (web_audio.js) for each block it plays.
extern "C" EMSCRIPTEN_KEEPALIVE float* cz_web_audio_pull(int frames) {
  return engine::platform::pulling ? engine::platform::pulling->pull(frames) : nullptr;
}
