// The per-sample work of one playback: pull decoded frames, resample linearly to the device rate, apply the
// gain ramp and add into the mix. Runs on the audio thread only (or the frame loop when headless).
#include "engine/audio/voice.hpp"

#include <cstring>

namespace engine::audio {

namespace {
// Long enough to hide the step of a cut, short enough that "stop" still means stop.
constexpr int STOP_RAMP_MS = 4;
}  // namespace

voice::voice(std::unique_ptr<ogg_decoder> decoder, int device_rate, bool loop, float gain)
    : decoder_(std::move(decoder)), info_(decoder_->info()), device_rate_(device_rate), loop_(loop) {
  step_ = static_cast<double>(info_.rate) / device_rate;
  gain_ = fade_from_ = fade_to_ = gain;
}

void voice::fade_to(float target, int frames) {
  if (stopping_) return;  // a late gain change must not bring a stopping voice back
  if (frames <= 0) {
    gain_ = fade_from_ = fade_to_ = target;
    fade_len_ = fade_done_ = 0;
    return;
  }
  fade_from_ = gain_;
  fade_to_ = target;
  fade_len_ = frames;
  fade_done_ = 0;
}

void voice::begin_stop() {
  if (stopping_) return;
  fade_to(0, device_rate_ * STOP_RAMP_MS / 1000);
  stopping_ = true;
}

void voice::seek(int64_t frame, uint32_t generation) {
  if (decoder_->seek(frame)) {
    buffered_ = 0;
    pos_ = 0;
    buffer_start_ = frame;
    at_end_ = false;
    decoded_since_rewind_ = 1;  // a seek is not an empty loop pass
    position_.store(info_.frames > 0 ? frame % info_.frames : frame, std::memory_order_relaxed);
  }
  seek_ack_.store(generation, std::memory_order_release);
}

// Drops the frames before `keep_from` and decodes until at least two frames (the interpolation pair) are
// buffered or the file has nothing more.
bool voice::refill(int keep_from) {
  int keep = buffered_ - keep_from;
  if (keep > 0 && keep_from > 0) {
    std::memmove(left_, left_ + keep_from, sizeof(float) * keep);
    std::memmove(right_, right_ + keep_from, sizeof(float) * keep);
  }
  if (keep < 0) keep = 0;
  buffer_start_ += keep_from;
  pos_ -= keep_from;
  buffered_ = keep;
  while (buffered_ < 2 && !at_end_) {
    int got = 0;
    auto status = decoder_->read(left_ + buffered_, right_ + buffered_, BUFFER_FRAMES - buffered_, got);
    buffered_ += got;
    decoded_since_rewind_ += got;
    if (status == ogg_decoder::read_status::failed) {
      failed_ = true;
      at_end_ = true;
    } else if (status == ogg_decoder::read_status::end) {
      // An empty pass means the file has no audio at all: looping it would spin forever.
      if (loop_ && decoded_since_rewind_ > 0 && decoder_->seek(0)) {
        decoded_since_rewind_ = 0;
      } else {
        at_end_ = true;
      }
    }
  }
  return buffered_ > 0;
}

float voice::next_gain() {
  if (fade_done_ < fade_len_) {
    ++fade_done_;
    gain_ = fade_from_ + (fade_to_ - fade_from_) * (static_cast<float>(fade_done_) / fade_len_);
  }
  return gain_;
}

bool voice::mix(float* acc, int frames) {
  bool alive = true;
  for (int k = 0; k < frames; ++k) {
    int i = static_cast<int>(pos_);
    if (i + 1 >= buffered_ && !at_end_) {
      refill(i);
      i = static_cast<int>(pos_);
    }
    if (i >= buffered_) {
      alive = false;
      break;
    }
    float frac = static_cast<float>(pos_ - i);
    float l0 = left_[i], r0 = right_[i];
    float l1 = i + 1 < buffered_ ? left_[i + 1] : 0.0f;
    float r1 = i + 1 < buffered_ ? right_[i + 1] : 0.0f;
    float g = next_gain();
    acc[2 * k] += (l0 + (l1 - l0) * frac) * g;
    acc[2 * k + 1] += (r0 + (r1 - r0) * frac) * g;
    pos_ += step_;
    if (stopping_ && fade_done_ >= fade_len_) {
      alive = false;
      break;
    }
  }
  int64_t at = buffer_start_ + static_cast<int64_t>(pos_);
  position_.store(info_.frames > 0 ? at % info_.frames : at, std::memory_order_relaxed);
  return alive;
}

}  // namespace engine::audio
