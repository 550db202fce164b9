// The browser's audible device: a Web Audio context whose ScriptProcessorNode pulls the mixer's render() at
// the mixer's rate, interleaved stereo split into the node's two channels.
// Browsers start audio only after a user gesture: the context is made at open() and resumed on the first tap
// or key; it is suspended while the page is hidden and resumed when it shows again.
// The page has one thread, so the pulls run between frames, never during one: the mixer's device side and its
// frame-loop side still meet only through its command ring, as on the desktop.
#pragma once

#include <vector>

namespace engine::audio {
class mixer;
}

namespace engine::platform {

class web_audio_device {
 public:
  explicit web_audio_device(audio::mixer& m) : mixer_(m) {}
  ~web_audio_device();
  web_audio_device(const web_audio_device&) = delete;
  web_audio_device& operator=(const web_audio_device&) = delete;

  // False (one log line) when the page has no Web Audio; the game then runs silent.
  bool open();
  void close();
  bool is_open() const { return open_; }
  // True while the browser plays what the node pulls (not before the first gesture, not while hidden).
  bool playing() const;

  // The node's pull: `frames` interleaved stereo frames rendered by the mixer.
  float* pull(int frames);

  // Frames per pull: 2048 at 44.1 kHz is 46 ms, short enough for a tap's sound, long enough that a slow
  // frame does not starve the node.
  static constexpr int BLOCK_FRAMES = 2048;

 private:
  audio::mixer& mixer_;
  std::vector<float> block_;
  bool open_ = false;
};

}  // namespace engine::platform
