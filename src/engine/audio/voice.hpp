// One playback as the audio callback sees it: its decoder, resampler, gain ramp and end.
// Owns: everything that changes per sample. The frame loop never touches a voice's audio-side fields; it
// learns about it only through the atomics at the bottom (position, seek acknowledgement, finished).
// Not here: handles, priorities and the command traffic (mixer.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/audio/ogg_decoder.hpp"

namespace engine::audio {

enum class voice_end : int { none = 0, ended = 1, stopped = 2, failed = 3, no_room = 4 };

class voice {
 public:
  voice(std::unique_ptr<ogg_decoder> decoder, int device_rate, bool loop, float gain);

  // --- audio thread -----------------------------------------------------------------------------------------
  // Adds `frames` interleaved stereo frames into `acc`. False once the voice has nothing more to give.
  bool mix(float* acc, int frames);
  // Linear ramp from the current gain to `target` over `frames` device frames (0 = at once).
  void fade_to(float target, int frames);
  // Ramps out over a few milliseconds, then ends; a hard cut would click.
  void begin_stop();
  void seek(int64_t frame, uint32_t generation);
  bool stopping() const { return stopping_; }
  bool failed() const { return failed_; }
  // Called once, when the callback drops the voice; after this it never touches the voice again.
  void retire(voice_end why) {
    end_.store(static_cast<int>(why), std::memory_order_relaxed);
    finished_.store(true, std::memory_order_release);
  }

  // --- either thread ------------------------------------------------------------------------------------------
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  voice_end end_reason() const { return static_cast<voice_end>(end_.load(std::memory_order_relaxed)); }
  int64_t position_frames() const { return position_.load(std::memory_order_relaxed); }
  uint32_t seek_acknowledged() const { return seek_ack_.load(std::memory_order_acquire); }
  const stream_info& info() const { return info_; }
  int decoder_error() const { return decoder_->last_error(); }
  // Commands for this voice taken off the ring; the frame loop frees the voice only when this has caught up
  // with what it sent, so no queued command can reach freed memory.
  void note_command() { consumed_.fetch_add(1, std::memory_order_acq_rel); }
  uint32_t commands_consumed() const { return consumed_.load(std::memory_order_acquire); }

  // Frames of source kept decoded ahead; one decoder block fits.
  static constexpr int BUFFER_FRAMES = 4096;

 private:
  bool refill(int keep_from);
  float next_gain();

  std::unique_ptr<ogg_decoder> decoder_;
  stream_info info_;
  double step_;  // source frames per device frame
  int device_rate_;
  bool loop_;

  float left_[BUFFER_FRAMES];
  float right_[BUFFER_FRAMES];
  int buffered_ = 0;       // valid frames in left_/right_
  double pos_ = 0;         // read position, in source frames from left_[0]
  int64_t buffer_start_ = 0;  // frames decoded before left_[0], counting across loops
  bool at_end_ = false;    // the decoder has nothing more (after loops, if any)
  bool failed_ = false;
  int64_t decoded_since_rewind_ = 0;

  float gain_ = 1, fade_from_ = 1, fade_to_ = 1;
  int fade_len_ = 0, fade_done_ = 0;
  bool stopping_ = false;

  std::atomic<int64_t> position_{0};
  std::atomic<uint32_t> seek_ack_{0};
  std::atomic<int> end_{0};
  std::atomic<bool> finished_{false};
  std::atomic<uint32_t> consumed_{0};
};

}  // namespace engine::audio
